// dialogs.h: the dialog manager's pieces shared by the dialogs the runtime
// makes: from templates, message boxes and the open-file dialog.
#pragma once
#include <type_traits>
#include "runtime.h"

namespace rt {

// The dialog information of a window the dialog manager made; null for any
// other window.
DialogInfo* dialogInfo(HWND dlg);
// Makes the window a dialog run by `proc`, with `user` as its DWL_USER.
DialogInfo& attachDialog(LocalWindow* w, DLGPROC proc, LONG_PTR user = 0);
// One window long (GWL_* or DWL_*) kept in `field`: its old value, and when
// `set` the new one stored in its place.
template <class T>
LONG_PTR exchangeLong(T& field, bool set, LONG_PTR value) {
    if constexpr (std::is_pointer_v<T>) {
        LONG_PTR old = reinterpret_cast<LONG_PTR>(field);
        if (set) field = reinterpret_cast<T>(value);
        return old;
    } else {
        LONG_PTR old = static_cast<LONG_PTR>(field);
        if (set) field = static_cast<T>(value);
        return old;
    }
}
// The DWL_* window longs of a dialog: false when the window is no dialog or
// the index is none of them.
bool dialogLong(LocalWindow* w, int index, bool set, LONG_PTR value, LONG_PTR& old);

// The window size for a dialog client area: the frame's pixel on each side
// when it is framed, and the caption bar when it has one.
SIZE dialogWindowSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle);

// A modal frame dialog window ("Dialog" class, caption, modal frame) owned by
// `owner` and run by `proc`; the caller adds its controls. Null on failure.
HWND createModalFrame(HWND owner, const std::u16string& title, RECT where, DLGPROC proc, LONG_PTR user);
// Sends WM_INITDIALOG, shows the dialog in front with `focus` focused (when
// given) and runs the modal loop; the result EndDialog gave.
INT_PTR showModal(HWND dlg, HWND owner, HWND focus = nullptr);
// The thread's nested loop until the dialog ends; destroys the dialog and
// gives its result (IDCANCEL when it went without ending).
INT_PTR runModalLoop(HWND dlg, HWND owner);

// Whether ctl (null: none) is a control of dlg, a window; the last error set
// when dlg is none.
bool dialogControlsOf(HWND dlg, HWND ctl);
// GetNextDlgTabItem (tabStops) and GetNextDlgGroupItem.
HWND nextControl(HWND dlg, HWND ctl, bool previous, bool tabStops);
// The dialog manager gives a control the focus: EM_SETSEL selects an edit's
// whole text first (DLGC_HASSETSEL).
void focusDialogControl(HWND ctl);
void nextDialogControl(HWND dlg, WPARAM wp, LPARAM lp);
// A key the dialog takes from its controls (IsDialogMessage).
bool dialogKey(HWND dlg, const MSG* m);

}  // namespace rt
