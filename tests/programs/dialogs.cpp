// dialogs.cpp: the probe's dialog commands: its own dialogs (a test dialog, a
// tree-and-list dialog, a dialog of list and combo boxes), the library's relay template as a modeless dialog,
// message boxes and the file dialog.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include "Quillet.h"
#include "probe.h"

namespace probe {
namespace {

// The test dialog's procedure: logs what it gets; the button 300 ends it
// with 300, OK and Cancel with their ids; an initial parameter of 1 ends it
// at once with 42.
INT_PTR CALLBACK ProbeDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        logLine("DLG init " + std::to_string(lParam));
        if (lParam == 1) EndDialog(dlg, 42);
        // 2: a Pocket PC dialog; 3: one centred afterwards, as the choosers do.
        if (lParam == 2 || lParam == 3) PocketDialog(dlg);
        if (lParam == 3) SetCenterWindow(dlg);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    WCHAR text[64];
    GetDlgItemTextW(dlg, 201, text, 64);
    logLine("DLG command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)) + " text " +
            narrow(text));
    int id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL || id == 300) {
        EndDialog(dlg, id);
        return TRUE;
    }
    return FALSE;
}

HTREEITEM addNode(HWND tree, HTREEITEM parent, const char16_t* text, LPARAM param) {
    TVINSERTSTRUCTW ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

// The tree of the tree-and-list dialog: the root expanded, A (with A1)
// collapsed, and B; each item's value is its number in that order.
void fillTree(HWND tree) {
    HTREEITEM root = addNode(tree, TVI_ROOT, u"ルート", 0);
    HTREEITEM a = addNode(tree, root, u"A", 1);
    addNode(tree, a, u"A1", 2);
    addNode(tree, root, u"B", 3);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
}

// Its list: a report of 30 rows with a name and a right-aligned number.
void fillList(HWND list) {
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    LVCOLUMNW col = {};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.pszText = const_cast<LPWSTR>(u"名前");
    col.cx = 90;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    col.fmt = LVCFMT_RIGHT;
    col.pszText = const_cast<LPWSTR>(u"数");
    col.cx = 55;
    col.iSubItem = 1;
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < 30; ++i) {
        WCHAR name[32], count[16];
        wsprintfW(name, u"item %d", i);
        wsprintfW(count, u"%d", i * 10);
        LVITEMW it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = name;
        it.lParam = i;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        it.iSubItem = 1;
        it.pszText = count;
        SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&it));
    }
}

// The notifications the tests wait for: "NOTIFY tree sel VALUE", "NOTIFY
// tree expanded VALUE", "NOTIFY tree dblclk", "NOTIFY list click ROW",
// "NOTIFY list dblclk ROW".
void logNotify(WPARAM id, const NMHDR* hdr) {
    auto tree = reinterpret_cast<const NMTREEVIEWW*>(hdr);
    if (id == 1021 && hdr->code == TVN_SELCHANGEDW) logLine("NOTIFY tree sel " + std::to_string(tree->itemNew.lParam));
    if (id == 1021 && hdr->code == TVN_ITEMEXPANDEDW)
        logLine("NOTIFY tree expanded " + std::to_string(tree->itemNew.lParam));
    if (id == 1020 && hdr->code == NM_CLICK)
        logLine("NOTIFY list click " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(hdr)->iItem));
    if (id == 1020 && hdr->code == NM_DBLCLK)
        logLine("NOTIFY list dblclk " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(hdr)->iItem));
    if (id == 1021 && hdr->code == NM_DBLCLK) logLine("NOTIFY tree dblclk");
}

// The tree-and-list dialog: logs the notifications it gets; OK ends it with
// the selected row.
INT_PTR CALLBACK ListDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND list = GetDlgItem(dlg, 1020);
    switch (msg) {
    case WM_INITDIALOG:
        fillTree(GetDlgItem(dlg, 1021));
        fillList(list);
        return TRUE;
    case WM_NOTIFY: logNotify(wParam, reinterpret_cast<const NMHDR*>(lParam)); return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
        EndDialog(dlg, SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        return TRUE;
    default: return FALSE;
    }
}

// The choices dialog: the list box holds "row 0" to "row 19", the drop-down
// list five fruits (sorted), the combo box three colours. It logs each
// notification from them as "CHOICE ID CODE"; OK ends it with the list
// box's and the drop-down list's selections, and the combo box's text.
INT_PTR CALLBACK ChoicesDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    HWND list = GetDlgItem(dlg, 1030), fruits = GetDlgItem(dlg, 1031), colours = GetDlgItem(dlg, 1032);
    switch (msg) {
    case WM_INITDIALOG:
        for (int i = 0; i < 20; ++i) {
            WCHAR row[16];
            wsprintfW(row, u"row %d", i);
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        }
        for (const char16_t* f : {u"りんご", u"cherry", u"apple", u"banana", u"grape"})
            SendMessageW(fruits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
        for (const char16_t* c : {u"red", u"green", u"blue"})
            SendMessageW(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
        SendMessageW(fruits, CB_SETCURSEL, 1, 0);  // banana
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id >= 1030 && id <= 1032) logLine("CHOICE " + std::to_string(id) + " " + std::to_string(HIWORD(wParam)));
        if (id != IDOK && id != IDCANCEL) return FALSE;
        WCHAR text[32] = {};
        GetWindowTextW(colours, text, 32);
        logLine("CHOICES " + std::to_string(SendMessageW(list, LB_GETCURSEL, 0, 0)) + " " +
                std::to_string(SendMessageW(fruits, CB_GETCURSEL, 0, 0)) + " " + narrow(text));
        EndDialog(dlg, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

void cmdChoices(Line& l) {
    l.r += " " + std::to_string(DialogBoxParamW(Instance, MAKEINTRESOURCEW(302), Main, ChoicesDlgProc, 0));
}

void cmdDialog(Line& l) {
    l.r += " " + std::to_string(DialogBoxParamW(Instance, MAKEINTRESOURCEW(300), Main, ProbeDlgProc, num(l.arg(1))));
}

void cmdLists(Line& l) {
    l.r += " " + std::to_string(DialogBoxParamW(Instance, MAKEINTRESOURCEW(301), Main, ListDlgProc, 0));
}

void cmdRelay(Line& l) {
    // The library's hidden "POPUP" template as a modeless dialog.
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    HRSRC res = FindResourceW(h, u"POPUP", RT_DIALOG);
    HWND dlg =
        CreateDialogIndirectParamW(h, static_cast<LPCDLGTEMPLATEW>(LoadResource(h, res)), nullptr, ProbeDlgProc, 7);
    l.r += " " + hex(dlg) + " " + std::to_string(IsWindowVisible(dlg));
}

void cmdMessageBox(Line& l) {
    std::u16string text = wide(l.arg(2)), caption = wide(l.arg(3));
    l.r += " " + std::to_string(MessageBoxW(Main, text.c_str(), optional(caption), static_cast<UINT>(num(l.arg(1)))));
}

void cmdOpenFile(Line& l) {
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Main;
    ofn.lpstrFilter = u"テキスト\0*.txt\0全てのﾌｧｲﾙ\0*.*\0";
    ofn.nFilterIndex = static_cast<DWORD>(num(l.arg(1)));
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = u"ﾌｧｲﾙ選択";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    BOOL ok = GetOpenFileNameW(&ofn);
    l.r += " " + std::to_string(ok) + " " + narrow(file);
}

const Command kCommands[] = {
    {"dialog", cmdDialog, "dialog|PARAM: the test dialog (template 300) and its result"},
    {"lists", cmdLists, "lists: the tree-and-list dialog (template 301); the selected row"},
    {"choices", cmdChoices, "choices: the list box and combo box dialog (template 302); how it ended"},
    {"relay", cmdRelay, "relay: the library's hidden \"POPUP\" template as a modeless dialog"},
    {"msgbox", cmdMessageBox, "msgbox|TYPE|TEXT|CAPTION: MessageBoxW over the main window (\"-\": no caption)"},
    {"openfile", cmdOpenFile, "openfile|FILTER INDEX: GetOpenFileNameW; the result and the file"},
};

}  // namespace

std::span<const Command> dialogsCommands() { return kCommands; }

}  // namespace probe
