// windows.cpp: window classes and windows. The device owns each window's
// system-wide handle and what the screen shows (class, text, styles,
// rectangles, parent and owner, Z order, visibility); this process keeps what
// runs: the window procedure, the class, extra bytes and control state.
#include <algorithm>
#include <climits>
#include <cstring>
#include "common/casefold.h"
#include "common/utf.h"
#include "dialogs.h"

namespace rt {
namespace {

std::map<std::u16string, std::unique_ptr<WindowClass>> gClasses;  // by name, ASCII upper-cased
std::map<uint32_t, std::unique_ptr<LocalWindow>> gWindows;
std::vector<uint32_t> gCreationOrder;

bool windowInfo(HWND h, proto::WindowInfoRep& info) {
    auto rep = h ? call<proto::Op::WindowInfo>({wire(h)}) : std::nullopt;
    if (!rep) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    info = std::move(*rep);
    if (info.error) {
        setError(info.error);
        return false;
    }
    return true;
}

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

WindowClass* findClass(const std::u16string& name) {
    auto it = gClasses.find(ce::asciiUppered(name));
    return it == gClasses.end() ? nullptr : it->second.get();
}

void registerSystemClass(const char16_t* name, WNDPROC proc, UINT style, int wndExtra) {
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->wc.lpfnWndProc = proc;
    c->wc.style = style;
    c->wc.cbWndExtra = wndExtra;
    c->system = true;
    gClasses[ce::asciiUppered(c->name)] = std::move(c);
}

void setControlState(HWND h, proto::ControlState state) {
    proto::SetStateReq req;
    req.hwnd = wire(h);
    req.state = std::move(state);
    notify<proto::Op::SetState>(req);
}

std::u16string fromW(LPCWSTR s) {
    if (!s) return {};
    return std::u16string(s, ce::u16len(s, proto::kMaxString));
}

size_t copyText(const std::u16string& s, LPWSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    size_t n = std::min(s.size(), size_t(max - 1));
    std::memcpy(buf, s.data(), n * 2);
    buf[n] = 0;
    return n;
}

RECT clientRect(HWND h) {
    RECT rc{};
    GetClientRect(h, &rc);
    return rc;
}

int charWidth(char16_t c) {
    bool half = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
    return half ? ce::metrics::kHalfWidthChar : ce::metrics::kFullWidthChar;
}

int textWidth(const std::u16string& s, bool skipMnemonic) {
    int w = 0;
    for (char16_t c : s)
        if (!skipMnemonic || c != u'&') w += charWidth(c);
    return w;
}

}  // namespace rt

using namespace rt;

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name = fromW(wc->lpszClassName);
    if (name.empty() || name.size() > 255) {
        setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto key = ce::asciiUppered(name);
    auto it = gClasses.find(key);
    if (it != gClasses.end() && !it->second->system) {
        setError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->wc = *wc;
    c->name = name;
    c->wc.lpszClassName = c->name.c_str();
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        c->menuName = fromW(wc->lpszMenuName);
        c->wc.lpszMenuName = c->menuName.c_str();
    }
    static ATOM nextAtom = 0xC000;
    gClasses[key] = std::move(c);
    return nextAtom++;
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    if (!lpClassName || IS_INTRESOURCE(lpClassName)) return FALSE;
    auto it = gClasses.find(ce::asciiUppered(fromW(lpClassName)));
    if (it == gClasses.end() || it->second->system) {
        setError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (auto& [id, w] : gWindows)
        if (w->cls == it->second.get()) return FALSE;  // still in use
    gClasses.erase(it);
    return TRUE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW out) {
    if (!lpClassName || IS_INTRESOURCE(lpClassName) || !out) return FALSE;
    WindowClass* c = findClass(fromW(lpClassName));
    if (!c) {
        setError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = c->wc;
    return TRUE;
}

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

BOOL WINAPI UpdateWindow(HWND hWnd) { return IsWindow(hWnd); }

BOOL WINAPI IsWindow(HWND hWnd) {
    if (localWindow(hWnd)) return TRUE;
    proto::WindowInfoRep info;
    return windowInfo(hWnd, info);
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    proto::WindowInfoRep info;
    return windowInfo(hWnd, info) && info.visible;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    proto::WindowInfoRep info;
    return windowInfo(hWnd, info) && !(info.style & WS_DISABLED);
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

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    proto::FindWindowReq req;
    if (lpClassName && !IS_INTRESOURCE(lpClassName)) {
        req.hasClass = true;
        req.className = fromW(lpClassName);
    }
    if (lpWindowName) {
        req.hasTitle = true;
        req.title = fromW(lpWindowName);
    }
    auto st = call<proto::Op::FindWindow>(req);
    return st ? hwndOf(static_cast<uint32_t>(st->value)) : nullptr;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    auto list = call<proto::Op::EnumWindows>({});
    if (!list) return FALSE;
    for (uint32_t h : list->hwnds)
        if (!lpEnumFunc(hwndOf(h), lParam)) return FALSE;
    return TRUE;
}

HWND WINAPI GetParent(HWND hWnd) {
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) return nullptr;
    // A child's parent, or a top-level window's owner, as Win32 answers.
    return hwndOf((info.style & WS_CHILD) ? info.parent : info.owner);
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) return nullptr;
    if (uCmd == GW_OWNER) return hwndOf(info.owner);
    if (uCmd == GW_CHILD) {
        auto kids = localChildren(hWnd);
        return kids.empty() ? nullptr : kids.front();
    }
    return nullptr;
}

HWND WINAPI GetDesktopWindow(void) { return FindWindowW(u"DesktopExplorerWindow", nullptr); }

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    std::u16string text;
    if (localWindow(hWnd)) {
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                             reinterpret_cast<LPARAM>(lpString)));
    }
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) {
        lpString[0] = 0;
        return 0;
    }
    size_t n = std::min(info.title.size(), size_t(nMaxCount - 1));
    std::memcpy(lpString, info.title.data(), n * 2);
    lpString[n] = 0;
    return static_cast<int>(n);
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    if (localWindow(hWnd)) return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    proto::WindowInfoRep info;
    return windowInfo(hWnd, info) ? static_cast<int>(info.title.size()) : 0;
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (localWindow(hWnd)) return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
    proto::SetTextReq req{wire(hWnd), fromW(lpString)};
    auto st = call<proto::Op::SetWindowText>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    if (!lpClassName || nMaxCount <= 0) return 0;
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) {
        lpClassName[0] = 0;
        return 0;
    }
    size_t n = std::min(info.className.size(), size_t(nMaxCount - 1));
    std::memcpy(lpClassName, info.className.data(), n * 2);
    lpClassName[n] = 0;
    return static_cast<int>(n);
}

static void toRect(const proto::Rect& r, LPRECT out) {
    out->left = r.left;
    out->top = r.top;
    out->right = r.right;
    out->bottom = r.bottom;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    proto::WindowInfoRep info;
    if (!lpRect || !windowInfo(hWnd, info)) return FALSE;
    toRect(info.rect, lpRect);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    proto::WindowInfoRep info;
    if (!lpRect || !windowInfo(hWnd, info)) return FALSE;
    lpRect->left = 0;
    lpRect->top = 0;
    lpRect->right = info.client.right - info.client.left;
    lpRect->bottom = info.client.bottom - info.client.top;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT p) {
    proto::WindowInfoRep info;
    if (!p || !windowInfo(hWnd, info)) return FALSE;
    p->x += info.client.left;
    p->y += info.client.top;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT p) {
    proto::WindowInfoRep info;
    if (!p || !windowInfo(hWnd, info)) return FALSE;
    p->x -= info.client.left;
    p->y -= info.client.top;
    return TRUE;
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

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    proto::HwndReq req{wire(hWnd)};
    auto st = call<proto::Op::SetForeground>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WINAPI GetForegroundWindow(void) {
    auto st = call<proto::Op::GetForeground>({});
    return st ? hwndOf(static_cast<uint32_t>(st->value)) : nullptr;
}

HWND WINAPI GetActiveWindow(void) {
    HWND f = GetForegroundWindow();
    return localWindow(f) ? f : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    HWND prev = GetActiveWindow();
    SetForegroundWindow(hWnd);
    return prev;
}

HWND WINAPI SetFocus(HWND hWnd) {
    proto::HwndReq req{wire(hWnd)};
    if (hWnd && !localWindow(hWnd)) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto st = call<proto::Op::SetFocus>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND prev = hwndOf(static_cast<uint32_t>(st->value));
    if (prev != hWnd) {
        if (localWindow(prev)) SendMessageW(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        if (hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
    }
    return prev;
}

HWND WINAPI SetCapture(HWND hWnd) {
    auto st = call<proto::Op::SetCapture>({wire(hWnd)});
    if (!st || st->error) return nullptr;
    return hwndOf(static_cast<uint32_t>(st->value));
}

BOOL WINAPI ReleaseCapture(void) {
    auto st = call<proto::Op::ReleaseCapture>({});
    return st && !st->error;
}

HWND WINAPI GetFocus(void) {
    auto st = call<proto::Op::GetFocus>({});
    if (!st) return nullptr;
    HWND f = hwndOf(static_cast<uint32_t>(st->value));
    return localWindow(f) ? f : nullptr;
}

static LONG_PTR windowLong(HWND hWnd, int nIndex, bool set, LONG_PTR value) {
    LocalWindow* w = localWindow(hWnd);
    if (!w) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (nIndex) {
        case GWL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            if (set) w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_USERDATA:
            old = w->userData;
            if (set) w->userData = value;
            return old;
        case GWL_ID:
            old = w->id;
            if (set) w->id = static_cast<int32_t>(value);
            return old;
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            bool ex = nIndex == GWL_EXSTYLE;
            old = ex ? static_cast<LONG>(w->exStyle) : static_cast<LONG>(w->style);
            if (set) {
                (ex ? w->exStyle : w->style) = static_cast<uint32_t>(value);
                call<proto::Op::SetStyle>({wire(hWnd), w->style, w->exStyle});
            }
            return old;
        }
        default:
            break;
    }
    if (dialogLong(w, nIndex, set, value, old)) return old;
    if (nIndex >= 0 && size_t(nIndex) + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        if (set) {
            LONG nv = static_cast<LONG>(value);
            std::memcpy(w->extra.data() + nIndex, &nv, sizeof nv);
        }
        return v;
    }
    setError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(windowLong(hWnd, nIndex, false, 0)); }
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG v) { return static_cast<LONG>(windowLong(hWnd, nIndex, true, v)); }
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return windowLong(hWnd, nIndex, false, 0); }
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) { return windowLong(hWnd, nIndex, true, v); }

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) return 0;
    if (lpdwProcessId) *lpdwProcessId = info.pid;
    return info.pid;  // one thread per process: the thread id is the process id
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    LocalWindow* w = localWindow(hWnd);
    switch (Msg) {
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETTEXT: {
            if (!w) return FALSE;
            std::u16string text = fromW(reinterpret_cast<LPCWSTR>(lParam));
            auto st = call<proto::Op::SetWindowText>({wire(hWnd), text});
            if (!st || st->error) return FALSE;
            w->text = text;
            return TRUE;
        }
        case WM_GETTEXT: {
            if (!w) return 0;
            int max = static_cast<int>(std::min<WPARAM>(wParam, INT_MAX));
            return static_cast<LRESULT>(copyText(w->text, reinterpret_cast<LPWSTR>(lParam), max));
        }
        case WM_GETTEXTLENGTH:
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) PostMessageW(hWnd, WM_CLOSE, 0, 0);
            return 0;
        default:
            return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) { return IsWindow(hWnd); }

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    // The screen is drawn from the windows' descriptions; painting draws nothing.
    if (ps) {
        *ps = PAINTSTRUCT{};
        GetClientRect(hWnd, &ps->rcPaint);
    }
    return reinterpret_cast<HDC>(hWnd);
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

int WINAPI GetSystemMetrics(int nIndex) {
    const auto& d = deviceInfo();
    switch (nIndex) {
        case SM_CXSCREEN: return static_cast<int>(d.screenWidth);
        case SM_CYSCREEN: return static_cast<int>(d.screenHeight);
        case SM_CYCAPTION: return ce::metrics::kCaptionHeight;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 1;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return ce::metrics::kScrollBarWidth;
        case SM_CYMENU: return ce::metrics::kMenuBarHeight;
        default: return 0;
    }
}

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
    if (uiAction == SPI_GETWORKAREA && pvParam) {
        toRect(deviceInfo().workArea, static_cast<LPRECT>(pvParam));
        return TRUE;
    }
    return FALSE;
}

HGDIOBJ WINAPI GetStockObject(int fnObject) {
    // Stock objects are small constant handles; the screen draws windows white.
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x100 + fnObject));
}

BOOL WINAPI DeleteObject(HGDIOBJ) { return TRUE; }

}  // extern "C"
