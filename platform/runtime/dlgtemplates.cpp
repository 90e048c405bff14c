// dlgtemplates.cpp: dialogs from in-memory templates. The template is
// parsed, the dialog window is created, then its controls; dialog units are
// 1.5 pixels both ways (the 9-point face's 6 x 12 base units). A modal
// dialog runs the thread's nested loop until EndDialog.
#include <algorithm>
#include "common/dlgtemplate.h"
#include "runtime.h"

namespace rt {

INT_PTR runModalLoop(HWND dlg, HWND owner);

namespace {

constexpr size_t kUnknownTemplateBound = 64 * 1024;
constexpr int kCaption = 20;

int dluToPixels(int v) { return v * 3 / 2; }

// Creates the dialog and its controls and sends WM_INITDIALOG. Null when the
// template is unreadable or a control cannot be made (unless DS_NOFAILCREATE).
HWND createFromTemplate(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM init,
                        bool* visible = nullptr) {
    if (!tmpl) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A template from the resources has a known size; one the program built
    // in memory is read as Win32 reads it, up to its end.
    size_t bound = resourceSizeOf(tmpl);
    if (!bound) bound = kUnknownTemplateBound;
    ce::DialogTemplate t;
    if (!ce::parseDialogTemplate(reinterpret_cast<const uint8_t*>(tmpl), bound, t)) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (visible) *visible = (t.style & WS_VISIBLE) != 0;
    uint32_t style = t.style & ~(WS_VISIBLE | WS_CHILD);
    uint32_t exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    bool framed = (style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
    int width = dluToPixels(t.cx) + (framed ? 2 : 0);
    int height = dluToPixels(t.cy) + (framed ? 2 : 0) + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0);
    int x = dluToPixels(t.x), y = dluToPixels(t.y);
    if (t.style & DS_CENTER) {
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
        y = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);
    } else if (owner && !(t.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    std::u16string cls = u"Dialog";
    if (!t.windowClass.isInt) cls = t.windowClass.name;
    HWND dlg = CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style, x, y, width, height, owner, nullptr, inst,
                               nullptr);
    if (!dlg) return nullptr;
    LocalWindow* w = localWindow(dlg);
    w->dlgProc = proc;

    HWND firstTab = nullptr;
    for (const ce::DialogItem& item : t.items) {
        std::u16string text;
        if (item.title.isInt) {
            if (item.title.id) {
                std::string digits = std::to_string(item.title.id);
                text = u"#" + std::u16string(digits.begin(), digits.end());
            }
        } else {
            text = item.title.name;
        }
        HWND c = CreateWindowExW(item.exStyle, item.className.c_str(), text.c_str(), item.style | WS_CHILD,
                                 dluToPixels(item.x), dluToPixels(item.y), dluToPixels(item.cx), dluToPixels(item.cy),
                                 dlg, reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), inst, nullptr);
        if (!c && !(t.style & DS_NOFAILCREATE)) {
            DWORD e = GetLastError();
            DestroyWindow(dlg);
            setError(e ? e : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (c && !firstTab && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED)) firstTab = c;
    }
    LRESULT focusDefault = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), init);
    w = localWindow(dlg);
    if (!w) return nullptr;
    if (w->dialogEnded) return dlg;  // ended during WM_INITDIALOG: never shown
    if (focusDefault && firstTab) SetFocus(firstTab);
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
    LocalWindow* w = localWindow(dlg);
    if (!w->dialogEnded) {
        ShowWindow(dlg, SW_SHOW);
        SetForegroundWindow(dlg);
    }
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
    LocalWindow* w = localWindow(dlg);
    // A modeless dialog shows itself when its template asks to be visible.
    if (!w->dialogEnded && visible) ShowWindow(dlg, SW_SHOW);
    return dlg;
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    HRSRC res = FindResourceW(hInstance, name, RT_DIALOG);
    if (!res) return nullptr;
    return CreateDialogIndirectParamW(hInstance, static_cast<LPCDLGTEMPLATEW>(LoadResource(hInstance, res)), owner,
                                      proc, init);
}

}  // extern "C"
