/* winreg.h: the registry for programs. Its numbers live in winreg.rh. */
#ifndef CE_WINREG_H
#define CE_WINREG_H
#include "windef.h"
#include "winreg.rh"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)HKEY_CLASSES_ROOT_NUMBER))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)HKEY_CURRENT_USER_NUMBER))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)HKEY_LOCAL_MACHINE_NUMBER))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)HKEY_USERS_NUMBER))

#ifdef __cplusplus
extern "C" {
#endif

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition);
LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData);
LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                           DWORD cbData);
LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
LONG WINAPI RegCloseKey(HKEY hKey);

#ifdef __cplusplus
}
#endif

/* Names without the W suffix, as UNICODE builds have them. */
#define RegCreateKeyEx RegCreateKeyExW
#define RegOpenKeyEx RegOpenKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW

#endif /* CE_WINREG_H */
