// resource.h: the identifiers of Bookmarks' resources and commands.
#define IDI_BOOKMARKS 101

#define IDD_ABOUT 200
#define IDC_ABOUT_COUNT 201

#define IDC_LIST 300
#define IDC_ADD 301
#define IDC_REMOVE 302

#define IDM_ADD 401
#define IDM_ABOUT 402
#define IDM_QUIT 403
