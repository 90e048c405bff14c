// menu.cpp: building a popup menu, the states of its items, and a popup
// menu tracked with keys, which returns the command chosen.
#include "probe.h"

// Builds a popup menu, changes it step by step while writing each call's result to the transcript,
// then tracks it three times with keys posted in advance. The menu belongs to no window, so
// WinMain holds its handle throughout and destroys it at the end. The first two trackings return
// the chosen command directly; the last delivers it as WM_COMMAND, which the owner's window
// procedure writes down. What the edits leave in the menu decides what the keys can choose.
static LRESULT CALLBACK Owner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) Put("owner: WM_COMMAND %u", (unsigned)LOWORD(wParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\menu.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Owner;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("MenuOwner");
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, TEXT("MenuOwner"), TEXT("owner"), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL,
                                 instance, NULL);
    SetForegroundWindow(owner);

    HMENU menu = CreatePopupMenu();
    Put("AppendMenu %d", AppendMenuW(menu, MF_STRING, 11, TEXT("One")));
    AppendMenuW(menu, MF_SEPARATOR, 0, NULL);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, TEXT("Two"));
    AppendMenuW(menu, MF_STRING, 13, TEXT("Three"));
    Put("count %d", GetMenuItemCount(menu));
    // The return value is the item's previous state, so this line reports grayed (1) and the next
    // reports enabled (0).
    Put("EnableMenuItem(12, enabled) returned %x", EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_ENABLED));
    Put("EnableMenuItem(12, grayed) returned %x", EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_GRAYED));
    // An identifier that is not in the menu gives -1, hence the cast to int and %d.
    Put("EnableMenuItem(99) returned %d", (int)EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED));
    Put("CheckMenuItem(13, checked) returned %x", CheckMenuItem(menu, 13, MF_BYCOMMAND | MF_CHECKED));
    Put("CheckMenuItem(13, checked) returned %x", CheckMenuItem(menu, 13, MF_BYCOMMAND | MF_CHECKED));
    Put("InsertMenu at 0 %d", InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 10, TEXT("Zero")));
    Put("count %d", GetMenuItemCount(menu));
    // The result is stored first because the order in which arguments are evaluated is
    // unspecified: inside one Put, the count could be taken before the deletion.
    BOOL deleted = DeleteMenu(menu, 13, MF_BYCOMMAND);
    Put("DeleteMenu(13) %d count %d", deleted, GetMenuItemCount(menu));
    Put("DeleteMenu(99) %d", DeleteMenu(menu, 99, MF_BYCOMMAND));
    // Position 1 is now "One", since "Zero" was inserted before it; "Zero", the separator and the
    // grayed "Two" remain.
    BOOL removed = RemoveMenu(menu, 1, MF_BYPOSITION);
    Put("RemoveMenu(position 1) %d count %d", removed, GetMenuItemCount(menu));

    Put("-- tracked with Escape");
    // The key is posted first because TrackPopupMenuEx runs its own message loop and does not
    // return until the menu closes. With TPM_RETURNCMD, closing without a choice gives 0.
    PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
    Put("TrackPopupMenuEx returned %d",
        (int)TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, owner, NULL));
    Put("-- tracked with Down and Enter");
    // Down highlights the first item, "Zero", and Enter chooses it, so the command returned is 10.
    PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(owner, WM_KEYDOWN, VK_RETURN, 0);
    Put("TrackPopupMenuEx returned %d",
        (int)TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, owner, NULL));
    Put("-- the same, sending the command");
    PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(owner, WM_KEYDOWN, VK_RETURN, 0);
    // Without TPM_RETURNCMD the result only tells success or failure, and the command goes to the
    // owner as a message.
    Put("TrackPopupMenuEx returned %d", (int)TrackPopupMenuEx(menu, TPM_LEFTALIGN, 10, 10, owner, NULL));
    // WM_COMMAND may still be in the queue, so it is dispatched before the owner is destroyed.
    Pump();
    Put("DestroyMenu %d", DestroyMenu(menu));
    DestroyWindow(owner);
    CloseTranscript();
    return 0;
}
