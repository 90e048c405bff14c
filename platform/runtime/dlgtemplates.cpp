// dlgtemplates.cpp: dialogs from in-memory templates, made in three steps:
// the template is parsed, the dialog window is created, then its controls;
// then WM_INITDIALOG. A modal dialog runs the thread's nested loop until
// EndDialog.
#include <algorithm>
#include "common/dlgtemplate.h"
#include "dialogs.h"

namespace rt {
namespace {

using ce::metrics::dialogUnitsToPixelsX;
using ce::metrics::dialogUnitsToPixelsY;

constexpr size_t kUnknownTemplateBound = 64 * 1024;

// A template from the resources has a known size; one the program built in
// memory is read as Win32 reads it, up to its end.
bool parseTemplate(LPCDLGTEMPLATEW tmpl, ce::DialogTemplate& t) {
    if (!tmpl) return false;
    size_t bound = resourceSizeOf(tmpl);
    if (!bound) bound = kUnknownTemplateBound;
    return ce::parseDialogTemplate(reinterpret_cast<const uint8_t*>(tmpl), bound, t);
}

// The dialog window itself, hidden, sized from the template's dialog units
// plus its frame and caption, and placed in the work area's centre
// (DS_CENTER) or relative to its owner's client area.
HWND createDialogWindow(HINSTANCE inst, const ce::DialogTemplate& t, HWND owner, DLGPROC proc) {
    uint32_t style = t.style & ~(WS_VISIBLE | WS_CHILD);
    uint32_t exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    SIZE size = dialogWindowSize(dialogUnitsToPixelsX(t.cx), dialogUnitsToPixelsY(t.cy), style, exStyle);
    int x = dialogUnitsToPixelsX(t.x), y = dialogUnitsToPixelsY(t.y);
    if (t.style & DS_CENTER) {
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + std::max(0, static_cast<int>(work.right - work.left - size.cx) / 2);
        y = work.top + std::max(0, static_cast<int>(work.bottom - work.top - size.cy) / 2);
    } else if (owner && !(t.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    std::u16string cls = u"Dialog";
    if (!t.windowClass.isInt) cls = t.windowClass.name;
    HWND dlg = CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style, x, y, size.cx, size.cy, owner, nullptr,
                               inst, nullptr);
    if (dlg) attachDialog(localWindow(dlg), proc);
    return dlg;
}

// A control's window text from its template title: a resource ordinal
// becomes "#n" (an icon static loads it), a string stays as it is.
std::u16string itemText(const ce::DialogItem& item) {
    if (!item.title.isInt) return item.title.name;
    if (!item.title.id) return {};
    std::string digits = std::to_string(item.title.id);
    return u"#" + std::u16string(digits.begin(), digits.end());
}

// The controls, in template order. False when one cannot be made and the
// template does not say DS_NOFAILCREATE; `firstTab` gets the first enabled
// tab stop.
bool createControls(HINSTANCE inst, const ce::DialogTemplate& t, HWND dlg, HWND& firstTab, HFONT font) {
    firstTab = nullptr;
    for (const ce::DialogItem& item : t.items) {
        HWND c = CreateWindowExW(item.exStyle, item.className.c_str(), itemText(item).c_str(), item.style | WS_CHILD,
                                 dialogUnitsToPixelsX(item.x), dialogUnitsToPixelsY(item.y),
                                 dialogUnitsToPixelsX(item.cx), dialogUnitsToPixelsY(item.cy), dlg,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), inst, nullptr);
        if (!c && !(t.style & DS_NOFAILCREATE)) return false;
        if (c && font) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (c && !firstTab && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED)) firstTab = c;
    }
    return true;
}

// Parses, creates the dialog, creates its controls and sends WM_INITDIALOG.
// Null when the template is unreadable or a control cannot be made.
HWND createFromTemplate(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM init,
                        bool* visible = nullptr) {
    ce::DialogTemplate t;
    if (!parseTemplate(tmpl, t)) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (visible) *visible = (t.style & WS_VISIBLE) != 0;
    HWND dlg = createDialogWindow(inst, t, owner, proc);
    if (!dlg) return nullptr;
    // DS_SETFONT: the dialog hears of its font before its controls are made,
    // and each control as it is made. The device draws every dialog in its
    // one face, which the stock font handle stands for.
    HFONT font = (t.style & DS_SETFONT) ? static_cast<HFONT>(GetStockObject(SYSTEM_FONT)) : nullptr;
    if (font) SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!localWindow(dlg)) return nullptr;
    HWND firstTab = nullptr;
    if (!createControls(inst, t, dlg, firstTab, font)) {
        DWORD e = GetLastError();
        DestroyWindow(dlg);
        setError(e ? e : ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    LRESULT focusDefault = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), init);
    DialogInfo* d = dialogInfo(dlg);
    if (!d) return nullptr;
    if (d->ended) return dlg;  // ended during WM_INITDIALOG: never shown
    if (focusDefault && firstTab) focusDialogControl(firstTab);
    return dlg;
}

}  // namespace
}  // namespace rt

using namespace rt;

extern "C" {

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                       LPARAM init) {
    if (owner && !IsWindow(owner)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    HWND dlg = createFromTemplate(hInstance, tmpl, owner, proc, init);
    if (!dlg) return -1;
    // The modal loop shows the dialog once its queue is empty.
    return runModalLoop(dlg, owner);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    HRSRC res = FindResourceW(hInstance, name, RT_DIALOG);
    if (!res) return -1;
    return DialogBoxIndirectParamW(hInstance, static_cast<LPCDLGTEMPLATEW>(LoadResource(hInstance, res)), owner, proc,
                                   init);
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                       LPARAM init) {
    bool visible = false;
    HWND dlg = createFromTemplate(hInstance, tmpl, owner, proc, init, &visible);
    if (!dlg) return nullptr;
    // A modeless dialog shows itself when its template asks to be visible.
    if (!dialogInfo(dlg)->ended && visible) ShowWindow(dlg, SW_SHOW);
    return dlg;
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    HRSRC res = FindResourceW(hInstance, name, RT_DIALOG);
    if (!res) return nullptr;
    return CreateDialogIndirectParamW(hInstance, static_cast<LPCDLGTEMPLATEW>(LoadResource(hInstance, res)), owner,
                                      proc, init);
}

}  // extern "C"
