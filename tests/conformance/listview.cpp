// listview.cpp: a report list view's answers and the notifications its
// parent gets as items are inserted, selected (single selection), deleted
// and sorted.
#include "probe.h"

static void Insert(HWND list, int at, const WCHAR* text) {
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = (LPWSTR)text;
    Put("LVM_INSERTITEMW \"%S\" at %d returned %d", text, at,
        (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item));
}

static void Select(HWND list, int index, BOOL selected) {
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    Put("LVM_SETITEMSTATE %d %d returned %d", index, selected,
        (int)SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item));
}

static void Dump(HWND list) {
    int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
        WCHAR text[32] = {0};
        LVITEMW item;
        ZeroMemory(&item, sizeof(item));
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 32;
        SendMessageW(list, LVM_GETITEMTEXTW, i, (LPARAM)&item);
        Put("  %d \"%S\" selected=%d", i, text, (int)SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) != 0);
    }
    Put("  first selected %d", (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
}

static LRESULT CALLBACK Parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const NMLISTVIEW* info = (const NMLISTVIEW*)lParam;
        switch (info->hdr.code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED:
            // The selection's changes; the focus moves differently between
            // list views and is left out.
            if ((info->uOldState ^ info->uNewState) & LVIS_SELECTED)
                Put("parent: %s item %d state %x->%x", NotifyName(info->hdr.code), info->iItem,
                    info->uOldState & LVIS_SELECTED, info->uNewState & LVIS_SELECTED);
            return 0;
        case LVN_DELETEITEM:
        case LVN_DELETEALLITEMS:
        case LVN_INSERTITEM: Put("parent: %s item %d", NotifyName(info->hdr.code), info->iItem); return 0;
        default: return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\listview.txt"));
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Parent;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("ListParent");
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, TEXT("ListParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL,
                                  NULL, instance, NULL);
    HWND list = CreateReportList(parent, 10, LVS_SINGLESEL, instance);

    Put("-- insert");
    Insert(list, 0, TEXT("one"));
    Insert(list, 1, TEXT("two"));
    Insert(list, 1, TEXT("three"));
    Insert(list, 10, TEXT("four"));
    Dump(list);
    Put("-- select 1, then 2 (single selection)");
    Select(list, 1, TRUE);
    Select(list, 2, TRUE);
    Dump(list);
    Put("-- select a missing item");
    Select(list, 9, TRUE);
    Put("-- select all (-1)");
    Select(list, -1, TRUE);
    Dump(list);
    Put("-- delete item 0");
    Put("LVM_DELETEITEM returned %d", (int)SendMessageW(list, LVM_DELETEITEM, 0, 0));
    Put("LVM_DELETEITEM 9 returned %d", (int)SendMessageW(list, LVM_DELETEITEM, 9, 0));
    Dump(list);
    Put("-- delete all");
    Put("LVM_DELETEALLITEMS returned %d", (int)SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    Dump(list);
    DestroyWindow(list);

    Put("-- a sorted list");
    HWND sorted = CreateReportList(parent, 11, LVS_SORTASCENDING, instance);
    Insert(sorted, 0, TEXT("b"));
    Insert(sorted, 0, TEXT("C"));
    Insert(sorted, 0, TEXT("a"));
    Insert(sorted, 0, TEXT("B"));
    Dump(sorted);
    DestroyWindow(parent);
    Pump();
    CloseTranscript();
    return 0;
}
