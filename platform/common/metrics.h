// metrics.h: the sizes the screen is laid out with. The runtime lays out and
// hit-tests its controls and dialogs with them, the device lays out captions
// with them and sends them to the page in the screen description, so that
// every drawing of a control agrees with where it answers taps.
#pragma once

namespace ce::metrics {

constexpr int kCaptionHeight = 20;       // a window's caption bar (SM_CYCAPTION)
constexpr int kMenuBarHeight = 20;       // SM_CYMENU
constexpr int kRowHeight = 16;           // a list or tree view row
constexpr int kHeaderHeight = 16;        // a report list view's column header
constexpr int kTreeIndent = 12;          // a tree view level, and the width of its +/- box column
constexpr int kTreeBoxSize = 9;          // the +/- box, drawn in the middle of that column
constexpr int kScrollBarWidth = 13;      // the vertical bar of list and tree views (SM_CXVSCROLL)
constexpr int kListColumnMinWidth = 60;  // a list-mode list view column, at the narrowest
constexpr int kMenuItemHeight = 18, kMenuSeparatorHeight = 7;
constexpr int kClockWidth = 36;  // the taskbar's clock, right of the notification icons
// A second tap within this many milliseconds (GetDoubleClickTime) and this
// box around the first (SM_CXDOUBLECLK by SM_CYDOUBLECLK) is a double tap.
constexpr int kDoubleTapMs = 500;
constexpr int kDoubleTapWidth = 4, kDoubleTapHeight = 4;

// a * b / c rounded half away from zero, as Win32's MulDiv; -1 when c is 0.
constexpr int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    bool negative = (p < 0) != (c < 0);
    long long q = ((p < 0 ? -p : p) + (c < 0 ? -c : c) / 2) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -q : q);
}

// Dialog units to pixels by a dialog's base units (from its font): a
// horizontal unit is a quarter of the base width, a vertical unit an eighth
// of the base height, rounded as MapDialogRect rounds.
struct DialogBaseUnits {
    int cx = 0, cy = 0;
    constexpr int x(int v) const { return mulDiv(v, cx, 4); }
    constexpr int y(int v) const { return mulDiv(v, cy, 8); }
};

// An edit control's text: its margin from the client's left (one pixel more
// with WS_BORDER) and top, and the height of each of its lines. The page
// draws each character of an edit in a cell of the 9-point face's width
// (half-width characters, ASCII and half-width katakana, 6 pixels; the
// others 12), and the edit maps the pen to characters by the same cells.
constexpr int kEditMarginX = 2, kEditMarginY = 1, kEditLineHeight = 12;
constexpr int kHalfWidthChar = 6, kFullWidthChar = 12;
constexpr int editCharWidth(char16_t c) {
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? kHalfWidthChar : kFullWidthChar;
}

}  // namespace ce::metrics
