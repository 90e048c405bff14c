// paint.cpp: each window's update region (client coordinates) and whether
// its background is to be erased; the invalidation calls; which window
// WM_PAINT goes to next; BeginPaint, EndPaint and the scrolling calls. The
// region grows when the program invalidates, when a window is shown, sized
// or uncovered (the device says which part of a top-level window came into
// view), and shrinks when it is validated: BeginPaint takes it whole.
#include <algorithm>
#include "gdi_private.h"
#include "runtime.h"

namespace rt {
namespace {

struct UpdateState {
    gdi::Region region;
    bool erase = false;     // BeginPaint is to send WM_ERASEBKGND
    bool unerased = false;  // it was sent already and erased nothing: fErase says so
    bool internal = false;  // RDW_INTERNALPAINT: one WM_PAINT even with nothing to paint
};

// Windows with something to paint.
std::map<HWND, UpdateState> gUpdates;

// A window leaves the table once it has nothing left to paint.
void forgetIfDone(std::map<HWND, UpdateState>::iterator it) {
    if (it->second.region.empty() && !it->second.internal) gUpdates.erase(it);
}

// What the device said came into view, not yet invalidated.
std::vector<std::pair<HWND, gdi::Region>> gExposed;

void applyExposed() {
    std::vector<std::pair<HWND, gdi::Region>> due;
    due.swap(gExposed);
    // Only what is not waiting to be painted already: a window that came
    // into view as it was shown or sized has been invalidated (and erased)
    // by the call that did it.
    for (auto& [h, part] : due) {
        if (auto it = gUpdates.find(h); it != gUpdates.end()) part.subtract(it->second.region);
        if (!part.empty()) invalidateWindow(h, &part, true, true);
    }
}

gdi::Rect clientBox(HWND h) {
    RECT rc = clientRect(h);
    return gdi::Rect{rc.left, rc.top, rc.right, rc.bottom};
}

gdi::Rect toRect(const RECT& r) { return gdi::Rect{r.left, r.top, r.right, r.bottom}; }
RECT toRECT(const gdi::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A child's rectangle in its parent's client coordinates.
bool childBox(HWND child, HWND parent, gdi::Rect& out) {
    proto::WindowInfoRep c, p;
    if (!windowInfo(child, c) || !windowInfo(parent, p)) return false;
    out = gdi::Rect{c.rect.left - p.client.left, c.rect.top - p.client.top, c.rect.right - p.client.left,
                    c.rect.bottom - p.client.top};
    return true;
}

bool needsPaint(HWND h) {
    auto it = gUpdates.find(h);
    return it != gUpdates.end() && (!it->second.region.empty() || it->second.internal) && shownWithAncestors(h);
}

// The window and its descendants, parents before their children, siblings
// topmost (first made) first: the order Win32 paints a tree in.
std::vector<HWND> treeOrder(HWND root) {
    std::vector<HWND> out, stack{root};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        out.push_back(h);
        std::vector<HWND> kids = localChildren(h);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

bool within(HWND h, HWND filter) {
    for (LocalWindow* w = localWindow(h); w; w = localWindow(w->parent))
        if (w->hwnd == filter) return true;
    return false;
}

// Sends WM_ERASEBKGND for the window's update region when erasing is due;
// whether the background was erased (the procedure answered nonzero).
bool eraseThrough(HWND h, HDC dc) {
    return dc && SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

// The pixels of `area` move by (dx, dy) within `clip` (both inside
// `bounds`): what they left and nothing moved into. `source` is the part of
// the area that moves, `clipTo` the clip within the bounds.
gdi::Region scrolledAway(const gdi::Rect& area, const gdi::Rect& clip, const gdi::Rect& bounds, int dx, int dy,
                         gdi::Region& source, gdi::Region& clipTo) {
    clipTo = gdi::Region(clip);
    clipTo.intersect(bounds);
    source = gdi::Region(area);
    source.intersect(clipTo);
    gdi::Region moved = source;
    moved.offset(dx, dy);
    moved.intersect(clipTo);
    gdi::Region left = source;
    left.subtract(moved);
    return left;
}

// What GetUpdateRgn and the scrolling calls answer about a region.
int regionType(const gdi::Region& r) {
    if (r.empty()) return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Sends the window WM_ERASEBKGND now when erasing is due; BeginPaint then
// sends none and answers whether it erased.
void eraseOne(HWND h) {
    LocalWindow* w = localWindow(h);
    if (!w || w->destroying) return;
    auto it = gUpdates.find(h);
    if (it == gUpdates.end() || !it->second.erase) return;
    gdi::Region region = it->second.region;
    it->second.erase = false;
    HDC dc = openWindowDC(h, &region);
    bool erased = eraseThrough(h, dc);
    if (dc) closeWindowDC(dc);
    if (auto again = gUpdates.find(h); again != gUpdates.end()) again->second.unerased = !erased;
}

}  // namespace

void eraseNow(HWND h, bool children) {
    if (!children) return eraseOne(h);
    for (HWND c : treeOrder(h))
        if (localWindow(c) && shownWithAncestors(c)) eraseOne(c);
}

void invalidateWindow(HWND h, const gdi::Region* part, bool erase, bool allChildren) {
    if (!localWindow(h)) return;
    gdi::Rect box = clientBox(h);
    gdi::Region add = part ? *part : gdi::Region(box);
    add.intersect(box);
    if (!add.empty()) {
        UpdateState& u = gUpdates[h];
        u.region.unite(add);
        u.erase = u.erase || erase;
    }
    if (!allChildren) return;
    for (HWND c : localChildren(h)) {
        LocalWindow* cw = localWindow(c);
        gdi::Rect cb;
        if (!cw || !(cw->style & WS_VISIBLE) || !childBox(c, h, cb)) continue;
        gdi::Region sub = add;
        sub.intersect(cb);
        if (sub.empty()) continue;
        sub.offset(-cb.left, -cb.top);
        // A child invalidated through its parent is erased too.
        invalidateWindow(c, &sub, true, true);
    }
}

void exposed(HWND h, gdi::Region part) { gExposed.emplace_back(h, std::move(part)); }

void validateWindow(HWND h, const gdi::Region* part) {
    auto it = gUpdates.find(h);
    if (it == gUpdates.end()) return;
    // The internal paint stays: validating does not take it away.
    if (part)
        it->second.region.subtract(*part);
    else
        it->second.region.clear();
    if (it->second.region.empty()) it->second.erase = it->second.unerased = false;
    forgetIfDone(it);
}

void windowHidden(HWND h) {
    for (HWND c : treeOrder(h)) dropUpdateRegion(c);
}

void dropUpdateRegion(HWND h) {
    gUpdates.erase(h);
    std::erase_if(gExposed, [h](const auto& e) { return e.first == h; });
}

void windowResized(HWND h, int oldWidth, int oldHeight) {
    LocalWindow* w = localWindow(h);
    if (!w || !shownWithAncestors(h)) return;
    gdi::Rect now = clientBox(h);
    if (now.width() == oldWidth && now.height() == oldHeight) return;
    UINT cs = w->cls ? w->cls->wc.style : 0;
    bool whole = ((cs & CS_HREDRAW) && now.width() != oldWidth) || ((cs & CS_VREDRAW) && now.height() != oldHeight);
    gdi::Region part(now);
    if (!whole) part.subtract(gdi::Rect{0, 0, oldWidth, oldHeight});
    invalidateWindow(h, &part, true, whole);
}

void childUncovered(HWND child, const gdi::Rect& before) {
    LocalWindow* w = localWindow(child);
    LocalWindow* parent = w ? localWindow(w->parent) : nullptr;
    if (!parent || parent->destroying || !shownWithAncestors(w->parent)) return;
    gdi::Region gone(before);
    gdi::Rect now;
    if ((w->style & WS_VISIBLE) && !w->destroying && childBox(child, w->parent, now)) gone.subtract(now);
    invalidateWindow(w->parent, &gone, true, true);
}

bool childPlace(HWND child, gdi::Rect& out) {
    LocalWindow* w = localWindow(child);
    return w && w->parent && (w->style & WS_VISIBLE) && childBox(child, w->parent, out);
}

bool nextPaint(HWND filter, HWND& out) {
    applyExposed();
    // The top-level windows above the windows that have something to paint.
    std::vector<HWND> roots;
    for (auto& [h, u] : gUpdates) {
        if (!needsPaint(h)) continue;
        HWND top = h;
        while (LocalWindow* w = localWindow(top)) {
            if (!w->parent) break;
            top = w->parent;
        }
        if (std::find(roots.begin(), roots.end(), top) == roots.end()) roots.push_back(top);
    }
    if (roots.empty()) return false;
    if (roots.size() > 1) {
        // Topmost first, as the device orders them.
        std::vector<HWND> ordered;
        if (auto list = call<proto::Op::EnumWindows>({}))
            for (uint32_t v : list->hwnds)
                if (std::find(roots.begin(), roots.end(), hwndOf(v)) != roots.end()) ordered.push_back(hwndOf(v));
        for (HWND r : roots)
            if (std::find(ordered.begin(), ordered.end(), r) == ordered.end()) ordered.push_back(r);
        roots.swap(ordered);
    }
    // The first window in that order goes first: a filter that leaves it
    // out gets no WM_PAINT (its own windows wait until that one is painted).
    for (HWND r : roots)
        for (HWND h : treeOrder(r))
            if (needsPaint(h)) {
                if (filter && !within(h, filter)) return false;
                // An internal paint is handed out once.
                auto it = gUpdates.find(h);
                it->second.internal = false;
                forgetIfDone(it);
                out = h;
                return true;
            }
    return false;
}

// RedrawWindow's work on one window and, as the flags and WS_CLIPCHILDREN
// say, its children: `part` (client coordinates; null: the whole client
// area) invalidated or validated, then painted or erased at once when asked.
void redraw(HWND h, const gdi::Region* part, UINT flags) {
    applyExposed();
    LocalWindow* w = localWindow(h);
    // A window that does not show has nothing to paint.
    if (!w || !shownWithAncestors(h)) return;
    bool children = !(flags & RDW_NOCHILDREN) && ((flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN));
    gdi::Rect box = clientBox(h);
    gdi::Region area = part ? *part : gdi::Region(box);
    area.intersect(box);
    if (flags & RDW_INVALIDATE) {
        invalidateWindow(h, &area, (flags & RDW_ERASE) != 0, false);
    } else if (flags & RDW_VALIDATE) {
        validateWindow(h, &area);
    }
    if (flags & RDW_INTERNALPAINT) gUpdates[h].internal = true;
    if (auto it = gUpdates.find(h); it != gUpdates.end()) {
        if (flags & RDW_NOERASE) it->second.erase = false;
        if (flags & RDW_NOINTERNALPAINT) it->second.internal = false;
        forgetIfDone(it);
    }
    if (flags & RDW_UPDATENOW) {
        if (needsPaint(h)) SendMessageW(h, WM_PAINT, 0, 0);
    } else if (flags & RDW_ERASENOW) {
        eraseOne(h);
    }
    if (!children) return;
    // Children invalidated through their parent are erased too.
    if (flags & RDW_INVALIDATE) flags |= RDW_ERASE;
    for (HWND c : localChildren(h)) {
        gdi::Rect cb;
        if (!childPlace(c, cb)) continue;
        gdi::Region sub = area;
        sub.intersect(cb);
        if (sub.empty()) continue;
        sub.offset(-cb.left, -cb.top);
        redraw(c, &sub, flags);
    }
}

// Moves a DC's pixels of `source` by (dx, dy), drawing only within
// `clipTo` (the DC's logical coordinates, its origin at the device's). The
// pixels go through a bitmap of their own, so that source and destination
// may overlap.
void moveBits(HDC hdc, const gdi::Region& source, const gdi::Region& clipTo, int dx, int dy) {
    gdi::Rect from = source.bounds();
    if (from.empty() || (dx == 0 && dy == 0)) return;
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bits = CreateCompatibleBitmap(hdc, from.width(), from.height());
    HGDIOBJ old = SelectObject(mem, bits);
    BitBlt(mem, 0, 0, from.width(), from.height(), hdc, from.left, from.top, SRCCOPY);
    int saved = SaveDC(hdc);
    gdi::Region to = source;
    to.offset(dx, dy);
    to.intersect(clipTo);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (gdi::Region* r = regionOf(clip)) *r = to;
    ExtSelectClipRgn(hdc, clip, RGN_AND);
    BitBlt(hdc, from.left + dx, from.top + dy, from.width(), from.height(), mem, 0, 0, SRCCOPY);
    RestoreDC(hdc, saved);
    DeleteObject(clip);
    SelectObject(mem, old);
    DeleteObject(bits);
    DeleteDC(mem);
}

void scrollRegion(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip, gdi::Region& uncovered) {
    gdi::Rect box = clientBox(h);
    gdi::Region source, clipTo;
    uncovered = scrolledAway(scroll ? toRect(*scroll) : box, clip ? toRect(*clip) : box, box, dx, dy, source, clipTo);
    // The window's pixels move (a window that never drew has none to move).
    if (windowHasPixels(h)) {
        if (HDC dc = openWindowDC(h, nullptr)) {
            moveBits(dc, source, clipTo, dx, dy);
            closeWindowDC(dc);
        }
    }
    // What was waiting to be painted in the area moves with its pixels.
    auto it = gUpdates.find(h);
    if (it != gUpdates.end()) {
        gdi::Region pending = it->second.region;
        pending.intersect(source);
        it->second.region.subtract(source);
        pending.offset(dx, dy);
        pending.intersect(clipTo);
        it->second.region.unite(pending);
        forgetIfDone(it);
    }
}

}  // namespace rt

using namespace rt;

extern "C" {

// The region names the part when given, else the rectangle; neither: the
// whole client area.
BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    // The desktop (null) is the shell's, which the device draws itself.
    if (!hWnd) return TRUE;
    if (!localWindow(hWnd)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (gdi::Region* r = hrgnUpdate ? regionOf(hrgnUpdate) : nullptr) {
        gdi::Region part = *r;
        redraw(hWnd, &part, flags);
    } else if (lprcUpdate) {
        gdi::Region part(toRect(*lprcUpdate));
        redraw(hWnd, &part, flags);
    } else {
        redraw(hWnd, nullptr, flags);
    }
    return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!hWnd) return FALSE;
    if (hRgn && !regionOf(hRgn)) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0u));
}

BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn) {
    if (!hWnd) return FALSE;
    if (hRgn && !regionOf(hRgn)) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE);
}

// The update region copied into hRgn (client coordinates); what it is.
int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    gdi::Region* out = regionOf(hRgn);
    if (!localWindow(hWnd) || !out) {
        setError(out ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_HANDLE);
        return ERROR;
    }
    applyExposed();
    auto it = gUpdates.find(hWnd);
    *out = it != gUpdates.end() ? it->second.region : gdi::Region();
    if (bErase) eraseOne(hWnd);
    return regionType(*out);
}

// Windows CE's InvalidateRect and ValidateRect take no null window (the
// desktop's InvalidateRect redraws every window then): they fail.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    if (!hWnd) return FALSE;
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0u));
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    if (!hWnd) return FALSE;
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE);
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    if (!localWindow(hWnd)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    applyExposed();
    auto it = gUpdates.find(hWnd);
    gdi::Rect box;
    if (it != gUpdates.end()) {
        box = it->second.region.bounds();
        if (bErase) eraseOne(hWnd);
    }
    if (lpRect) *lpRect = toRECT(box);
    return !box.empty();
}

BOOL WINAPI UpdateWindow(HWND hWnd) { return RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

// The update region is taken whole (the window is validated); the DC is
// clipped to it. The background is erased first when an invalidation asked
// for it and it was not tried since: fErase says WM_ERASEBKGND erased nothing.
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    if (!ps || !localWindow(hWnd)) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    applyExposed();
    UpdateState taken;
    auto it = gUpdates.find(hWnd);
    if (it != gUpdates.end()) {
        taken = std::move(it->second);
        gUpdates.erase(it);
    }
    taken.region.intersect(clientBox(hWnd));
    *ps = PAINTSTRUCT{};
    HDC dc = openWindowDC(hWnd, &taken.region);
    ps->hdc = dc;
    ps->rcPaint = toRECT(taken.region.bounds());
    ps->fErase = taken.erase ? !eraseThrough(hWnd, dc) : taken.unerased;
    return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc && dcWindow(ps->hdc)) closeWindowDC(ps->hdc);
    return TRUE;
}

// The region the scroll leaves is invalidated when asked, and its bounds
// and region answered; the update region and the pixels move with the
// scroll.
int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                          LPRECT prcUpdate, UINT flags) {
    if (!localWindow(hWnd)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return ERROR;
    }
    gdi::Region uncovered;
    scrollRegion(hWnd, dx, dy, prcScroll, prcClip, uncovered);
    if (flags & SW_SCROLLCHILDREN) {
        // Children inside the scrolled area move with it.
        gdi::Rect area = prcScroll ? gdi::Rect{prcScroll->left, prcScroll->top, prcScroll->right, prcScroll->bottom}
                                   : gdi::Rect{};
        for (HWND c : localChildren(hWnd)) {
            gdi::Rect cb;
            if (!childBox(c, hWnd, cb)) continue;
            if (prcScroll && !gdi::Region(area).intersects(cb)) continue;
            SetWindowPos(c, nullptr, cb.left + dx, cb.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (flags & SW_INVALIDATE) invalidateWindow(hWnd, &uncovered, (flags & SW_ERASE) != 0, false);
    if (prcUpdate) *prcUpdate = toRECT(uncovered.bounds());
    if (gdi::Region* out = hrgnUpdate ? regionOf(hrgnUpdate) : nullptr) *out = uncovered;
    return regionType(uncovered);
}

// What a scroll of the DC's bits leaves, answered as a region and its
// bounds; nothing is invalidated. Without a scroll or a clip rectangle,
// the DC's window's client area stands in for it. The bits move too.
BOOL WINAPI ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate,
                     LPRECT lprcUpdate) {
    if (!dcOf(hDC)) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    gdi::Rect area = lprcScroll ? toRect(*lprcScroll) : gdi::Rect{};
    gdi::Rect clip = lprcClip ? toRect(*lprcClip) : gdi::Rect{};
    gdi::Region bounds;
    if (HWND h = dcWindow(hDC)) {
        bounds = gdi::Region(clientBox(h));
    } else {
        bounds.unite(area);
        bounds.unite(clip);
    }
    if (!lprcScroll) area = bounds.bounds();
    if (!lprcClip) clip = bounds.bounds();
    gdi::Region source, clipTo;
    gdi::Region left = scrolledAway(area, clip, bounds.bounds(), dx, dy, source, clipTo);
    moveBits(hDC, source, clipTo, dx, dy);
    if (gdi::Region* out = hrgnUpdate ? regionOf(hrgnUpdate) : nullptr) *out = left;
    if (lprcUpdate) *lprcUpdate = toRECT(left.bounds());
    return TRUE;
}

}  // extern "C"
