// text.cpp: text metrics and extents of the faces dialogs name, DrawTextW's
// layout (DT_CALCRECT), and the dialog base units a template's font gives
// (MapDialogRect, the dialog's and its controls' pixel rectangles).
#include "probe.h"

#define IDD_GOTHIC 200
#define IDD_TAHOMA 201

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
    TEXT("A"), TEXT("Hello, World"), TEXT("iiii"), TEXT("WWWW"), TEXT("残り実行ﾒﾓﾘ"), TEXT("システム情報"),
    TEXT("1234567890"), TEXT("a b"),
};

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
    int fit = 0, dx[16];
    SIZE size;
    if (GetTextExtentExPointW(dc, s, lstrlenW(s), 40, &fit, dx, &size))
        Put("%s: fit 40 \"%S\" %d, ends %d %d %d, whole %d", label, s, fit, dx[0], dx[1], dx[2], dx[11]);
}

static void PutCalcRect(HDC dc, const char* label, const WCHAR* text, int width, UINT flags, const char* name) {
    RECT r = {10, 20, 10 + width, 20};
    int height = DrawTextW(dc, text, -1, &r, flags | DT_CALCRECT);
    Put("%s: calcrect %s \"%S\" %d,%d %d,%d height %d", label, name, text, (int)r.left, (int)r.top, (int)r.right,
        (int)r.bottom, height);
}

static void PutLayouts(HDC dc, const char* label) {
    PutCalcRect(dc, label, TEXT("Hello"), 100, DT_SINGLELINE, "single");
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
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dlg, &units);
    Put("%s: MapDialogRect 4x8 %dx%d", label, (int)units.right, (int)units.bottom);
    RECT odd = {7, 9, 57, 17};
    MapDialogRect(dlg, &odd);
    Put("%s: MapDialogRect 7,9,57,17 %d,%d,%d,%d", label, (int)odd.left, (int)odd.top, (int)odd.right,
        (int)odd.bottom);
    RECT client;
    GetClientRect(dlg, &client);
    Put("%s: client %dx%d", label, (int)client.right, (int)client.bottom);
    static const int ids[] = {101, IDOK};
    for (int id : ids) {
        HWND control = GetDlgItem(dlg, id);
        RECT r;
        GetWindowRect(control, &r);
        POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
        ScreenToClient(dlg, &tl);
        ScreenToClient(dlg, &br);
        Put("%s: control %d %d,%d,%d,%d", label, id, (int)tl.x, (int)tl.y, (int)br.x, (int)br.y);
        // The control holds the template's font.
        HDC dc = GetDC(control);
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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\text.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("TextProbe");
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, TEXT("TextProbe"), TEXT("Text"), WS_POPUP, 0, 0, 200, 100, NULL, NULL,
                                  instance, NULL);
    HDC dc = GetDC(window);
    for (const FaceCase& f : kFaces) {
        HFONT font = MakeFont(f);
        HGDIOBJ old = SelectObject(dc, font);
        WCHAR face[LF_FACESIZE];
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
    Put("GetDialogBaseUnits %dx%d", (int)LOWORD(units), (int)HIWORD(units));
    PutDialog(instance, IDD_GOTHIC, "gothic dialog");
    PutDialog(instance, IDD_TAHOMA, "tahoma dialog");
    DestroyWindow(window);
    CloseTranscript();
    return 0;
}
