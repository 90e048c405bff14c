/* aygshell.h (Korvo for Windows): the records and function types of the
 * Pocket PC shell library, which programs bind at run time by name. Desktop
 * Windows has no such library: the lookup fails and the program goes on. */
#ifndef KORVO_WIN32_AYGSHELL_H
#define KORVO_WIN32_AYGSHELL_H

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
    void* pvImData;
} SIPINFO, *PSIPINFO;

#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010

typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;

typedef BOOL(WINAPI* PFN_SHSipInfo)(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
typedef BOOL(WINAPI* PFN_SHInitDialog)(PSHINITDLGINFO pshidi);
typedef BOOL(WINAPI* PFN_SHCloseApps)(DWORD dwMemSought);

#endif
