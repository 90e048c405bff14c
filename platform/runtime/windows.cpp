// windows.cpp: this process's windows and their lifetime. The device owns
// each window's system-wide handle and what the screen shows (class, text,
// styles, rectangles, parent and owner, Z order, visibility); this process
// keeps what runs: the window procedure, the class, extra bytes and control
// state. Creating, destroying, showing, enabling and placing a window tell
// the device and keep this process's copy in step.
#include <algorithm>
#include "runtime.h"

namespace rt {
namespace {

std::map<uint32_t, std::unique_ptr<LocalWindow>> gWindows;
std::vector<uint32_t> gCreationOrder;

}  // namespace

LocalWindow* localWindow(HWND h) {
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

}  // namespace rt

using namespace rt;

extern "C" {

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD style, int x, int y,
                            int width, int height, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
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
        // Children live in their parent's process.
        setError(hWndParent ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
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
    if (style & WS_VISIBLE) {
        localWindow(h)->style |= WS_VISIBLE;
        ShowWindow(h, SW_SHOW);
    }
    return h;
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
    // Hide first so that the screen and the foreground move on at once.
    if (!(w->style & WS_CHILD)) call<proto::Op::ShowWindow>({wire(hWnd), SW_HIDE});
    SendMessageW(hWnd, WM_DESTROY, 0, 0);
    for (HWND c : localChildren(hWnd)) DestroyWindow(c);
    call<proto::Op::DestroyWindow>({wire(hWnd)});
    gWindows.erase(wire(hWnd));
    gCreationOrder.erase(std::remove(gCreationOrder.begin(), gCreationOrder.end(), wire(hWnd)), gCreationOrder.end());
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    proto::HwndValueReq req{wire(hWnd), static_cast<uint64_t>(nCmdShow)};
    auto st = call<proto::Op::ShowWindow>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (LocalWindow* w = localWindow(hWnd)) {
        if (nCmdShow == SW_HIDE) w->style &= ~WS_VISIBLE;
        else w->style |= WS_VISIBLE;
    }
    return st->value != 0;  // whether it was visible before
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    proto::HwndValueReq req{wire(hWnd), bEnable ? 1u : 0u};
    auto st = call<proto::Op::EnableWindow>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (LocalWindow* w = localWindow(hWnd)) {
        if (bEnable) w->style &= ~WS_DISABLED;
        else w->style |= WS_DISABLED;
        SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    }
    return st->value != 0;  // whether it was disabled before
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND after, int X, int Y, int cx, int cy, UINT uFlags) {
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
    if (LocalWindow* w = localWindow(hWnd)) {
        if (uFlags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (uFlags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        if (!(uFlags & SWP_NOSIZE)) {
            RECT rc;
            GetClientRect(hWnd, &rc);
            SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(rc.right, rc.bottom));
        }
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // extern "C"
