/* wingdi.h: the Windows CE subset of GDI: colours, pens, brushes, bitmaps
 * and DIB sections, regions, device contexts, clipping, lines and shapes,
 * and the block transfers with their raster operations. Fonts and text are
 * declared beside them. Numbers and layouts are Win32's documented ones. */
#ifndef CE_WINGDI_H
#define CE_WINGDI_H
#include "windef.h"

/* Each channel is cut to a byte before it is shifted, so a value over 255 wraps instead of
   spilling into its neighbour. Red ends up lowest: RGB(0x12, 0x34, 0x56) gives 0x12 | 0x3400 |
   0x560000 = 0x00563412. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
/* The WORD cast drops blue before the shift: 0x00563412 becomes 0x3412, then 0x34. */
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
/* RGB() leaves the top byte zero, so no colour built with it can equal this failure value. */
#define CLR_INVALID 0xFFFFFFFF

/* ---- stock objects ---------------------------------------------------- */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

/* GetObjectType */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
/* A memory DC reports this and not OBJ_DC, so a test for either kind of DC has to accept both
   numbers. */
#define OBJ_MEMDC 10

/* ---- pens and brushes -------------------------------------------------- */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
/* With this style lbHatch is a pointer to a packed DIB; with BS_DIBPATTERN it is a global memory
   handle. */
#define BS_DIBPATTERNPT 6

#define DIB_RGB_COLORS 0
/* The colour table then holds 16-bit palette indices instead of RGBQUADs, which changes its size:
   256 entries take 512 bytes rather than 1024. */
#define DIB_PAL_COLORS 1

typedef struct tagLOGPEN {
    UINT lopnStyle;
    /* The width is taken from x alone; y is ignored. */
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    /* Its meaning follows lbStyle: a bitmap handle for BS_PATTERN, DIB data for the DIB styles,
       ignored for solid and null brushes. It is pointer-sized so that handles and addresses fit. */
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

/* ---- bitmaps ------------------------------------------------------------- */
#define BI_RGB 0L
/* Three DWORD masks for red, green and blue follow a 40-byte header, so whatever comes after them
   starts 12 bytes later than with BI_RGB. */
#define BI_BITFIELDS 3L

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    /* Row stride in bytes, padding included; step between rows with this and not with width times
       pixel size. Rows of a DIB are padded to 4 bytes: 3 pixels at 24 bits need 9 bytes and occupy
       ((3 * 24 + 31) / 32) * 4 = 12. */
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    /* GetObject gives the pixel address here for a DIB section; a device-dependent bitmap has no
       address to offer. */
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
    /* Blue comes first in memory, the reverse of a COLORREF, so the two can't be copied onto each
       other: pure red, 0x000000FF, would read back as rgbBlue = 255. */
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    /* Set by the caller before use. It tells header versions apart and gives the distance to what
       follows the header. */
    DWORD biSize;
    LONG biWidth;
    /* The sign is the row order: positive means the bottom row is first in memory, negative means
       the top row is. Take the absolute value before computing sizes or looping over rows. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    /* May be zero for BI_RGB; the size is then stride times absolute height. At 24 bits, 100 x 50
       pixels give 300 * 50 = 15000 bytes. */
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* Zero means the full table for depths up to 8 bits, so 8 bits per pixel implies 256 entries,
       not none. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* Declared with one entry but really as long as the colour table, so sizeof(BITMAPINFO) is too
       small for palettes. A full 8-bit table needs 40 + 256 * 4 = 1064 bytes. */
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagDIBSECTION {
    /* Being first, it lets GetObject fill either a plain BITMAP or the whole DIBSECTION for the
       same handle. The byte count returned shows whether the bitmap is a DIB section. */
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    /* NULL when the system allocated the pixels itself instead of using a file mapping from the
       caller. */
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

#ifdef __cplusplus
/* The header is read straight from files and resources, so its layout has to match byte for byte:
   12 + 4 + 24 = 40. A LONG that became 8 bytes wide, or added padding, stops the build here
   instead of corrupting every bitmap. */
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
#endif

/* ---- regions ------------------------------------------------------------- */
#define ERROR 0
/* An empty result is still a success. Only ERROR, zero, is failure, so a plain nonzero test
   doesn't show that there is an area to draw. */
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
/* The order of the sources matters here: the second is taken away from the first. */
#define RGN_DIFF 4
/* Copies the first source; the second is ignored. */
#define RGN_COPY 5

#define RDH_RECTANGLES 1

typedef struct _RGNDATAHEADER {
    /* Size of this header alone: four DWORDs and a RECT, 16 + 16 = 32 bytes. */
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    /* Start of nCount RECTs, not text. A region of three rectangles needs 32 + 3 * 16 = 80 bytes
       in total. */
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

/* ---- device contexts ---------------------------------------------------- */
/* GetDeviceCaps */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
/* Colour depth is this multiplied by PLANES. */
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
/* Reported as -1 on devices with more than 8 bits per pixel, so it can't be used directly as a
   table size. */
#define NUMCOLORS 24
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define SHADEBLENDCAPS 120

#define DT_RASDISPLAY 1
#define CP_RECTANGLE 1
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

/* ---- drawing ------------------------------------------------------------- */
/* SetROP2: the 16 binary raster operations */
#define R2_BLACK 1
/* Each code is one more than a truth table whose bit number is pen * 2 + destination. R2_XORPEN is
   7, so its table is 6 = 0110: set where exactly one of the two is set. R2_COPYPEN is 13, table
   1100: set wherever the pen is. */
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

/* Ternary raster operations: the operation's code in bits 16-23. */
#define SRCCOPY 0x00CC0020
/* The operation byte is a truth table with bit number pattern * 4 + source * 2 + destination. That
   makes pattern 0xF0, source 0xCC and destination 0xAA, and codes follow by plain arithmetic:
   SRCPAINT is 0xCC | 0xAA = 0xEE, SRCAND is 0xCC & 0xAA = 0x88. */
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
/* Despite the PAT prefix this one reads a source: 0xF0 | 0x33 | 0xAA = 0xFB, the 0x33 being the
   inverted source. PatBlt, which has no source, can't carry it out. */
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
/* Moves the background's operation byte into bits 24-31 and keeps the foreground code whole.
   MAKEROP4(PATCOPY, SRCCOPY) is 0xCC000000 | 0x00F00021 = 0xCCF00021. MaskBlt applies the
   foreground where the mask is 1 and the background where it is 0. */
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

/* SetBkMode */
#define TRANSPARENT 1
#define OPAQUE 2

/* SetStretchBltMode */
#define BLACKONWHITE 1
#define WHITEONBLACK 2
/* Drops surplus rows and columns without mixing them, which keeps colours exact; the two modes
   above combine them with AND and OR, which suits monochrome images. */
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

/* SetPolyFillMode */
#define ALTERNATE 1
#define WINDING 2

/* GradientFill */
typedef USHORT COLOR16;
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    /* Channels use the full 16 bits, so an 8-bit value belongs in the high byte: 0x80 becomes
       0x8000. Left as 0x0080 it would be almost black. */
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;
typedef struct _GRADIENT_RECT {
    /* An index into the vertex array given to GradientFill, not a coordinate. */
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001

#ifdef __cplusplus
extern "C" {
#endif

/* objects */
HGDIOBJ WINAPI GetStockObject(int fnObject);
/* An object still selected into a DC must be swapped out first, or the deletion fails and the
   object leaks. */
BOOL WINAPI DeleteObject(HGDIOBJ hObject);
/* Returns the object it replaces; keep it and select it back before deleting the new one. For a
   region the result is a complexity code instead. A bitmap can be in only one DC at a time, and
   that must be a memory DC. */
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj);
/* Returns the bytes stored; a NULL buffer asks for the size needed. */
int WINAPI GetObjectW(HGDIOBJ hgdiobj, int cbBuffer, LPVOID lpvObject);
DWORD WINAPI GetObjectType(HGDIOBJ h);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT uObjectType);
HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF crColor);
HPEN WINAPI CreatePenIndirect(const LOGPEN* lplgpn);
HBRUSH WINAPI CreateSolidBrush(COLORREF crColor);
HBRUSH WINAPI CreatePatternBrush(HBITMAP hbmp);
HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
BOOL WINAPI SetBrushOrgEx(HDC hdc, int nXOrg, int nYOrg, LPPOINT lppt);
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);

/* bitmaps */
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cPlanes, UINT cBitsPerPel, const void* lpvBits);
/* Pass the screen or window DC, not a new memory DC: that one holds a 1 x 1 monochrome bitmap, and
   the result would be monochrome too. */
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
/* Hands back the pixel address through ppvBits. With a NULL hSection the system owns that memory
   and DeleteObject frees it; with a caller's section, dwOffset must be a multiple of 4 and the
   caller still closes the section. */
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT iUsage, void** ppvBits, HANDLE hSection,
                                DWORD dwOffset);

/* regions */
HRGN WINAPI CreateRectRgn(int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
HRGN WINAPI CreateRectRgnIndirect(const RECT* lprc);
/* The destination must already be a valid region; its old content is replaced. It may also be one
   of the sources. */
int WINAPI CombineRgn(HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, int fnCombineMode);
BOOL WINAPI SetRectRgn(HRGN hrgn, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI OffsetRgn(HRGN hrgn, int nXOffset, int nYOffset);
int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL WINAPI PtInRegion(HRGN hrgn, int X, int Y);
BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprc);
BOOL WINAPI EqualRgn(HRGN hSrcRgn1, HRGN hSrcRgn2);
/* Usually called twice: a NULL buffer returns the byte count to allocate, the second call fills
   it. */
DWORD WINAPI GetRegionData(HRGN hRgn, DWORD dwCount, LPRGNDATA lpRgnData);
BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);

/* device contexts */
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI SaveDC(HDC hdc);
/* A positive number is a level returned by SaveDC, a negative one counts back from the present, so
   -1 undoes the latest save. Levels saved after the restored one are discarded. */
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
int WINAPI GetDeviceCaps(HDC hdc, int nIndex);
BOOL WINAPI SetViewportOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint);
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lpPoint);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint);
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lpPoint);
/* Works on a copy, so the caller still owns and deletes the region. NULL removes the clipping. The
   region is in device coordinates, unlike the logical ones IntersectClipRect takes. */
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int fnMode);
int WINAPI IntersectClipRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI ExcludeClipRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI GetClipBox(HDC hdc, LPRECT lprc);
/* Doesn't use the region codes: 1 means a clip region was copied, 0 that none is set, -1 an error. */
int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);

/* drawing state */
int WINAPI SetROP2(HDC hdc, int fnDrawMode);
int WINAPI GetROP2(HDC hdc);
/* Beyond filling behind text, this and the text colour decide how a monochrome bitmap is turned
   into colour in a blit: 1 bits take the background colour, 0 bits the text colour. */
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF crColor);
COLORREF WINAPI GetBkColor(HDC hdc);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF crColor);
COLORREF WINAPI GetTextColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int iBkMode);
int WINAPI GetBkMode(HDC hdc);
int WINAPI SetStretchBltMode(HDC hdc, int iStretchMode);
int WINAPI GetStretchBltMode(HDC hdc);

/* lines and shapes */
BOOL WINAPI MoveToEx(HDC hdc, int X, int Y, LPPOINT lpPoint);
/* The end point isn't painted but becomes the current position: from (0,0) to (10,0) covers x = 0
   to 9, and a following LineTo joins on without drawing a pixel twice. */
BOOL WINAPI LineTo(HDC hdc, int nXEnd, int nYEnd);
BOOL WINAPI Polyline(HDC hdc, const POINT* lppt, int cPoints);
BOOL WINAPI Polygon(HDC hdc, const POINT* lpPoints, int nCount);
/* Right and bottom are excluded: 0, 0, 10, 10 covers pixels 0 to 9. The current pen draws the
   border and the current brush fills the inside. */
BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
BOOL WINAPI RoundRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect, int nWidth,
                      int nHeight);
BOOL WINAPI Ellipse(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
COLORREF WINAPI SetPixel(HDC hdc, int X, int Y, COLORREF crColor);
COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos);

/* block transfers */
BOOL WINAPI PatBlt(HDC hdc, int nXLeft, int nYLeft, int nWidth, int nHeight, DWORD dwRop);
BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                   DWORD dwRop);
/* Source and destination sizes with opposite signs mirror the image along that axis. */
BOOL WINAPI StretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                       int nXOriginSrc, int nYOriginSrc, int nWidthSrc, int nHeightSrc, DWORD dwRop);
BOOL WINAPI MaskBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                    HBITMAP hbmMask, int xMask, int yMask, DWORD dwRop);
/* Source pixels equal to TransparentColor are left out, so the destination shows through there. */
BOOL WINAPI TransparentImage(HDC hdcDest, LONG DstX, LONG DstY, LONG DstCx, LONG DstCy, HANDLE hSrc, LONG SrcX,
                             LONG SrcY, LONG SrcCx, LONG SrcCy, COLORREF TransparentColor);
/* nVertex counts vertices, while nCount counts the mesh entries that refer to them. */
BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nCount, ULONG ulMode);

#ifdef __cplusplus
}
#endif

/* ---- Text: fonts, metrics, text output ---------------------------------- */
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
/* tmPitchAndFamily: TMPF_FIXED_PITCH set means a variable pitch. */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
/* Contains the TA_RIGHT bit, since 6 = 4 + 2. Mask with TA_CENTER and compare; testing the
   TA_RIGHT bit alone would take centred text for right-aligned. TA_BASELINE contains TA_BOTTOM in
   the same way. */
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#ifndef GDI_ERROR
#define GDI_ERROR 0xFFFFFFFFL
#endif

#ifndef RC_INVOKED
/* Kept from the resource compiler, which can use the numbers above but not C declarations. */
typedef struct tagLOGFONTW {
    /* Negative asks for a character height, positive for a cell height that includes internal
       leading, zero for a default. A 10 point font at 96 dpi is -(10 * 96 / 72), about -13. */
    LONG lfHeight;
    LONG lfWidth;
    /* In tenths of a degree: 900 is a quarter turn. */
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    /* Room for 31 characters and the terminator. */
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;
typedef LPLOGFONTW LPLOGFONT;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    /* Already part of tmHeight, so character height is tmHeight minus this. External leading is
       not included and has to be added between lines. */
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;
typedef LPTEXTMETRICW LPTEXTMETRIC;

#ifdef __cplusplus
extern "C" {
#endif
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
int WINAPI GetTextFaceW(HDC hdc, int nCount, LPWSTR lpFaceName);
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize);
/* alpDx receives running totals, not single widths. For characters 5, 7 and 6 wide it gets 5, 12,
   18, and with nMaxExtent 15 lpnFit becomes 2. */
BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                                  LPINT alpDx, LPSIZE lpSize);
/* lpDx holds the advance of each character, so the running totals from GetTextExtentExPointW must
   be turned into differences first. With ETO_OPAQUE and no characters it simply fills the
   rectangle. */
BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx);
UINT WINAPI SetTextAlign(HDC hdc, UINT align);
UINT WINAPI GetTextAlign(HDC hdc);
#ifdef __cplusplus
}
#endif

/* Names without the W suffix, as UNICODE builds have them. */
#define CreateFontIndirect CreateFontIndirectW
#define ExtTextOut ExtTextOutW
/* The preprocessor replaces this word wherever it stands, so a C++ method named GetObject is
   renamed as well in files that include this header. */
#define GetObject GetObjectW
#define GetTextExtentExPoint GetTextExtentExPointW
#define GetTextFace GetTextFaceW
#define GetTextMetrics GetTextMetricsW
#endif /* RC_INVOKED */

#endif /* CE_WINGDI_H */
