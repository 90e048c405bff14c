/* tchar.h: the generic-text names. Device programs are Unicode, as on
 * Windows CE: TCHAR is WCHAR and each _tcs name is its wcs function. */
#ifndef CE_TCHAR_H
#define CE_TCHAR_H
#include <windows.h>

#ifndef RC_INVOKED
#define _T(x) TEXT(x)
#define _TEXT(x) TEXT(x)
typedef WCHAR _TCHAR;
typedef WCHAR _TSCHAR;
typedef WCHAR _TUCHAR;

#define _tWinMain WinMain
#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
/* wsprintf's formats: no floating point, at most 1024 characters. */
#define _stprintf wsprintfW
#endif

#endif /* CE_TCHAR_H */
