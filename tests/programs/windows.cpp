// windows.cpp: the probe's window commands: finding and enumerating windows,
// their text, visibility, parent and rectangle, and windows made, moved and
// destroyed.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdFindWindow(Line& l) {
    std::u16string cls = wide(l.arg(1)), title = wide(l.arg(2));
    l.r += " " + hex(FindWindowW(optional(cls), optional(title)));
}

BOOL CALLBACK collect(HWND h, LPARAM lp) {
    reinterpret_cast<std::string*>(lp)->append(" " + hex(h));
    return TRUE;
}

// Each window as the queries made from the callback see it:
// " hwnd:visible:parent:title:class".
BOOL CALLBACK describe(HWND h, LPARAM lp) {
    WCHAR title[64], cls[64];
    GetWindowTextW(h, title, 64);
    GetClassNameW(h, cls, 64);
    reinterpret_cast<std::string*>(lp)->append(" " + hex(h) + ":" + std::to_string(IsWindowVisible(h)) + ":" +
                                               hex(GetParent(h)) + ":" + narrow(title) + ":" + narrow(cls));
    return TRUE;
}

// Hides the probe's window from inside the callback and asks again.
BOOL CALLBACK hideAndAsk(HWND h, LPARAM lp) {
    if (h != Main) return TRUE;
    auto r = reinterpret_cast<std::string*>(lp);
    r->append(" " + std::to_string(IsWindowVisible(h)));
    ShowWindow(h, SW_HIDE);
    r->append(" " + std::to_string(IsWindowVisible(h)));
    ShowWindow(h, SW_SHOW);
    return FALSE;
}

// arg 1: "describe" (each window's visibility, parent, title and class) or
// "hide" (the probe's own window hidden from inside the callback).
void cmdEnumWindows(Line& l) {
    WNDENUMPROC how = l.arg(1) == "describe" ? describe : l.arg(1) == "hide" ? hideAndAsk : collect;
    EnumWindows(how, reinterpret_cast<LPARAM>(&l.r));
}

void cmdTitle(Line& l) {
    std::u16string t = wide(l.arg(1));
    l.r += " " + std::to_string(SetWindowTextW(Main, t.c_str()));
}

void cmdGetText(Line& l) {
    WCHAR buf[64];
    int n = GetWindowTextW(window(l.arg(1)), buf, static_cast<int>(num(l.arg(2))));
    WCHAR cls[64];
    GetClassNameW(window(l.arg(1)), cls, 64);
    l.r += " " + std::to_string(n) + " " + narrow(buf) + " " + narrow(cls);
}

void cmdShow(Line& l) { l.r += " " + std::to_string(ShowWindow(Main, static_cast<int>(num(l.arg(1))))); }

void cmdVisible(Line& l) { l.r += " " + std::to_string(IsWindowVisible(window(l.arg(1)))); }

void cmdParent(Line& l) { l.r += " " + hex(GetParent(window(l.arg(1)))); }

void cmdRect(Line& l) {
    RECT w{}, cl{};
    HWND h = window(l.arg(1));
    GetWindowRect(h, &w);
    GetClientRect(h, &cl);
    l.r += " " + std::to_string(w.left) + " " + std::to_string(w.top) + " " + std::to_string(w.right) + " " +
           std::to_string(w.bottom) + " " + std::to_string(cl.right) + " " + std::to_string(cl.bottom);
}

void cmdMove(Line& l) {
    l.r += " " +
           std::to_string(SetWindowPos(Main, nullptr, static_cast<int>(num(l.arg(1))), static_cast<int>(num(l.arg(2))),
                                       static_cast<int>(num(l.arg(3))), static_cast<int>(num(l.arg(4))), SWP_NOZORDER));
}

void cmdMoveTo(Line& l) {
    l.r += " " + std::to_string(SetWindowPos(window(l.arg(1)), nullptr, static_cast<int>(num(l.arg(2))),
                                             static_cast<int>(num(l.arg(3))), 0, 0, SWP_NOSIZE | SWP_NOZORDER));
}

void cmdPopup(Line& l) {
    // A second, owned top-level window titled arg 1.
    std::u16string t = wide(l.arg(1));
    HWND h = CreateWindowExW(0, u"ProbeWindow", t.c_str(), WS_VISIBLE | WS_POPUP, 20, 60, 120, 80, Main, nullptr,
                             Instance, nullptr);
    l.r += " " + hex(h);
}

void cmdChild(Line& l) {
    // A visible child window of the probe's window, titled arg 1, with the id arg 2.
    std::u16string t = wide(l.arg(1));
    HMENU id = reinterpret_cast<HMENU>(static_cast<intptr_t>(num(l.arg(2))));
    HWND h = CreateWindowExW(0, u"ProbeWindow", t.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, Main, id, Instance,
                             nullptr);
    l.r += " " + hex(h);
}

void cmdTopLevels(Line& l) {
    for (int i = 0; i < num(l.arg(1)); ++i) {
        std::u16string t = wide(l.arg(2) + std::to_string(i));
        HWND h = CreateWindowExW(0, u"ProbeWindow", t.c_str(), WS_VISIBLE, 0, 40, 100, 50, nullptr, nullptr, Instance,
                                 nullptr);
        l.r += " " + hex(h);
    }
}

void cmdSetTextOf(Line& l) {
    std::u16string t = wide(l.arg(2));
    l.r += " " + std::to_string(SetWindowTextW(window(l.arg(1)), t.c_str()));
}

void cmdSetLongOf(Line& l) {
    SetLastError(0);
    LONG_PTR old = SetWindowLongPtrW(window(l.arg(1)), static_cast<int>(num(l.arg(2))), num(l.arg(3)));
    l.r += " " + std::to_string(old) + " " + std::to_string(GetLastError());
}

void cmdGetWindow(Line& l) { l.r += " " + hex(GetWindow(window(l.arg(1)), static_cast<UINT>(num(l.arg(2))))); }

void cmdDlgItem(Line& l) {
    HWND h = GetDlgItem(window(l.arg(1)), static_cast<int>(num(l.arg(2))));
    l.r += " " + hex(h) + " " + std::to_string(GetDlgCtrlID(h));
}

void cmdDestroy(Line& l) { l.r += " " + std::to_string(DestroyWindow(window(l.arg(1)))); }

const Command kCommands[] = {
    {"findwindow", cmdFindWindow, "findwindow|CLASS|TITLE: FindWindowW (\"-\" for no class or title)"},
    {"enumwindows", cmdEnumWindows,
     "enumwindows[|describe|hide]: the windows EnumWindows gives; described, or the probe hidden from the callback"},
    {"title", cmdTitle, "title|TEXT: SetWindowTextW of the main window"},
    {"gettext", cmdGetText, "gettext|HWND|SIZE: GetWindowTextW and the class name"},
    {"show", cmdShow, "show|SW: ShowWindow of the main window"},
    {"visible", cmdVisible, "visible|HWND: IsWindowVisible"},
    {"parent", cmdParent, "parent|HWND: GetParent"},
    {"rect", cmdRect, "rect|HWND: the window rectangle, the client width and height"},
    {"move", cmdMove, "move|X|Y|W|H: SetWindowPos of the main window"},
    {"moveto", cmdMoveTo, "moveto|HWND|X|Y: SetWindowPos without a size"},
    {"popup", cmdPopup, "popup|TITLE: a visible top-level window owned by the main window"},
    {"child", cmdChild, "child|TITLE|ID: a visible child window of the main window"},
    {"settextof", cmdSetTextOf, "settextof|HWND|TEXT: SetWindowTextW of any window"},
    {"setlongof", cmdSetLongOf, "setlongof|HWND|INDEX|VALUE: SetWindowLongPtrW of any window; the old value, the error"},
    {"getwindow", cmdGetWindow, "getwindow|HWND|GW: GetWindow"},
    {"dlgitem", cmdDlgItem, "dlgitem|HWND|ID: GetDlgItem and the found window's GetDlgCtrlID"},
    {"toplevels", cmdTopLevels, "toplevels|N|PREFIX: N more visible unowned windows titled PREFIX0, PREFIX1, ..."},
    {"destroy", cmdDestroy, "destroy|HWND: DestroyWindow"},
};

}  // namespace

std::span<const Command> windowsCommands() { return kCommands; }

}  // namespace probe
