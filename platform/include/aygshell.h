// aygshell.h: the optional Pocket PC shell library. Programs bind it at
// run time (LoadLibraryW + GetProcAddressW); these are its records.
#ifndef CE_AYGSHELL_H
#define CE_AYGSHELL_H
/* As with the SDK's headers, windows.h comes first. */
#ifndef CE_WINDOWS_H
#error "include <windows.h> before <aygshell.h>"
#endif
#ifndef RC_INVOKED

#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225

#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
#define SIPF_DOCKED 0x00000002
#define SIPF_LOCKED 0x00000004

typedef struct tagSIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    DWORD pvImData; /* a 32-bit pointer field on the device; unused here */
} SIPINFO, *PSIPINFO;
static_assert(sizeof(SIPINFO) == 48, "SIPINFO is 48 bytes on Windows CE");

#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010

// hDlg is a window handle: 32 bits on the device, a pointer here.
typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;

typedef BOOL(WINAPI* PFN_SHSipInfo)(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
typedef BOOL(WINAPI* PFN_SHInitDialog)(PSHINITDLGINFO pshidi);
typedef BOOL(WINAPI* PFN_SHCloseApps)(DWORD dwMemSought);

#endif
#endif
