// treeview.cpp: a tree view's answers and the notifications its parent
// gets as items are inserted (sorted), expanded, selected and deleted.
#include "probe.h"

// Handles and their transcript names, paired by index in the order of insertion. Nothing is
// removed when an item is deleted, so ItemName can still name an item while its delete
// notification is handled.
static HTREEITEM gItems[16];
static const char* gItemNames[16];
static int gItemCount;

// Handles differ from run to run, so the transcript shows fixed names instead: "null" for no item,
// "other" for a handle that Insert did not record.
static const char* ItemName(HTREEITEM item) {
    if (item == NULL) return "null";
    for (int i = 0; i < gItemCount; i++)
        if (gItems[i] == item) return gItemNames[i];
    return "other";
}

// The label text and the transcript name are separate, because the text goes to the control as
// wide characters and the name to Put as plain ones. Once 16 items are recorded, further ones are
// still inserted but print as "other".
static HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const WCHAR* text, const char* name) {
    TVINSERTSTRUCTW insert;
    ZeroMemory(&insert, sizeof(insert));
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // Only the fields named in the mask are read, so the text alone is given. The cast is needed
    // because the same structure also serves for reading text back.
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = (LPWSTR)text;
    HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
    if (gItemCount < 16) {
        gItems[gItemCount] = item;
        gItemNames[gItemCount++] = name;
    }
    return item;
}

static void Children(HWND tree, HTREEITEM parent) {
    char line[200];
    int at = 0;
    HTREEITEM c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)parent);
    // The limit is tested once for each child, so a name begun at 149 is still written whole; the
    // 200 bytes leave room for 49 characters, the space and the terminator.
    for (; c != NULL && at < 150; c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)c)) {
        for (const char* n = ItemName(c); *n; n++) line[at++] = *n;
        line[at++] = ' ';
    }
    line[at] = 0;
    Put("children of %s: %s", ItemName(parent), line);
}

// The header comes first in every notification structure, so its code is read before any tree view
// field. Answering 0 to the expanding and changing notifications lets the action go on; a nonzero
// answer would stop it.
static LRESULT CALLBACK Parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const NMTREEVIEWW* info = (const NMTREEVIEWW*)lParam;
        switch (info->hdr.code) {
        case TVN_ITEMEXPANDINGW:
        case TVN_ITEMEXPANDEDW:
            Put("parent: %s %s action %u", NotifyName(info->hdr.code), ItemName(info->itemNew.hItem), info->action);
            return 0;
        case TVN_SELCHANGINGW:
        case TVN_SELCHANGEDW:
            Put("parent: %s %s -> %s", NotifyName(info->hdr.code), ItemName(info->itemOld.hItem),
                ItemName(info->itemNew.hItem));
            return 0;
        // For a deletion the item is in itemOld, not in itemNew.
        case TVN_DELETEITEMW: Put("parent: %s %s", NotifyName(info->hdr.code), ItemName(info->itemOld.hItem)); return 0;
        default: return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\treeview.txt"));
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Parent;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("TreeParent");
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, TEXT("TreeParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL,
                                  NULL, instance, NULL);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, TEXT(""), WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0,
                                0, 200, 200, parent, (HMENU)10, instance, NULL);

    Put("-- insert, the children sorted");
    HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, TEXT("Root"), "root");
    Insert(tree, root, TVI_SORT, TEXT("b"), "b");
    Insert(tree, root, TVI_SORT, TEXT("a"), "a");
    Insert(tree, root, TVI_SORT, TEXT("C"), "C");
    // "B" and "b" differ only in case, so their places show how the sort treats case. "z" is added
    // with TVI_LAST and takes no part in sorting.
    HTREEITEM bigB = Insert(tree, root, TVI_SORT, TEXT("B"), "B");
    HTREEITEM leaf = Insert(tree, root, TVI_LAST, TEXT("z"), "z");
    Children(tree, root);
    Put("TVM_GETCOUNT %d", (int)SendMessageW(tree, TVM_GETCOUNT, 0, 0));

    Put("-- expand the root");
    Put("TVM_EXPAND returned %d", (int)SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)root));
    Put("-- expand it again");
    Put("TVM_EXPAND returned %d", (int)SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)root));
    Put("-- expand a leaf");
    Put("TVM_EXPAND returned %d", (int)SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)leaf));
    Put("-- collapse the root");
    Put("TVM_EXPAND returned %d", (int)SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, (LPARAM)root));

    Put("-- select B, then z");
    Put("TVM_SELECTITEM returned %d", (int)SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)bigB));
    Put("TVM_SELECTITEM returned %d", (int)SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)leaf));
    Put("selected %s", ItemName((HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));

    Put("-- delete B");
    // The selection has already moved to z, so this deletion does not touch the selected item.
    Put("TVM_DELETEITEM returned %d", (int)SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)bigB));
    Children(tree, root);
    Put("-- delete the root");
    // Deleting the root takes its remaining children along, the selected z among them.
    Put("TVM_DELETEITEM returned %d", (int)SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)root));
    Put("TVM_GETCOUNT %d", (int)SendMessageW(tree, TVM_GETCOUNT, 0, 0));
    DestroyWindow(parent);
    Pump();
    CloseTranscript();
    return 0;
}
