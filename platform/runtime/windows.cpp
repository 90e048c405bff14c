// windows.cpp: this process's windows and their lifetime. The device owns
// each window's system-wide handle and what the screen shows (class, text,
// styles, rectangles, parent and owner, Z order, visibility); this process
// keeps what runs: the window procedure, the class, extra bytes and control
// state. Creating, destroying, showing, enabling and placing a window tell
// the device and keep this process's copy in step.
#include <cstdio>
#include <algorithm>
#include "gdi_private.h"
#include "gdi/region.h"
#include "runtime.h"

namespace rt {
namespace {

std::map<uint32_t, std::unique_ptr<LocalWindow>> gWindows;
std::vector<uint32_t> gCreationOrder;

}  // namespace

LocalWindow* localWindow(HWND h) {
    // The program's windows are its interface thread's: to a worker they
    // are windows like another program's, reached through the device.
    if (!onInterfaceThread()) return nullptr;
    auto it = gWindows.find(wire(h));
    return it == gWindows.end() ? nullptr : it->second.get();
}

std::vector<HWND> localChildren(HWND parent) {
    std::vector<HWND> out;
    for (uint32_t id : gCreationOrder) {
        auto it = gWindows.find(id);
        if (it != gWindows.end() && it->second->parent == parent) out.push_back(it->second->hwnd);
    }
    return out;
}

bool classInUse(const WindowClass* cls) {
    for (auto& [id, w] : gWindows)
        if (w->cls == cls) return true;
    return false;
}

// Whether the window and every parent above it are shown: from this thread's
// own windows where they all are, else asked of the device.
bool shownWithAncestors(HWND h) {
    for (LocalWindow* w = localWindow(h); w; w = (w->style & WS_CHILD) ? localWindow(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD) || !w->parent) return true;
        if (!localWindow(w->parent)) break;
    }
    return IsWindowVisible(h);
}

void sendPosChanged(HWND h, HWND after, UINT flags, uint32_t changes) {
    proto::WindowInfoRep info;
    LocalWindow* w = localWindow(h);
    if (!w || !windowInfo(h, info)) return;
    RECT r = toRECT(info.rect);
    POINT origin{info.placedX, info.placedY};
    WINDOWPOS pos{};
    pos.hwnd = h;
    pos.hwndInsertAfter = after;
    pos.x = origin.x;
    pos.y = origin.y;
    pos.cx = r.right - r.left;
    pos.cy = r.bottom - r.top;
    pos.flags = flags & ~(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (!(changes & proto::kPosMoved)) pos.flags |= SWP_NOMOVE;
    if (!(changes & proto::kPosSized)) pos.flags |= SWP_NOSIZE;
    if (!(changes & proto::kPosZOrder)) pos.flags |= SWP_NOZORDER;
    SendMessageW(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void sendSizeAndMove(HWND h) {
    proto::WindowInfoRep info;
    LocalWindow* w = localWindow(h);
    if (!w || !windowInfo(h, info)) return;
    // The client area's top-left where the window is placed (its parent's client area, or the screen).
    POINT origin{info.placedX + info.client.left - info.rect.left, info.placedY + info.client.top - info.rect.top};
    int cx = info.client.right - info.client.left, cy = info.client.bottom - info.client.top;
    SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    if (localWindow(h)) SendMessageW(h, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

}  // namespace rt

using namespace rt;

extern "C" {

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD style, int x, int y,
                            int width, int height, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    if (!onInterfaceThread()) {
        // The program's windows and their procedures are its interface
        // thread's: a worker has no queue of window messages to serve one.
        std::fprintf(stderr, "CreateWindowExW: refused on worker thread %u: windows belong to the interface thread\n",
                     static_cast<unsigned>(GetCurrentThreadId()));
        setError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (!lpClassName || IS_INTRESOURCE(lpClassName)) {
        setError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowClass* cls = findClass(fromW(lpClassName));
    if (!cls) {
        setError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !localWindow(hWndParent)) {
        // Children live in their parent's process; a child needs a parent.
        setError(hWndParent ? ERROR_ACCESS_DENIED : ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    proto::CreateWindowReq req;
    req.className = cls->name;
    req.title = fromW(lpWindowName);
    req.style = style & ~WS_VISIBLE;
    req.exStyle = exStyle;
    req.x = x;
    req.y = y;
    req.width = width;
    req.height = height;
    if (child) {
        req.parent = wire(hWndParent);
        req.id = static_cast<int32_t>(reinterpret_cast<intptr_t>(hMenu));
    } else {
        req.owner = wire(hWndParent);
    }
    auto st = call<proto::Op::CreateWindow>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND h = hwndOf(static_cast<uint32_t>(st->value));
    auto w = std::make_unique<LocalWindow>();
    w->hwnd = h;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->instance = hInstance;
    w->id = req.id;
    w->style = req.style;
    w->exStyle = exStyle;
    w->parent = child ? hWndParent : nullptr;
    w->owner = child ? nullptr : hWndParent;
    w->extra.assign(size_t(std::max(0, cls->wc.cbWndExtra)), 0);
    w->text = req.title;
    gWindows[wire(h)] = std::move(w);
    gCreationOrder.push_back(wire(h));

    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = exStyle;
    if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!localWindow(h)) return nullptr;  // destroyed during WM_CREATE
    // The window learns its size and place, as if it had been moved there.
    sendSizeAndMove(h);
    if (!localWindow(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return localWindow(h) ? h : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    LocalWindow* w = localWindow(hWnd);
    if (!w) {
        setError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Owned windows of this process go first, then the window and its children.
    std::vector<HWND> owned;
    for (auto& [id, other] : gWindows)
        if (other->owner == hWnd && !other->destroying) owned.push_back(other->hwnd);
    for (HWND o : owned) DestroyWindow(o);
    // A shown top-level window is hidden first, so that the screen and the
    // foreground move on at once, and another window of the thread becomes
    // active in its place.
    if (!(w->style & WS_CHILD)) {
        bool shown = (w->style & WS_VISIBLE) != 0;
        call<proto::Op::ShowWindow>({wire(hWnd), SW_HIDE});
        w->style &= ~WS_VISIBLE;
        if (shown) sendPosChanged(hWnd, nullptr, SWP_HIDEWINDOW | SWP_NOACTIVATE, proto::kPosHidden);
        if (activeWindow() == hWnd) activateAnotherThan(hWnd);
    }
    gdi::Rect place;
    bool placed = (w->style & WS_CHILD) && childPlace(hWnd, place);
    SendMessageW(hWnd, WM_DESTROY, 0, 0);
    for (HWND c : localChildren(hWnd)) DestroyWindow(c);
    if (placed) {
        childUncovered(hWnd, place);
        eraseNow(w->parent, true);
    }
    call<proto::Op::DestroyWindow>({wire(hWnd)});
    dropWindowPixels(hWnd);
    dropUpdateRegion(hWnd);
    gWindows.erase(wire(hWnd));
    gCreationOrder.erase(std::remove(gCreationOrder.begin(), gCreationOrder.end(), wire(hWnd)), gCreationOrder.end());
    return TRUE;
}

// WM_SHOWWINDOW first; then, when what shows changes, the activation and
// WM_WINDOWPOSCHANGED (a child of a hidden parent only takes the style).
// Showing a top-level window activates it unless the command says not to;
// hiding the active one activates another.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    LocalWindow* w = localWindow(hWnd);
    bool show = nCmdShow != SW_HIDE;
    gdi::Rect place;
    bool placed = w && (w->style & WS_CHILD) && childPlace(hWnd, place);
    if (w) {
        bool was = (w->style & WS_VISIBLE) != 0;
        if (!show && !was) return FALSE;
        SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = localWindow(hWnd))) return was;
    }
    proto::HwndValueReq req{wire(hWnd), static_cast<uint64_t>(nCmdShow)};
    auto st = call<proto::Op::ShowWindow>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool was = st->value != 0;
    if (!(w = localWindow(hWnd))) return was;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    bool child = (w->style & WS_CHILD) != 0;
    bool activates = show && !child && !w->destroying && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                     !(w->exStyle & WS_EX_NOACTIVATE);
    if (show == was) {
        if (activates) activate(hWnd, true);
        return was;
    }
    if (child && !shownWithAncestors(w->parent)) return was;
    // A window that comes into view is painted whole; one that goes leaves
    // its place in its parent to be painted.
    if (show) {
        invalidateWindow(hWnd, nullptr, true, true);
    } else {
        windowHidden(hWnd);
        if (placed) childUncovered(hWnd, place);
    }
    if (activates) activate(hWnd, false);  // the device made it the foreground window as it showed it
    sendPosChanged(hWnd, nullptr, (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE,
                   show ? proto::kPosShown : proto::kPosHidden);
    // Then the background of what came into view is erased at once.
    if (!(w = localWindow(hWnd))) return was;
    if (show)
        eraseNow(hWnd, true);
    else if (placed)
        eraseNow(w->parent, true);
    if (!show && !child) activateAnotherThan(hWnd);
    return was;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    // A window that is disabled loses the focus first, with its children.
    if (!bEnable && localWindow(hWnd)) {
        for (HWND f = GetFocus(); f; f = localWindow(f) ? localWindow(f)->parent : nullptr) {
            if (f == hWnd) {
                SetFocus(nullptr);
                break;
            }
        }
    }
    proto::HwndValueReq req{wire(hWnd), bEnable ? 1u : 0u};
    auto st = call<proto::Op::EnableWindow>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool wasDisabled = st->value != 0;
    if (LocalWindow* w = localWindow(hWnd)) {
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // WM_ENABLE only when the state changes, in whichever program the window is.
    if (wasDisabled == !bEnable) return wasDisabled;
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// The device places the window and says what changed; the window hears of
// it through WM_WINDOWPOSCHANGED (whose default handling sends WM_MOVE and
// WM_SIZE) when anything did. A shown top-level window is activated unless
// SWP_NOACTIVATE says not to.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND after, int X, int Y, int cx, int cy, UINT uFlags) {
    LocalWindow* before = localWindow(hWnd);
    gdi::Rect place;
    bool placed = before && (before->style & WS_CHILD) && childPlace(hWnd, place);
    RECT oldClient = before ? clientRect(hWnd) : RECT{};
    proto::SetPosReq req;
    req.hwnd = wire(hWnd);
    req.insertAfter = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(after));
    req.x = X;
    req.y = Y;
    req.cx = cx;
    req.cy = cy;
    req.flags = uFlags;
    auto st = call<proto::Op::SetWindowPos>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    uint32_t changes = static_cast<uint32_t>(st->value);
    LocalWindow* w = localWindow(hWnd);
    if (!w) return TRUE;
    if (changes & proto::kPosShown) w->style |= WS_VISIBLE;
    if (changes & proto::kPosHidden) w->style &= ~WS_VISIBLE;
    if (changes & proto::kPosShown) {
        invalidateWindow(hWnd, nullptr, true, true);
    } else if (changes & proto::kPosHidden) {
        windowHidden(hWnd);
    } else if (changes & proto::kPosSized) {
        windowResized(hWnd, oldClient.right, oldClient.bottom);
    }
    if (placed && (changes & (proto::kPosMoved | proto::kPosSized | proto::kPosHidden))) childUncovered(hWnd, place);
    if (!(uFlags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE) && !w->destroying) {
        // Activation brings the window to the top anyway: that is no change
        // the window hears of.
        activate(hWnd, !(changes & proto::kPosShown));
        changes &= ~proto::kPosZOrder;
    }
    if (changes && localWindow(hWnd)) sendPosChanged(hWnd, after, uFlags, changes);
    if ((changes & proto::kPosHidden) && !(w->style & WS_CHILD)) activateAnotherThan(hWnd);
    // Then the background of what came into view is erased at once: the
    // window shown, or the parent (a top-level window itself) of one sized
    // or hidden.
    if (!(w = localWindow(hWnd))) return TRUE;
    HWND exposed = (w->style & WS_CHILD) && w->parent ? w->parent : hWnd;
    if (changes & proto::kPosShown)
        eraseNow(hWnd, true);
    else if (changes & (proto::kPosSized | proto::kPosHidden))
        eraseNow(exposed, true);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // extern "C"
