// resource.h: resource identifiers of the picker sample.
#define IDI_PICKER 101
#define IDI_PICKER_OPEN 102

#define IDD_ABOUT 200
#define IDC_ABOUT_CLASS 201
#define IDC_ABOUT_FOLDER 202
#define IDC_ABOUT_FILE 203

// Menu commands: all below 4096, so that they reach the window as WM_COMMAND.
#define IDM_CHOOSE_FOLDER 301
#define IDM_CHOOSE_FILE 302
#define IDM_SWAP_ICON 303
#define IDM_ABOUT 304
#define IDM_QUIT 305

#define IDC_FOLDER_TEXT 401
#define IDC_FILE_TEXT 402
#define IDC_STATUS_TEXT 403
