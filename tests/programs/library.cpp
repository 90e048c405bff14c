// library.cpp: the probe's commands of the library's other helpers: the device
// class, the string length, the input panel, centring, the popup menu at the
// taskbar, the file and folder choosers and their folder tree.
#include <windows.h>
#include <commctrl.h>
#include <string_view>
#include "Quillet.h"
#include "probe.h"
#include "quillet_ordinals.h"

namespace probe {
namespace {

void cmdGetCeType(Line& l) { l.r += " " + std::to_string(GetCeType(static_cast<DWORD>(num(l.arg(1))))); }

// The published ordinal of an export of Quillet.dll; 0 for none.
int publishedOrdinal(std::string_view name) {
    for (const QuilletExport& e : kQuilletExports)
        if (name == e.name) return e.ordinal;
    return 0;
}

void cmdStrbyte(Line& l) {
    // arg 1: the text as its 16-bit units in hex, separated by commas (empty
    // for the empty string), so that any unit, a lone surrogate too, can be
    // given. strbyte is bound by its published ordinal, as a program built
    // elsewhere binds it.
    std::u16string text;
    if (!l.arg(1).empty())
        for (const std::string& unit : split(l.arg(1), ','))
            text.push_back(static_cast<char16_t>(std::strtoul(unit.c_str(), nullptr, 16)));
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    FARPROC proc = h ? GetProcAddressW(h, MAKEINTRESOURCEW(publishedOrdinal("strbyte"))) : nullptr;
    auto length = reinterpret_cast<int(WINAPI*)(LPCWSTR)>(reinterpret_cast<void*>(proc));
    l.r += length ? " " + std::to_string(length(text.c_str())) : std::string(" unbound");
    if (h) FreeLibrary(h);
}

void cmdSipShow(Line& l) { l.r += " " + std::to_string(SipShow(static_cast<BOOL>(num(l.arg(1))))); }

void cmdCenter(Line& l) { l.r += " " + std::to_string(SetCenterWindow(window(l.arg(1)))); }

void cmdDisplayMenu(Line& l) {
    HMENU m = CreatePopupMenu();
    for (size_t i = 1; i < l.a.size(); ++i) {
        std::u16string text = wide(l.a[i]);
        AppendMenuW(m, MF_STRING, i, text.c_str());
    }
    int shown = DisplayPopupMenu(Main, m);
    l.r += " " + std::to_string(shown);
    l.r += " " + std::to_string(DestroyMenu(m));
}

void cmdSetFileName(Line& l) {
    // The chooser's result and the buffer, which starts as "untouched".
    WCHAR path[MAX_PATH];
    wcscpy(path, u"untouched");
    int v = l.name() == "setfilename" ? SetFileName(Main, path) : SetFileNamePsPC(Main, path);
    l.r += " " + std::to_string(v) + " " + narrow(path);
}

void cmdDirName(Line& l) {
    // SetDirectryName into a buffer that shows whether it was touched.
    WCHAR buf[MAX_PATH];
    wcscpy(buf, u"(untouched)");
    int v = SetDirectryName(Main, buf);
    l.r += " " + std::to_string(v) + " [" + narrow(buf) + "]";
}

void cmdTreeRows(Line& l) {
    // The folder tree (id 1021) of the window titled arg 1, in pre-order:
    // the count, then each item as |depth:text=stored value.
    std::u16string title = wide(l.arg(1));
    HWND tree = GetDlgItem(FindWindowW(nullptr, title.c_str()), 1021);
    std::vector<std::pair<HTREEITEM, int>> stack;
    HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (first) stack.push_back({first, 0});
    int count = 0;
    std::string rows;
    while (!stack.empty()) {
        auto [item, depth] = stack.back();
        stack.pop_back();
        WCHAR text[MAX_PATH] = {};
        TVITEMW it = {};
        it.mask = TVIF_TEXT | TVIF_PARAM;
        it.hItem = item;
        it.pszText = text;
        it.cchTextMax = MAX_PATH;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        rows += "|" + std::to_string(depth) + ":" + narrow(text) + "=" + std::to_string(it.lParam);
        ++count;
        // Siblings after this one go below its children on the stack.
        HTREEITEM next =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        if (next) stack.push_back({next, depth});
        HTREEITEM child = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        if (child) stack.push_back({child, depth + 1});
    }
    l.r += " " + std::to_string(count) + rows;
}

void cmdTreeSelect(Line& l) {
    // Selects the item whose text is arg 2 in the folder tree of the
    // window titled arg 1, as a tap would (TVN_SELCHANGEDW follows).
    std::u16string title = wide(l.arg(1)), want = wide(l.arg(2));
    HWND tree = GetDlgItem(FindWindowW(nullptr, title.c_str()), 1021);
    std::vector<HTREEITEM> stack;
    HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (first) stack.push_back(first);
    BOOL ok = FALSE;
    while (!stack.empty() && !ok) {
        HTREEITEM item = stack.back();
        stack.pop_back();
        WCHAR text[MAX_PATH] = {};
        TVITEMW it = {};
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = text;
        it.cchTextMax = MAX_PATH;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        if (want == text) {
            ok = static_cast<BOOL>(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
            break;
        }
        for (UINT how : {TVGN_NEXT, TVGN_CHILD}) {
            HTREEITEM h =
                reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
            if (h) stack.push_back(h);
        }
    }
    l.r += " " + std::to_string(ok);
}

const Command kCommands[] = {
    {"getcetype", cmdGetCeType, "getcetype|WHICH: GetCeType"},
    {"strbyte", cmdStrbyte, "strbyte|HEX,HEX,...: strbyte, bound by its published ordinal, of the text of those units"},
    {"sipshow", cmdSipShow, "sipshow|0 or 1: SipShow"},
    {"center", cmdCenter, "center|HWND: SetCenterWindow"},
    {"displaymenu", cmdDisplayMenu, "displaymenu|ITEM...: DisplayPopupMenu owned by the main window"},
    {"setfilename", cmdSetFileName, "setfilename: SetFileName's result and buffer"},
    {"setfilenamepspc", cmdSetFileName, "setfilenamepspc: SetFileNamePsPC's result and buffer"},
    {"dirname", cmdDirName, "dirname: SetDirectryName's result and buffer"},
    {"treerows", cmdTreeRows, "treerows|TITLE: the count and items of that window's folder tree"},
    {"treeselect", cmdTreeSelect, "treeselect|TITLE|TEXT: selects that item of the window's folder tree"},
};

}  // namespace

std::span<const Command> libraryCommands() { return kCommands; }

}  // namespace probe
