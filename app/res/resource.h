// resource.h: resource identifiers of Korvo.
#define IDI_APP 102

// Dialog templates, chosen by device class.
#define IDD_ABOUT 101
#define IDD_ABOUT_POCKET 125
#define IDD_SYSINFO_PORTRAIT 103
#define IDD_SYSINFO_LANDSCAPE 124
#define IDD_PROCESS_PORTRAIT 221
#define IDD_PROCESS_LANDSCAPE 123

// Controls of the system information dialog.
#define IDC_DEVICE_NAME 1015
#define IDC_UPTIME 219
#define IDC_PROGRAM_TOTAL 212
#define IDC_PROGRAM_FREE 126
#define IDC_PROGRAM_FREE_PERCENT 211
#define IDC_STORE_TOTAL 217
#define IDC_STORE_FREE 125
#define IDC_STORE_FREE_PERCENT 216

// Controls of the process list dialog.
#define IDC_PROCESS_LIST 123
#define IDC_TERMINATE 124

// The system information dialog's refresh timer.
#define IDT_REFRESH 1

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
