// scrollbar.cpp: the vertical scroll bar that list and tree views show at
// their right edge when their items do not fit. The control keeps the
// position; this file works out the bar's parts, what a tap on them does
// and the bar's description for the screen, so that the page draws the
// thumb exactly where the control hit-tests it.
#include <algorithm>
#include "runtime.h"

namespace rt {

namespace {

struct Thumb {
    int top;
    int height;
};

// The thumb inside the track between the two arrow boxes.
Thumb thumbOf(int height, const ScrollRange& r) {
    int track = std::max(0, height - 2 * kScrollBarWidth);
    int len = r.total > 0 ? track * r.page / r.total : track;
    len = std::clamp(len, std::min(8, track), track);
    int range = std::max(1, r.total - r.page);
    int top = kScrollBarWidth + (track - len) * std::clamp(r.pos, 0, range) / range;
    return {top, len};
}

}  // namespace

bool scrollBarShown(const ScrollRange& r) { return r.total > r.page; }

int scrollBarHit(int y, int height, const ScrollRange& r) {
    if (y < kScrollBarWidth) return SB_LINEUP;
    if (y >= height - kScrollBarWidth) return SB_LINEDOWN;
    Thumb t = thumbOf(height, r);
    if (y < t.top) return SB_PAGEUP;
    if (y >= t.top + t.height) return SB_PAGEDOWN;
    return -1;  // the thumb itself: a tap does not move it
}

void tapScrollBar(HWND control, int y, int height, const ScrollRange& r) {
    int code = scrollBarHit(y, height, r);
    if (code >= 0) SendMessageW(control, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
}

int scrollPosAfter(int code, int thumbPos, const ScrollRange& r, int line) {
    int last = std::max(0, r.total - r.page);
    int pos = r.pos;
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= std::max(line, r.page - line); break;
    case SB_PAGEDOWN: pos += std::max(line, r.page - line); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumbPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    default: break;
    }
    return std::clamp(pos, 0, last);
}

proto::ScrollBarState scrollBarState(int height, const ScrollRange& r) {
    proto::ScrollBarState s;
    if (!scrollBarShown(r)) return s;
    Thumb t = thumbOf(height, r);
    s.shown = true;
    s.pos = r.pos;
    s.page = r.page;
    s.total = r.total;
    s.width = kScrollBarWidth;
    s.thumbTop = t.top;
    s.thumbHeight = t.height;
    return s;
}

}  // namespace rt
