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

// The 9-point face: half-width characters (ASCII, half-width katakana) are
// 6 pixels wide, the others 12; its average character is 6 x 12 pixels,
// which makes the dialog base units.
constexpr int kHalfWidthChar = 6, kFullWidthChar = 12;
constexpr int kDialogBaseUnitX = 6, kDialogBaseUnitY = 12;

// An edit control's text: its margin from the client's left (one pixel more
// with WS_BORDER) and top, and the height of each of its lines. The page
// draws each character of an edit in a cell of the 9-point face's width,
// editCharWidth, and the edit maps the pen to characters by the same cells.
constexpr int kEditMarginX = 2, kEditMarginY = 1, kEditLineHeight = 12;
constexpr int editCharWidth(char16_t c) {
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? kHalfWidthChar : kFullWidthChar;
}

// Dialog units to pixels: a horizontal unit is a quarter of the base width,
// a vertical unit an eighth of the base height.
constexpr int dialogUnitsToPixelsX(int v) { return v * kDialogBaseUnitX / 4; }
constexpr int dialogUnitsToPixelsY(int v) { return v * kDialogBaseUnitY / 8; }

}  // namespace ce::metrics
