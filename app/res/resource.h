// resource.h: resource identifiers of Korvo.
#define IDI_APP 102

// Dialog templates, chosen by device class.
#define IDD_ABOUT 101
#define IDD_ABOUT_POCKET 125
#define IDD_SYSINFO_PORTRAIT 103
#define IDD_SYSINFO_LANDSCAPE 124
#define IDD_PROCESS_PORTRAIT 221
#define IDD_PROCESS_LANDSCAPE 123

// Tray menu commands.
#define IDM_ABOUT 105
#define IDM_EXIT 106
#define IDM_CLOSE_TOP 107
#define IDM_NEW_PROCESS 108
#define IDM_SYSINFO 109
#define IDM_CLOSE_ALL 110
#define IDM_PROCESS_INFO 111
#define IDM_WINDOW_BASE 60000
#define IDM_WINDOW_LAST 60060
