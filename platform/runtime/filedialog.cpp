// filedialog.cpp: GetOpenFileNameW, the platform's own open-file dialog: a
// folder tree of the device's file system, the files of the chosen folder
// (filtered by the caller's pattern), a file name field, the chosen filter's
// name, and OK and キャンセル. It is a modal dialog of the calling thread.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <algorithm>
#include <cstring>
#include "common/paths.h"
#include "dialogs.h"

namespace rt {
namespace {

constexpr int kTree = 100, kList = 101, kName = 102, kType = 103;
constexpr int kMaxFolders = 500, kMaxDepth = 8;

struct OpenState {
    LPOPENFILENAMEW ofn = nullptr;
    std::u16string pattern = u"*.*";
    std::vector<std::u16string> folders;  // by tree item parameter
    std::vector<std::u16string> files;    // by list row
    std::u16string folder;                // the folder shown in the list
};

OpenState* stateOf(HWND dlg) {
    DialogInfo* d = dialogInfo(dlg);
    return d ? reinterpret_cast<OpenState*>(d->user) : nullptr;
}

void addFolders(HWND tree, OpenState& st, HTREEITEM parent, const std::u16string& path, int depth) {
    if (depth > kMaxDepth) return;
    std::u16string pattern = path + u"\\*.*";
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || st.folders.size() >= kMaxFolders) continue;
        std::u16string child = path + u"\\" + std::u16string(fd.cFileName);
        st.folders.push_back(child);
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_SORT;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = fd.cFileName;
        ins.item.lParam = static_cast<LPARAM>(st.folders.size() - 1);
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        addFolders(tree, st, item, child, depth + 1);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

void showFolder(HWND dlg, OpenState& st, const std::u16string& folder) {
    HWND list = GetDlgItem(dlg, kList);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    st.files.clear();
    st.folder = folder;
    WIN32_FIND_DATAW fd;
    std::u16string pattern = folder + u"\\*.*";
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!ce::wildcardMatch(st.pattern, fd.cFileName)) continue;
        st.files.push_back(fd.cFileName);
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = static_cast<int>(st.files.size() - 1);
        it.pszText = fd.cFileName;
        it.lParam = it.iItem;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

// The chosen filter (pair nFilterIndex of the caller's list, the first when
// the index is past the list): its name, shown in the dialog, and its
// pattern. No list shows every file under no name.
struct Filter {
    std::u16string name;
    std::u16string pattern = u"*.*";
};

Filter chosenFilter(LPOPENFILENAMEW ofn) {
    Filter first, chosen;
    bool found = false;
    if (!ofn->lpstrFilter) return chosen;
    const WCHAR* p = ofn->lpstrFilter;
    DWORD index = std::max<DWORD>(1, ofn->nFilterIndex);
    for (DWORD i = 1; *p; ++i) {
        std::u16string name = fromW(p);
        p += lstrlenW(p) + 1;  // the description
        if (!*p) break;
        std::u16string pat = fromW(p);
        // "*.txt;*.ini" keeps its first pattern.
        size_t semi = pat.find(u';');
        Filter f{name, semi == std::u16string::npos ? pat : pat.substr(0, semi)};
        if (i == 1) first = f;
        if (i == index) {
            chosen = f;
            found = true;
            break;
        }
        p += lstrlenW(p) + 1;
    }
    return found ? chosen : first;
}

bool accept(HWND dlg, OpenState& st) {
    WCHAR name[MAX_PATH];
    GetDlgItemTextW(dlg, kName, name, MAX_PATH);
    if (!name[0]) return false;
    std::u16string path = name[0] == u'\\' || name[0] == u'/' ? std::u16string(name) : st.folder + u"\\" + name;
    if ((st.ofn->Flags & OFN_FILEMUSTEXIST) && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        MessageBoxW(dlg, (path + u"\nファイルが見つかりません。").c_str(), st.ofn->lpstrTitle,
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (path.size() + 1 > st.ofn->nMaxFile) {
        setError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(st.ofn->lpstrFile, path.c_str(), (path.size() + 1) * 2);
    size_t slash = path.find_last_of(u"\\/");
    st.ofn->nFileOffset = static_cast<WORD>(slash == std::u16string::npos ? 0 : slash + 1);
    size_t dot = path.find_last_of(u'.');
    st.ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos || dot < st.ofn->nFileOffset ? 0 : dot + 1);
    return true;
}

INT_PTR CALLBACK OpenDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    OpenState* st = stateOf(dlg);
    if (!st) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: {
        HWND tree = GetDlgItem(dlg, kTree);
        st->folders.push_back(u"");
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = const_cast<LPWSTR>(u"\\");
        ins.item.lParam = 0;
        auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        addFolders(tree, *st, root, u"", 1);
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
        return TRUE;
    }
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<NMHDR*>(lp);
        if (wp == kTree && hdr->code == TVN_SELCHANGEDW) {
            LPARAM i = reinterpret_cast<NMTREEVIEWW*>(lp)->itemNew.lParam;
            if (i >= 0 && size_t(i) < st->folders.size()) showFolder(dlg, *st, st->folders[size_t(i)]);
        } else if (wp == kList && hdr->code == NM_CLICK) {
            int i = reinterpret_cast<NMITEMACTIVATE*>(lp)->iItem;
            if (i >= 0 && size_t(i) < st->files.size()) SetDlgItemTextW(dlg, kName, st->files[size_t(i)].c_str());
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            if (accept(dlg, *st)) EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace
}  // namespace rt

using namespace rt;

extern "C" BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEW) || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OpenState st;
    st.ofn = ofn;
    Filter filter = chosenFilter(ofn);
    st.pattern = filter.pattern;
    const proto::Rect& work = deviceInfo().workArea;
    int width = std::min(300, static_cast<int>(work.right - work.left) - 8);
    int height = std::min(270, static_cast<int>(work.bottom - work.top) - 8);
    int x = work.left + (work.right - work.left - width) / 2, y = work.top + (work.bottom - work.top - height) / 2;
    std::u16string title = ofn->lpstrTitle ? fromW(ofn->lpstrTitle) : u"開く";
    HWND dlg = createModalFrame(ofn->hwndOwner, title, RECT{x, y, x + width, y + height}, OpenDlgProc,
                                reinterpret_cast<LONG_PTR>(&st));
    if (!dlg) return FALSE;
    RECT rc;
    GetClientRect(dlg, &rc);
    int cw = rc.right, ch = rc.bottom, half = (ch - 58) / 2;
    auto child = [&](const char16_t* cls, const char16_t* text, DWORD style, int cx, int cy, int cwid, int chgt,
                     int id) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, cx, cy, cwid, chgt, dlg,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    child(WC_TREEVIEWW, u"", WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 4, 4, cw - 8,
          half, kTree);
    child(WC_LISTVIEWW, u"", WS_BORDER | WS_TABSTOP | LVS_LIST | LVS_SINGLESEL, 4, 8 + half, cw - 8, half, kList);
    // The name field, then the file type (the chosen filter's name) beside
    // the buttons: children stack in the order they are made, so the name
    // field is the topmost edit and comes first in the tab order.
    child(u"STATIC", u"名前:", SS_LEFT, 4, ch - 44, 36, 16, -1);
    child(u"EDIT", u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, ch - 46, cw - 44, 18, kName);
    child(u"STATIC", u"種類:", SS_LEFT, 4, ch - 22, 36, 16, -1);
    child(u"EDIT", filter.name.c_str(), WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 40, ch - 24, cw - 180, 18, kType);
    child(u"BUTTON", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, cw - 136, ch - 24, 64, 20, IDOK);
    child(u"BUTTON", u"キャンセル", WS_TABSTOP | BS_PUSHBUTTON, cw - 68, ch - 24, 64, 20, IDCANCEL);
    return showModal(dlg, ofn->hwndOwner) == IDOK;
}
