// queries.cpp: what a program asks about windows, its own or another
// process's: whether one exists, is visible or enabled, which one has a
// class or title, their order, parent and owner, text, class name and
// rectangles. The device answers for every window; a window of this process
// answers its text itself (WM_GETTEXT), as its procedure may.
#include <algorithm>
#include <unordered_map>
#include "runtime.h"

namespace rt {

namespace {

// What EnumWindows's reply said about each window, good while the program
// has not talked to the device since: the window queries a program makes
// from its enumeration callback are answered from it.
struct {
    uint64_t at = ~uint64_t(0);
    std::unordered_map<uint32_t, proto::WindowInfoRep> infos;
} gEnumerated;

}  // namespace

bool windowInfo(HWND h, proto::WindowInfoRep& info) {
    // The answers of the last enumeration are the interface thread's.
    if (onInterfaceThread() && gEnumerated.at == framesSoFar()) {
        auto it = gEnumerated.infos.find(wire(h));
        if (it != gEnumerated.infos.end()) {
            info = it->second;
            return true;
        }
    }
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

RECT clientRect(HWND h) {
    RECT rc{};
    GetClientRect(h, &rc);
    return rc;
}

}  // namespace rt

using namespace rt;

extern "C" {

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
    gEnumerated.infos.clear();
    for (size_t i = 0; i < list->infos.size() && i < list->hwnds.size(); ++i)
        gEnumerated.infos.emplace(list->hwnds[i], std::move(list->infos[i]));
    gEnumerated.at = framesSoFar();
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

// The device keeps the Z order of every window: siblings (GW_HWNDFIRST,
// LAST, NEXT, PREV) are top-level windows of every program, or the children
// of one parent, topmost first.
HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    if (uCmd > GW_CHILD) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto st = call<proto::Op::GetWindow>({wire(hWnd), uCmd});
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return hwndOf(static_cast<uint32_t>(st->value));
}

HWND WINAPI GetDesktopWindow(void) { return FindWindowW(u"DesktopExplorerWindow", nullptr); }

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    std::u16string text;
    if (localWindow(hWnd)) {
        return static_cast<int>(
            SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
    }
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) {
        lpString[0] = 0;
        return 0;
    }
    return static_cast<int>(copyText(info.title, lpString, nMaxCount));
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    if (localWindow(hWnd)) return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    proto::WindowInfoRep info;
    return windowInfo(hWnd, info) ? static_cast<int>(info.title.size()) : 0;
}

// Another program's window is sent WM_SETTEXT, as this program's are, so
// that its own procedure keeps the text; the device's own windows have
// their text set by the device.
BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    // The window's own answer, as Win32 gives it (a drop-down list's CB_ERR).
    if (localWindow(hWnd))
        return static_cast<BOOL>(SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)));
    proto::WindowInfoRep info;
    if (windowInfo(hWnd, info) && info.pid != proto::kShellPid)
        return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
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
    return static_cast<int>(copyText(info.className, lpClassName, nMaxCount));
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    proto::WindowInfoRep info;
    if (!lpRect || !windowInfo(hWnd, info)) return FALSE;
    *lpRect = toRECT(info.rect);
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

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    proto::WindowInfoRep info;
    if (!windowInfo(hWnd, info)) return 0;
    if (lpdwProcessId) *lpdwProcessId = info.pid;
    return info.pid;  // one thread per process: the thread id is the process id
}

}  // extern "C"
