// resource.h: resource identifiers of Quillet.dll.
#define IDI_QUILLET_106 106
#define IDI_TRAY_DEFAULT 107
#define IDI_QUILLET_108 108
#define IDI_QUILLET_109 109

#define IDS_INVALID_REQUEST 1
#define IDS_TRAYICONCREATEEX 2
#define IDS_TRAYICONCREATE 3
#define IDS_TRAYICONSWAP 4
#define IDS_TRAYICONDELETE 5

// The folder chooser's dialogs and the choosers' folder tree.
#define IDD_FOLDER_CHOOSER_LANDSCAPE 104
#define IDD_FOLDER_CHOOSER_PORTRAIT 120
#define IDC_FOLDER_TREE 1021

// The file chooser's dialogs and controls.
#define IDD_FILE_CHOOSER_LANDSCAPE 105
#define IDD_FILE_CHOOSER_PORTRAIT 122
#define IDC_FILE_LIST 1020
#define IDC_PATH 1023
