/* wingdi.h: the little of GDI that programs use: colours and stock objects. */
#ifndef CE_WINGDI_H
#define CE_WINGDI_H
#include "windef.h"

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define SYSTEM_FONT 13

/* what a region is (GetUpdateRgn, ScrollWindowEx, CombineRgn) */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#ifdef __cplusplus
extern "C" {
#endif
HGDIOBJ WINAPI GetStockObject(int fnObject);
BOOL WINAPI DeleteObject(HGDIOBJ hObject);
HBRUSH WINAPI CreateSolidBrush(COLORREF crColor);
HRGN WINAPI CreateRectRgn(int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
#ifdef __cplusplus
}
#endif

#endif /* CE_WINGDI_H */
