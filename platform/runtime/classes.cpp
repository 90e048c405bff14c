// classes.cpp: window classes. Each process keeps its own: the system
// classes (controls, dialogs, menus) that the runtime registers at start and
// the ones the program registers; names compare without ASCII case.
#include "common/casefold.h"
#include "runtime.h"

namespace rt {
namespace {

std::map<std::u16string, std::unique_ptr<WindowClass>> gClasses;  // by name, ASCII upper-cased

}  // namespace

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
    if (classInUse(it->second.get())) {
        setError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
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

}  // extern "C"
