// text.cpp: text metrics and extents of the faces dialogs name, DrawTextW's
// layout (DT_CALCRECT), the dialog base units a template's font gives
// (MapDialogRect, the dialog's and its controls' pixel rectangles), and
// text drawn into a DIB section: where its ink and backgrounds fall, and
// its glyphs' grey levels a row a line (which antialiasing may shade
// differently).
#include "probe.h"

// Measures and draws text through GDI and writes what it reads back as labelled transcript lines.
// WinMain makes a window for its DC, selects each font of kFaces into it and hands the DC to
// PutMetrics, PutExtents and PutLayouts, which measure whatever font is selected at that moment.
// PutDialog then measures two dialogs made from the program's resources. PutDrawn works apart from
// the window, on a Canvas whose pixels PutBox and PutLevels scan after the drawing calls.
#define IDD_GOTHIC 200
#define IDD_TAHOMA 201

// A negative height asks for a character height and a positive one for a cell height, which
// includes the internal leading, so -12 and 12 of one face are different requests. The point sizes
// in the labels hold at 96 dots an inch: 9pt is 9 * 96 / 72 = 12, and 10pt is 13.3, taken as -13.
struct FaceCase {
    const char* label;
    const WCHAR* face;
    int height;
    int weight;
};

static const FaceCase kFaces[] = {
    {"pgothic 9pt", TEXT("ＭＳ Ｐゴシック"), -12, FW_NORMAL},
    {"pgothic cell 12", TEXT("ＭＳ Ｐゴシック"), 12, FW_NORMAL},
    {"pgothic 12pt", TEXT("ＭＳ Ｐゴシック"), -16, FW_NORMAL},
    {"pgothic 9pt bold", TEXT("ＭＳ Ｐゴシック"), -12, FW_BOLD},
    {"gothic 9pt", TEXT("ＭＳ ゴシック"), -12, FW_NORMAL},
    {"courier 10pt", TEXT("Courier New"), -13, FW_NORMAL},
    {"times 12pt", TEXT("Times New Roman"), -16, FW_NORMAL},
    {"tahoma 8pt", TEXT("Tahoma"), -11, FW_NORMAL},
};

static const WCHAR* const kStrings[] = {
    TEXT("A"),           TEXT("Hello, World"), TEXT("iiii"),       TEXT("WWWW"),
    TEXT("残り実行ﾒﾓﾘ"), TEXT("システム情報"), TEXT("1234567890"), TEXT("a b"),
};

// The zeroed LOGFONTW leaves width, slant, underline and quality at their defaults. The face name
// must fit lfFaceName, 32 characters with the terminator. The caller owns the font and deletes it
// once it is selected out of its DC.
static HFONT MakeFont(const FaceCase& f) {
    LOGFONTW lf;
    ZeroMemory(&lf, sizeof lf);
    lf.lfHeight = f.height;
    lf.lfWeight = f.weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(lf.lfFaceName, f.face);
    return CreateFontIndirectW(&lf);
}

static void PutMetrics(HDC dc, const char* label) {
    TEXTMETRICW tm;
    if (!GetTextMetricsW(dc, &tm)) {
        Put("%s: GetTextMetricsW failed", label);
        return;
    }
    Put("%s: height %d ascent %d descent %d internal %d external %d", label, (int)tm.tmHeight, (int)tm.tmAscent,
        (int)tm.tmDescent, (int)tm.tmInternalLeading, (int)tm.tmExternalLeading);
    Put("%s: avechar %d weight %d", label, (int)tm.tmAveCharWidth, (int)tm.tmWeight);
    // The widest character has a line to itself, so a difference in it leaves the lines above in
    // agreement.
    Put("%s: maxchar %d", label, (int)tm.tmMaxCharWidth);
}

static void PutExtents(HDC dc, const char* label) {
    for (const WCHAR* s : kStrings) {
        SIZE size;
        if (GetTextExtentPoint32W(dc, s, lstrlenW(s), &size))
            Put("%s: extent \"%S\" %dx%d", label, s, (int)size.cx, (int)size.cy);
    }
    // How many characters fit in 40 pixels, and where each ends.
    const WCHAR* s = TEXT("Hello, World");
    // The array needs an element for each character passed, whatever the number that fits: "Hello,
    // World" has 12, within the 16 here.
    int fit = 0, dx[16];
    SIZE size;
    if (GetTextExtentExPointW(dc, s, lstrlenW(s), 40, &fit, dx, &size))
        Put("%s: fit 40 \"%S\" %d, ends %d %d %d, whole %d", label, s, fit, dx[0], dx[1], dx[2], dx[11]);
}

// DT_CALCRECT makes DrawTextW adjust the rectangle instead of drawing. The rectangle goes in with
// no height and away from the origin, so a width of 100 starts as 10,20,110,20, and the line shows
// which edges moved.
static void PutCalcRect(HDC dc, const char* label, const WCHAR* text, int width, UINT flags, const char* name) {
    RECT r = {10, 20, 10 + width, 20};
    int height = DrawTextW(dc, text, -1, &r, flags | DT_CALCRECT);
    Put("%s: calcrect %s \"%S\" %d,%d %d,%d height %d", label, name, text, (int)r.left, (int)r.top, (int)r.right,
        (int)r.bottom, height);
}

static void PutLayouts(HDC dc, const char* label) {
    PutCalcRect(dc, label, TEXT("Hello"), 100, DT_SINGLELINE, "single");
    // The same text is measured twice: by default the ampersand is a prefix that takes no room,
    // leaving four characters, while DT_NOPREFIX measures all five.
    PutCalcRect(dc, label, TEXT("&File"), 100, DT_SINGLELINE, "prefix");
    PutCalcRect(dc, label, TEXT("&File"), 100, DT_SINGLELINE | DT_NOPREFIX, "noprefix");
    PutCalcRect(dc, label, TEXT("one two three four five six"), 60, DT_WORDBREAK, "wordbreak");
    PutCalcRect(dc, label, TEXT("line one\nline two"), 100, 0, "lines");
    PutCalcRect(dc, label, TEXT("a\tb"), 100, DT_EXPANDTABS | DT_SINGLELINE, "tabs");
    PutCalcRect(dc, label, TEXT("Hello"), 100, DT_SINGLELINE | DT_CENTER, "center");
}

static void PutDialog(HINSTANCE instance, int id, const char* label) {
    HWND dlg = CreateDialogParamW(instance, MAKEINTRESOURCEW(id), NULL, NULL, 0);
    if (dlg == NULL) {
        Put("%s: CreateDialogParamW failed", label);
        return;
    }
    // A dialog unit is a quarter of the base width and an eighth of the base height, so mapping
    // 4x8 gives the base units themselves in right and bottom.
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dlg, &units);
    Put("%s: MapDialogRect 4x8 %dx%d", label, (int)units.right, (int)units.bottom);
    // These edges are not multiples of 4 and 8, which brings out the rounding. With a base of 6x12
    // they would fall on 10.5, 13.5, 85.5 and 25.5.
    RECT odd = {7, 9, 57, 17};
    MapDialogRect(dlg, &odd);
    Put("%s: MapDialogRect 7,9,57,17 %d,%d,%d,%d", label, (int)odd.left, (int)odd.top, (int)odd.right, (int)odd.bottom);
    RECT client;
    GetClientRect(dlg, &client);
    Put("%s: client %dx%d", label, (int)client.right, (int)client.bottom);
    static const int ids[] = {101, IDOK};
    for (int id : ids) {
        HWND control = GetDlgItem(dlg, id);
        RECT r;
        GetWindowRect(control, &r);
        // GetWindowRect answers in screen coordinates. Mapping both corners to the dialog's client
        // area takes the dialog's own place on the screen out of the result.
        POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
        ScreenToClient(dlg, &tl);
        ScreenToClient(dlg, &br);
        Put("%s: control %d %d,%d,%d,%d", label, id, (int)tl.x, (int)tl.y, (int)br.x, (int)br.y);
        // The control holds the template's font.
        HDC dc = GetDC(control);
        // A DC from GetDC does not come with the control's font, so the font is fetched and
        // selected before measuring. It is not this function's to delete, and is just selected out
        // again before the DC is released.
        HFONT font = (HFONT)SendMessageW(control, WM_GETFONT, 0, 0);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        Put("%s: control %d font height %d avechar %d", label, id, (int)tm.tmHeight, (int)tm.tmAveCharWidth);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    DestroyWindow(dlg);
}

// A 32-bit top-down DIB section, white, in a memory DC.
struct Canvas {
    HDC dc;
    HBITMAP bmp;
    // The pixels belong to bmp and go when it is deleted. Rows of 32-bit pixels need no padding,
    // so pixel x,y is at y * width + x.
    DWORD* bits;
    int width, height;
};

static Canvas MakeCanvas(int width, int height) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first in memory, so that y in the bits is the same y as
    // in the drawing calls.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Canvas c;
    void* bits = NULL;
    c.bmp = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    c.bits = (DWORD*)bits;
    c.width = width;
    c.height = height;
    c.dc = CreateCompatibleDC(NULL);
    SelectObject(c.dc, c.bmp);
    for (int i = 0; i < width * height; i++) c.bits[i] = 0xFFFFFF;
    return c;
}

// The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
static void FreeCanvas(Canvas& c) {
    DeleteDC(c.dc);
    DeleteObject(c.bmp);
}

// The smallest rectangle of the pixels `keep` holds, or "none".
static void PutBox(const char* what, const Canvas& c, bool (*keep)(DWORD)) {
    // The box starts inside out, so the first pixel kept sets all four edges. Right and bottom are
    // exclusive: a single pixel at 3,2 gives 3,2,4,3. Any kept pixel makes r at least 1, so r
    // still 0 means that none was found.
    int l = c.width, t = c.height, r = 0, b = 0;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
            if (keep(c.bits[y * c.width + x])) {
                if (x < l) l = x;
                if (y < t) t = y;
                if (x + 1 > r) r = x + 1;
                if (y + 1 > b) b = y + 1;
            }
    if (r == 0)
        Put("%s none", what);
    else
        Put("%s %d,%d,%d,%d", what, l, t, r, b);
}

// The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off before comparing.
static bool Inked(DWORD p) { return (p & 0xFFFFFF) != 0xFFFFFF; }
// The DIB holds red in bits 16 to 23, whereas the COLORREF from RGB(255, 0, 0) holds it in the low
// byte, hence 0xFF0000 here.
static bool Red(DWORD p) { return (p & 0xFFFFFF) == 0xFF0000; }

// Each pixel's darkness (255 - green), two hex digits, a row a line.
static void PutLevels(const char* what, const Canvas& c) {
    static const char kHex[] = "0123456789abcdef";
    for (int y = 0; y < c.height; y++) {
        // Room for 128 pixels at two digits each and the terminator; the loop stops there even on
        // a wider canvas.
        char line[2 * 128 + 1];
        int n = 0;
        for (int x = 0; x < c.width && x < 128; x++) {
            // White gives 00 and black ff; a pixel of 0xC0C0C0 gives 255 - 192 = 63, written 3f.
            unsigned v = 255 - ((c.bits[y * c.width + x] >> 8) & 0xFF);
            line[n++] = kHex[v >> 4];
            line[n++] = kHex[v & 15];
        }
        line[n] = 0;
        Put("%s row %d: %s", what, y, line);
    }
}

static void PutDrawn(void) {
    static const WCHAR* const texts[] = {TEXT("Hello, World"), TEXT("残り実行ﾒﾓﾘ")};
    for (const WCHAR* text : texts) {
        Canvas c = MakeCanvas(80, 16);
        HFONT font = MakeFont(kFaces[0]);
        HGDIOBJ old = SelectObject(c.dc, font);
        // Without a background fill, the pixels that change are the glyphs' own, which is what
        // Inked looks for.
        SetBkMode(c.dc, TRANSPARENT);
        ExtTextOutW(c.dc, 2, 1, 0, NULL, text, lstrlenW(text), NULL);
        char what[64];
        int n = 0;
        for (const char* p = "drawn "; *p; p++) what[n++] = *p;
        n = AppendWide(what, n, (int)sizeof what, text);
        what[n] = 0;
        PutBox(what, c, Inked);
        PutLevels(what, c);
        SelectObject(c.dc, old);
        DeleteObject(font);
        FreeCanvas(c);
    }
    // The background: ETO_OPAQUE fills its rectangle, OPAQUE mode the text's
    // cells; an underlined font's line under the whole run.
    Canvas c = MakeCanvas(80, 40);
    HFONT font = MakeFont(kFaces[0]);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkColor(c.dc, RGB(255, 0, 0));
    RECT r = {5, 3, 30, 10};
    // The count of 0 leaves no glyphs to draw, so any red comes from the rectangle's fill.
    ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &r, TEXT(""), 0, NULL);
    PutBox("ETO_OPAQUE red", c, Red);
    // Back to white, or the red of the step before would count in the next box.
    for (int i = 0; i < c.width * c.height; i++) c.bits[i] = 0xFFFFFF;
    SetBkMode(c.dc, OPAQUE);
    ExtTextOutW(c.dc, 10, 12, 0, NULL, TEXT("ab"), 2, NULL);
    PutBox("OPAQUE cells red", c, Red);
    for (int i = 0; i < c.width * c.height; i++) c.bits[i] = 0xFFFFFF;
    // The point now names the right end of the baseline, so the text runs leftwards from x 60 and
    // stands on y 30.
    SetTextAlign(c.dc, TA_BASELINE | TA_RIGHT);
    // This mode stays set in the DC for the rest of the function. The red background colour is
    // still selected, and OPAQUE mode would have it counted as ink.
    SetBkMode(c.dc, TRANSPARENT);
    ExtTextOutW(c.dc, 60, 30, 0, NULL, TEXT("ab"), 2, NULL);
    PutBox("baseline right ink", c, Inked);
    SelectObject(c.dc, old);
    DeleteObject(font);
    // Underline and strikeout: where each line lies under a run of spaces.
    static const struct {
        const char* what;
        BYTE underline, strikeout;
    } lines[] = {{"underline", 1, 0}, {"strikeout", 0, 1}};
    for (const auto& l : lines) {
        for (int i = 0; i < c.width * c.height; i++) c.bits[i] = 0xFFFFFF;
        LOGFONTW lf;
        ZeroMemory(&lf, sizeof lf);
        lf.lfHeight = -12;
        lf.lfUnderline = l.underline;
        lf.lfStrikeOut = l.strikeout;
        lstrcpyW(lf.lfFaceName, TEXT("ＭＳ Ｐゴシック"));
        font = CreateFontIndirectW(&lf);
        old = SelectObject(c.dc, font);
        // Undoes the baseline and right alignment, which outlasts the change of font.
        SetTextAlign(c.dc, TA_TOP | TA_LEFT);
        // Spaces have no ink of their own, so the box is that of the line alone.
        ExtTextOutW(c.dc, 4, 5, 0, NULL, TEXT("    "), 4, NULL);
        PutBox(l.what, c, Inked);
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
    // DrawTextW's placements: where the ink of one word lands in a box.
    static const struct {
        const char* what;
        const WCHAR* text;
        UINT flags;
    } placed[] = {
        {"drawtext center vcenter", TEXT("Hello"), DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {"drawtext right bottom", TEXT("Hello"), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
        {"drawtext wordbreak", TEXT("one two three"), DT_WORDBREAK},
        {"drawtext clipped", TEXT("Hello, World"), DT_SINGLELINE},
        {"drawtext prefix", TEXT("&File"), DT_SINGLELINE},
    };
    font = MakeFont(kFaces[0]);
    old = SelectObject(c.dc, font);
    for (const auto& p : placed) {
        for (int i = 0; i < c.width * c.height; i++) c.bits[i] = 0xFFFFFF;
        // The box is smaller than the 80x40 canvas, so ink that strays outside it shows in the
        // result. No entry passes DT_NOCLIP, so text too long for the box is cut at its edge.
        RECT box = {6, 4, 56, 36};
        int height = DrawTextW(c.dc, p.text, -1, &box, p.flags);
        Put("%s: height %d", p.what, height);
        PutBox(p.what, c, Inked);
    }
    SelectObject(c.dc, old);
    DeleteObject(font);
    FreeCanvas(c);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\text.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("TextProbe");
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, TEXT("TextProbe"), TEXT("Text"), WS_POPUP, 0, 0, 200, 100, NULL, NULL, instance, NULL);
    HDC dc = GetDC(window);
    for (const FaceCase& f : kFaces) {
        HFONT font = MakeFont(f);
        HGDIOBJ old = SelectObject(dc, font);
        LOGFONTW back;
        int size = GetObjectW(font, sizeof back, &back);
        // With no buffer GetObjectW returns the size it needs, and with one the bytes it stored.
        // The LOGFONTW that comes back describes the font as requested, not the face the system
        // chose.
        Put("%s: GetObjectW %d %d, height %d weight %d face \"%S\"", f.label, GetObjectW(font, 0, NULL), size,
            (int)back.lfHeight, (int)back.lfWeight, back.lfFaceName);
        WCHAR face[LF_FACESIZE];
        // This names the face actually selected into the DC, which shows a substitution when the
        // requested one is not installed.
        int n = GetTextFaceW(dc, LF_FACESIZE, face);
        Put("%s: face \"%S\" %d", f.label, face, n);
        PutMetrics(dc, f.label);
        PutExtents(dc, f.label);
        PutLayouts(dc, f.label);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(window, dc);
    LONG units = GetDialogBaseUnits();
    // The low word is the base width and the high word the base height.
    Put("GetDialogBaseUnits %dx%d", (int)LOWORD(units), (int)HIWORD(units));
    PutDialog(instance, IDD_GOTHIC, "gothic dialog");
    PutDialog(instance, IDD_TAHOMA, "tahoma dialog");
    PutDrawn();
    DestroyWindow(window);
    CloseTranscript();
    return 0;
}
