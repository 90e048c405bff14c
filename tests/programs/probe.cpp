// probe.cpp: a device program for the device tests. It opens a visible
// window titled with its first argument, records every message that window
// receives, and runs scripts of platform calls that the test hands it:
// the test writes <root>/probe-NAME.cmd.N and posts WM_APP+50 with wParam N;
// each line's result is appended to <root>/probe-NAME.log as "RESULT ...".
// The commands are the table kCommands (name, handler, usage; "help" logs
// the usages). Messages are logged as "MSG <number> <wParam> <lParam> <how>",
// how being "posted" (handed over by DispatchMessageW, from any message
// loop) or "sent".
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <commctrl.h>
#include <commdlg.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <pthread.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "Quillet.h"
#include "common/utf.h"

extern "C" int CeDiagIconCount(void);
extern "C" unsigned long CeDiagDispatch(MSG* msg);

#define WM_RUN_SCRIPT (WM_APP + 50)
#define WM_ECHO (WM_APP + 101)
// msgloop's messages: posted, each handler sending the other once (not logged).
#define WM_LOOP_POSTED (WM_APP + 102)
#define WM_LOOP_SENT (WM_APP + 103)

static HINSTANCE Instance;
static HWND Main;
static FILE* Log;
static std::string Name;

static void logLine(const std::string& s) {
    if (!Log) return;
    std::fprintf(Log, "%s\n", s.c_str());
    std::fflush(Log);
}

static std::string hex(uintptr_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

static std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = line.find(sep, start);
        out.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

static long long num(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 0); }
static std::u16string wide(const std::string& s) { return ce::utf8ToUtf16(s); }
static std::string narrow(const WCHAR* s) { return ce::utf16ToUtf8(std::u16string(s)); }
static LPCWSTR optional(const std::u16string& s) { return s == u"-" ? nullptr : s.c_str(); }

static HICON OwnIcon;

// The test dialog's procedure: logs what it gets; the button 300 ends it
// with 300, OK and Cancel with their ids; an initial parameter of 1 ends it
// at once with 42.
static INT_PTR CALLBACK ProbeDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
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

static HTREEITEM addNode(HWND tree, HTREEITEM parent, const char16_t* text, LPARAM param) {
    TVINSERTSTRUCTW ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

// The tree-and-list dialog: logs the notifications it gets; OK ends it with
// the selected row.
static INT_PTR CALLBACK ListDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND tree = GetDlgItem(dlg, 1021), list = GetDlgItem(dlg, 1020);
    if (msg == WM_INITDIALOG) {
        HTREEITEM root = addNode(tree, TVI_ROOT, u"ルート", 0);
        HTREEITEM a = addNode(tree, root, u"A", 1);
        addNode(tree, a, u"A1", 2);
        addNode(tree, root, u"B", 3);
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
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
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        auto hdr = reinterpret_cast<NMHDR*>(lParam);
        if (wParam == 1021 && hdr->code == TVN_SELCHANGEDW)
            logLine("NOTIFY tree sel " + std::to_string(reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.lParam));
        if (wParam == 1021 && hdr->code == TVN_ITEMEXPANDEDW)
            logLine("NOTIFY tree expanded " + std::to_string(reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.lParam));
        if (wParam == 1020 && hdr->code == NM_CLICK)
            logLine("NOTIFY list click " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem));
        return FALSE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dlg, SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        return TRUE;
    }
    return FALSE;
}

static BOOL CALLBACK collect(HWND h, LPARAM lp) {
    reinterpret_cast<std::string*>(lp)->append(" " + hex(reinterpret_cast<uintptr_t>(h)));
    return TRUE;
}

// One script line: its words (separated by '|') and the result line that
// the command's handler completes ("RESULT <command> ...").
struct Line {
    std::vector<std::string> a;
    std::string r;
    const std::string& name() const { return a[0]; }
    std::string arg(size_t i) const { return i < a.size() ? a[i] : std::string(); }
};

static void cmdFindWindow(Line& l) {
    std::u16string cls = wide(l.arg(1)), title = wide(l.arg(2));
    l.r += " " + hex(reinterpret_cast<uintptr_t>(FindWindowW(optional(cls), optional(title))));
}

// Each window as the queries made from the callback see it:
// " hwnd:visible:parent:title:class".
static BOOL CALLBACK describe(HWND h, LPARAM lp) {
    WCHAR title[64], cls[64];
    GetWindowTextW(h, title, 64);
    GetClassNameW(h, cls, 64);
    reinterpret_cast<std::string*>(lp)->append(
        " " + hex(reinterpret_cast<uintptr_t>(h)) + ":" + std::to_string(IsWindowVisible(h)) + ":" +
        hex(reinterpret_cast<uintptr_t>(GetParent(h))) + ":" + narrow(title) + ":" + narrow(cls));
    return TRUE;
}

// Hides the probe's window from inside the callback and asks again.
static BOOL CALLBACK hideAndAsk(HWND h, LPARAM lp) {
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
static void cmdEnumWindows(Line& l) {
    WNDENUMPROC how = l.arg(1) == "describe" ? describe : l.arg(1) == "hide" ? hideAndAsk : collect;
    EnumWindows(how, reinterpret_cast<LPARAM>(&l.r));
}

static void cmdPost(Line& l) {
    BOOL ok = PostMessageW(reinterpret_cast<HWND>(num(l.arg(1))), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)),
                           num(l.arg(4)));
    l.r += " " + std::to_string(ok) + " " + std::to_string(ok ? 0 : GetLastError());
}

static void cmdSend(Line& l) {
    LRESULT v = SendMessageW(reinterpret_cast<HWND>(num(l.arg(1))), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)),
                             num(l.arg(4)));
    l.r += " " + std::to_string(v);
}

static void cmdSetTimer(Line& l) {
    l.r += " " + std::to_string(SetTimer(Main, num(l.arg(1)), static_cast<UINT>(num(l.arg(2))), nullptr));
}

static void cmdKillTimer(Line& l) { l.r += " " + std::to_string(KillTimer(Main, num(l.arg(1)))); }

static void cmdMessageBox(Line& l) {
    std::u16string text = wide(l.arg(2)), caption = wide(l.arg(3));
    l.r += " " + std::to_string(MessageBoxW(Main, text.c_str(), optional(caption), static_cast<UINT>(num(l.arg(1)))));
}

static void cmdGetCeType(Line& l) { l.r += " " + std::to_string(GetCeType(static_cast<DWORD>(num(l.arg(1))))); }

static void cmdTrayIcon(Line& l) {
    // arg 1: own (the probe's icon), none (the library's default); arg 2: tip or "-" for none
    HICON icon = l.arg(1) == "own" ? OwnIcon : nullptr;
    std::u16string tip = wide(l.arg(2));
    int before = CeDiagIconCount();
    int v = l.name() == "traycreate" ? TrayIconCreate(Main, icon, optional(tip)) : TrayIconSwap(icon, optional(tip));
    l.r += " " + std::to_string(v) + " icons " + std::to_string(before) + " " + std::to_string(CeDiagIconCount());
}

static void cmdTrayCreateEx(Line& l) {
    // arg 1: "none" for no menu, or the menu's items as id=text,id=text;
    // arg 2: the tip. The probe's window is the owner; the menu is kept.
    HMENU menu = nullptr;
    if (l.arg(1) != "none") {
        menu = CreatePopupMenu();
        for (const std::string& item : split(l.arg(1), ',')) {
            size_t eq = item.find('=');
            std::u16string text = wide(item.substr(eq + 1));
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(num(item.substr(0, eq))), text.c_str());
        }
    }
    std::u16string tip = wide(l.arg(2));
    l.r += " " + std::to_string(TrayIconCreateEx(Main, nullptr, tip.c_str(), menu));
}

static void cmdFillWindows(Line& l) {
    // Creates hidden windows until the program's quota refuses one.
    static std::vector<HWND> filler;
    HWND h;
    while ((h = CreateWindowExW(0, u"ProbeWindow", u"filler", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Instance,
                                nullptr)) != nullptr)
        filler.push_back(h);
    l.r += " " + std::to_string(filler.size()) + " " + std::to_string(GetLastError());
    if (!l.arg(1).empty())
        for (int i = 0; i < num(l.arg(1)) && !filler.empty(); ++i) {
            DestroyWindow(filler.back());
            filler.pop_back();
        }
}

static void cmdTrayCreateNull(Line& l) { l.r += " " + std::to_string(TrayIconCreate(nullptr, nullptr, u"none")); }

static void cmdTrayDelete(Line& l) { l.r += " " + std::to_string(TrayIconDelete()); }

static void cmdLoadOwnIcon(Line& l) {
    OwnIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
    l.r += " " + std::to_string(OwnIcon != nullptr) + " icons " + std::to_string(CeDiagIconCount());
}

static void cmdDestroyOwnIcon(Line& l) { l.r += " " + std::to_string(DestroyIcon(OwnIcon)); }

static void cmdIconCount(Line& l) { l.r += " " + std::to_string(CeDiagIconCount()); }

static void cmdCreateProcess(Line& l) {
    std::u16string path = wide(l.arg(1));
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
    l.r += ok ? " ok " + std::to_string(pi.dwProcessId) : " fail " + std::to_string(GetLastError());
    if (ok) CloseHandle(pi.hProcess);
}

static void cmdTerminate(Line& l) {
    HANDLE h = OpenProcess(STANDARD_RIGHTS_REQUIRED, FALSE, static_cast<DWORD>(num(l.arg(1))));
    BOOL ok = h && TerminateProcess(h, static_cast<DWORD>(num(l.arg(2))));
    l.r += " " + std::to_string(ok) + " " + std::to_string(ok ? 0 : GetLastError());
    if (h) CloseHandle(h);
}

static void cmdExitCode(Line& l) {
    HANDLE h = OpenProcess(0, FALSE, static_cast<DWORD>(num(l.arg(1))));
    DWORD code = 0;
    BOOL ok = h && GetExitCodeProcess(h, &code);
    l.r += ok ? " " + std::to_string(code) : " fail " + std::to_string(GetLastError());
    if (h) CloseHandle(h);
}

static void cmdSnapshot(Line& l) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        l.r +=
            " " + narrow(pe.szExeFile) + ":" + std::to_string(pe.th32ProcessID) + ":" + std::to_string(pe.cntThreads);
    CloseHandle(snap);
}

static void cmdRegSet(Line& l) {
    HKEY key;
    DWORD disp = 0;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2)), value = wide(l.arg(3));
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp);
    if (e == ERROR_SUCCESS) {
        e = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e) + " " + std::to_string(disp);
}

static void cmdRegSetRaw(Line& l) {
    HKEY key;
    DWORD disp = 0;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2)), value = wide(l.arg(4));
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp);
    if (e == ERROR_SUCCESS) {
        e = RegSetValueExW(key, name.c_str(), 0, static_cast<DWORD>(num(l.arg(3))),
                           reinterpret_cast<const BYTE*>(value.data()), static_cast<DWORD>(value.size() * 2));
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e);
}

static void cmdRegGet(Line& l) {
    HKEY key;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2));
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_ALL_ACCESS, &key);
    WCHAR buf[128] = {};
    DWORD size = sizeof buf, type = 0;
    if (e == ERROR_SUCCESS) {
        e = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e) + (e == ERROR_SUCCESS ? " " + narrow(buf) : std::string());
}

static void cmdRegDelete(Line& l) {
    HKEY key;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2));
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (e == ERROR_SUCCESS) {
        e = RegDeleteValueW(key, name.c_str());
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e);
}

static void cmdFindFiles(Line& l) {
    std::u16string pattern = wide(l.arg(1));
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        l.r += " none " + std::to_string(GetLastError());
    } else {
        do l.r += " " + narrow(fd.cFileName) + ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : "");
        while (FindNextFileW(h, &fd));
        FindClose(h);
    }
}

static void cmdAttributes(Line& l) {
    std::u16string path = wide(l.arg(1));
    l.r += " " + hex(GetFileAttributesW(path.c_str()));
}

static void cmdVersion(Line& l) {
    OSVERSIONINFOW v;
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExW(&v);
    l.r += " " + std::to_string(v.dwMajorVersion) + " " + std::to_string(v.dwMinorVersion) + " " +
           std::to_string(v.dwPlatformId);
}

static void cmdTicks(Line& l) { l.r += " " + std::to_string(GetTickCount()); }

static void cmdMemory(Line& l) {
    MEMORYSTATUS m;
    m.dwLength = sizeof m;
    GlobalMemoryStatus(&m);
    STORE_INFORMATION s{};
    GetStoreInformation(&s);
    l.r += " " + std::to_string(m.dwTotalPhys) + " " + std::to_string(m.dwAvailPhys) + " " +
           std::to_string(s.dwStoreSize) + " " + std::to_string(s.dwFreeSize);
}

static void cmdLoadLibrary(Line& l) {
    std::u16string name = wide(l.arg(1));
    HMODULE h = LoadLibraryW(name.c_str());
    l.r += " " + std::to_string(h != nullptr) + " " + std::to_string(h ? 0 : GetLastError());
    if (h && !l.arg(2).empty()) {
        bool byOrdinal = l.arg(2)[0] >= '0' && l.arg(2)[0] <= '9';
        std::u16string proc = wide(l.arg(2));
        FARPROC f = byOrdinal ? GetProcAddressW(h, MAKEINTRESOURCEW(num(l.arg(2)))) : GetProcAddressW(h, proc.c_str());
        l.r += " proc " + std::to_string(f != nullptr);
    }
    if (h) FreeLibrary(h);
}

static void cmdSameProc(Line& l) {
    // Whether an export found by its name is the one found by its ordinal.
    HMODULE h = LoadLibraryW(wide(l.arg(1)).c_str());
    if (!h) {
        l.r += " unloaded " + std::to_string(GetLastError());
        return;
    }
    FARPROC byName = GetProcAddressW(h, wide(l.arg(2)).c_str());
    FARPROC byOrdinal = GetProcAddressW(h, MAKEINTRESOURCEW(num(l.arg(3))));
    l.r += std::string(" ") + (byName ? "name" : "noname") + " " + (byOrdinal ? "ordinal" : "noordinal") + " " +
           (byName && byName == byOrdinal ? "same" : "different");
    FreeLibrary(h);
}

static void cmdFindResource(Line& l) {
    // A resource of Quillet.dll by type number and by name or number.
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    std::u16string name = wide(l.arg(2));
    LPCWSTR n = l.arg(2)[0] >= '0' && l.arg(2)[0] <= '9' ? MAKEINTRESOURCEW(num(l.arg(2))) : name.c_str();
    HRSRC res = FindResourceW(h, n, MAKEINTRESOURCEW(num(l.arg(1))));
    HGLOBAL data = res ? LoadResource(h, res) : nullptr;
    l.r += " " + std::to_string(res != nullptr) + " " + std::to_string(data != nullptr) + " " +
           std::to_string(res ? SizeofResource(h, res) : 0);
    FreeLibrary(h);
}

static void cmdSipShow(Line& l) { l.r += " " + std::to_string(SipShow(static_cast<BOOL>(num(l.arg(1))))); }

static void cmdCenter(Line& l) { l.r += " " + std::to_string(SetCenterWindow(reinterpret_cast<HWND>(num(l.arg(1))))); }

static void cmdMoveTo(Line& l) {
    l.r += " " +
           std::to_string(SetWindowPos(reinterpret_cast<HWND>(num(l.arg(1))), nullptr, static_cast<int>(num(l.arg(2))),
                                       static_cast<int>(num(l.arg(3))), 0, 0, SWP_NOSIZE | SWP_NOZORDER));
}

static void cmdDisplayMenu(Line& l) {
    HMENU m = CreatePopupMenu();
    for (size_t i = 1; i < l.a.size(); ++i) {
        std::u16string text = wide(l.a[i]);
        AppendMenuW(m, MF_STRING, i, text.c_str());
    }
    int shown = DisplayPopupMenu(Main, m);
    l.r += " " + std::to_string(shown);
    l.r += " " + std::to_string(DestroyMenu(m));
}

static void cmdSetFileName(Line& l) {
    // The chooser's result and the buffer, which starts as "untouched".
    WCHAR path[MAX_PATH];
    wcscpy(path, u"untouched");
    int v = l.name() == "setfilename" ? SetFileName(Main, path) : SetFileNamePsPC(Main, path);
    l.r += " " + std::to_string(v) + " " + narrow(path);
}

static void cmdTopLevels(Line& l) {
    for (int i = 0; i < num(l.arg(1)); ++i) {
        std::u16string t = wide(l.arg(2) + std::to_string(i));
        HWND h = CreateWindowExW(0, u"ProbeWindow", t.c_str(), WS_VISIBLE, 0, 40, 100, 50, nullptr, nullptr, Instance,
                                 nullptr);
        l.r += " " + hex(reinterpret_cast<uintptr_t>(h));
    }
}

static void cmdChild(Line& l) {
    // A visible child window of the probe's window, titled arg 1.
    std::u16string t = wide(l.arg(1));
    HWND h = CreateWindowExW(0, u"ProbeWindow", t.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, Main, nullptr, Instance,
                             nullptr);
    l.r += " " + hex(reinterpret_cast<uintptr_t>(h));
}

static void cmdDialog(Line& l) {
    l.r += " " + std::to_string(DialogBoxParamW(Instance, MAKEINTRESOURCEW(300), Main, ProbeDlgProc, num(l.arg(1))));
}

static void cmdMenu(Line& l) {
    HMENU m = CreatePopupMenu();
    UINT id = 0;
    for (size_t i = 4; i < l.a.size(); ++i) {
        if (l.a[i] == "-") {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        bool grayed = !l.a[i].empty() && l.a[i][0] == '~';
        std::u16string text = wide(grayed ? l.a[i].substr(1) : l.a[i]);
        AppendMenuW(m, grayed ? MF_GRAYED : MF_STRING, ++id, text.c_str());
    }
    BOOL v = TrackPopupMenuEx(m, static_cast<UINT>(num(l.arg(1))), static_cast<int>(num(l.arg(2))),
                              static_cast<int>(num(l.arg(3))), Main, nullptr);
    l.r += " " + std::to_string(v) + " " + std::to_string(DestroyMenu(m));
}

static void cmdLists(Line& l) {
    l.r += " " + std::to_string(DialogBoxParamW(Instance, MAKEINTRESOURCEW(301), Main, ListDlgProc, 0));
}

static void cmdOpenFile(Line& l) {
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

static void cmdRelay(Line& l) {
    // The library's hidden "POPUP" template as a modeless dialog.
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    HRSRC res = FindResourceW(h, u"POPUP", RT_DIALOG);
    HWND dlg =
        CreateDialogIndirectParamW(h, static_cast<LPCDLGTEMPLATEW>(LoadResource(h, res)), nullptr, ProbeDlgProc, 7);
    l.r += " " + hex(reinterpret_cast<uintptr_t>(dlg)) + " " + std::to_string(IsWindowVisible(dlg));
}

static void cmdDirName(Line& l) {
    // SetDirectryName into a buffer that shows whether it was touched.
    WCHAR buf[MAX_PATH];
    wcscpy(buf, u"(untouched)");
    int v = SetDirectryName(Main, buf);
    l.r += " " + std::to_string(v) + " [" + narrow(buf) + "]";
}

static void cmdTreeRows(Line& l) {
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

static void cmdTreeSelect(Line& l) {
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

static void cmdLoadString(Line& l) {
    WCHAR buf[80];
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    int n = LoadStringW(h, static_cast<UINT>(num(l.arg(1))), buf, 80);
    l.r += " " + std::to_string(n) + " " + (n ? narrow(buf) : std::string());
    FreeLibrary(h);
}

static void cmdWsprintf(Line& l) {
    WCHAR buf[1100];
    std::u16string fmt = wide(l.arg(1)), s = wide(l.arg(2));
    int n = wsprintfW(buf, fmt.c_str(), s.c_str(), static_cast<int>(num(l.arg(3))));
    l.r += " " + std::to_string(n) + " " + narrow(buf);
}

static void cmdTitle(Line& l) {
    std::u16string t = wide(l.arg(1));
    l.r += " " + std::to_string(SetWindowTextW(Main, t.c_str()));
}

static void cmdGetText(Line& l) {
    WCHAR buf[64];
    int n = GetWindowTextW(reinterpret_cast<HWND>(num(l.arg(1))), buf, static_cast<int>(num(l.arg(2))));
    WCHAR cls[64];
    GetClassNameW(reinterpret_cast<HWND>(num(l.arg(1))), cls, 64);
    l.r += " " + std::to_string(n) + " " + narrow(buf) + " " + narrow(cls);
}

static void cmdShow(Line& l) { l.r += " " + std::to_string(ShowWindow(Main, static_cast<int>(num(l.arg(1))))); }

static void cmdVisible(Line& l) { l.r += " " + std::to_string(IsWindowVisible(reinterpret_cast<HWND>(num(l.arg(1))))); }

static void cmdForeground(Line& l) {
    l.r += " " + std::to_string(SetForegroundWindow(reinterpret_cast<HWND>(num(l.arg(1)))));
}

static void cmdGetForeground(Line& l) { l.r += " " + hex(reinterpret_cast<uintptr_t>(GetForegroundWindow())); }

static void cmdGetActive(Line& l) { l.r += " " + hex(reinterpret_cast<uintptr_t>(GetActiveWindow())); }

static void cmdSetFocus(Line& l) {
    SetLastError(0);
    HWND prev = SetFocus(reinterpret_cast<HWND>(num(l.arg(1))));
    l.r += " " + hex(reinterpret_cast<uintptr_t>(prev)) + " " + std::to_string(GetLastError());
}

static void cmdGetFocus(Line& l) { l.r += " " + hex(reinterpret_cast<uintptr_t>(GetFocus())); }

static void cmdSetCapture(Line& l) {
    l.r += " " + hex(reinterpret_cast<uintptr_t>(SetCapture(reinterpret_cast<HWND>(num(l.arg(1))))));
}

static void cmdReleaseCapture(Line& l) { l.r += " " + std::to_string(ReleaseCapture()); }

static void cmdParent(Line& l) {
    l.r += " " + hex(reinterpret_cast<uintptr_t>(GetParent(reinterpret_cast<HWND>(num(l.arg(1))))));
}

static void cmdRect(Line& l) {
    RECT w{}, cl{};
    HWND h = reinterpret_cast<HWND>(num(l.arg(1)));
    GetWindowRect(h, &w);
    GetClientRect(h, &cl);
    l.r += " " + std::to_string(w.left) + " " + std::to_string(w.top) + " " + std::to_string(w.right) + " " +
           std::to_string(w.bottom) + " " + std::to_string(cl.right) + " " + std::to_string(cl.bottom);
}

static void cmdMove(Line& l) {
    l.r += " " +
           std::to_string(SetWindowPos(Main, nullptr, static_cast<int>(num(l.arg(1))), static_cast<int>(num(l.arg(2))),
                                       static_cast<int>(num(l.arg(3))), static_cast<int>(num(l.arg(4))), SWP_NOZORDER));
}

static void cmdPopup(Line& l) {
    // A second, owned top-level window titled arg 1.
    std::u16string t = wide(l.arg(1));
    HWND h = CreateWindowExW(0, u"ProbeWindow", t.c_str(), WS_VISIBLE | WS_POPUP, 20, 60, 120, 80, Main, nullptr,
                             Instance, nullptr);
    l.r += " " + hex(reinterpret_cast<uintptr_t>(h));
}

static void cmdDestroy(Line& l) { l.r += " " + std::to_string(DestroyWindow(reinterpret_cast<HWND>(num(l.arg(1))))); }

static void cmdQuit(Line& l) { PostQuitMessage(static_cast<int>(num(l.arg(1)))); }

static void cmdExit(Line& l) {
    logLine(l.r);
    ExitProcess(static_cast<UINT>(num(l.arg(1))));
}

static void cmdGarbage(Line& l) {
    // Writes nonsense into this program's own connection to the device.
    for (int fd = 3; fd < 256; ++fd) {
        char link[64], target[64] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0 && std::strncmp(target, "socket:", 7) == 0) {
            unsigned char junk[64];
            std::memset(junk, 0xFF, sizeof junk);
            l.r += " " + std::to_string(write(fd, junk, sizeof junk));
        }
    }
}

static void cmdHog(Line& l) {
    // Holds and touches this many megabytes until the probe ends.
    size_t bytes = static_cast<size_t>(num(l.arg(1))) << 20;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block) std::memset(block, 1, bytes);
    l.r += " " + std::to_string(block != nullptr);
}

static void cmdThreads(Line& l) {
    // Starts this many more threads, which wait until the probe ends.
    int n = static_cast<int>(num(l.arg(1)));
    int started = 0;
    for (int i = 0; i < n; ++i) {
        pthread_t t;
        if (pthread_create(
                &t, nullptr,
                [](void*) -> void* {
                    for (;;) pause();
                },
                nullptr) == 0) {
            pthread_detach(t);
            ++started;
        }
    }
    l.r += " " + std::to_string(started);
}

static void cmdCrash(Line& l) {
    logLine(l.r);
    std::abort();
}

static void cmdNest(Line& l) {
    HWND parent = Main;
    int made = 0;
    DWORD error = 0;
    for (long long i = 0; i < num(l.arg(1)); ++i) {
        HWND h = CreateWindowExW(0, u"ProbeWindow", u"level", WS_CHILD | WS_VISIBLE, 1, 1, 200, 200, parent, nullptr,
                                 Instance, nullptr);
        if (!h) {
            error = GetLastError();
            break;
        }
        parent = h;
        ++made;
    }
    l.r += " " + std::to_string(made) + " " + std::to_string(error) + " " + hex(reinterpret_cast<uintptr_t>(parent));
}

// Makes up to arg 1 of something, one by one, until one fails; the result
// is how many were made and the error of the one that failed (0 if none).
static void makeUntilFailure(Line& l, const std::function<bool(long long)>& make) {
    int made = 0;
    DWORD error = 0;
    for (long long i = 0; i < num(l.arg(1)); ++i) {
        if (!make(i)) {
            error = GetLastError();
            break;
        }
        ++made;
    }
    l.r += " " + std::to_string(made) + " " + std::to_string(error);
}

static void cmdWindows(Line& l) {
    HWND owner = l.arg(2) == "owned" ? Main : nullptr;
    makeUntilFailure(l, [&](long long) {
        return CreateWindowExW(0, u"ProbeWindow", u"many", WS_POPUP, 0, 0, 10, 10, owner, nullptr, Instance, nullptr) !=
               nullptr;
    });
}

static void cmdTextWindows(Line& l) {
    // Hidden windows titled with UNITS units of 'x', until one is refused.
    std::u16string title(static_cast<size_t>(num(l.arg(2))), u'x');
    makeUntilFailure(l, [&](long long) {
        return CreateWindowExW(0, u"ProbeWindow", title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance,
                               nullptr) != nullptr;
    });
}

static void cmdLongTitle(Line& l) {
    // The main window's text: UNITS units of one character (a code, e.g. 0x3042).
    std::u16string text(static_cast<size_t>(num(l.arg(1))), static_cast<char16_t>(num(l.arg(2))));
    SetLastError(0);
    BOOL ok = SetWindowTextW(Main, text.c_str());
    l.r += " " + std::to_string(ok) + " " + std::to_string(ok ? 0 : GetLastError());
}

static void cmdTimers(Line& l) {
    makeUntilFailure(
        l, [](long long i) { return SetTimer(Main, static_cast<UINT_PTR>(1000 + i), 3600000, nullptr) != 0; });
}

static void cmdIcons(Line& l) {
    makeUntilFailure(l, [](long long i) {
        NOTIFYICONDATAW nid = {};
        nid.cbSize = sizeof nid;
        nid.hWnd = Main;
        nid.uID = static_cast<UINT>(i + 1);
        nid.uFlags = NIF_MESSAGE;
        nid.uCallbackMessage = WM_APP + 7;
        return Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
    });
}

static void cmdSetText(Line& l) {
    std::u16string t = wide(l.arg(2));
    SetLastError(0);
    LRESULT v = SendMessageW(reinterpret_cast<HWND>(num(l.arg(1))), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    l.r += " " + std::to_string(v) + " " + std::to_string(GetLastError());
}

static void cmdSendGetText(Line& l) {
    WCHAR buf[128];
    for (auto& ch : buf) ch = u'#';
    int size = static_cast<int>(num(l.arg(2)));
    LRESULT v = SendMessageW(reinterpret_cast<HWND>(num(l.arg(1))), WM_GETTEXT, static_cast<WPARAM>(size),
                             reinterpret_cast<LPARAM>(buf));
    buf[127] = 0;
    l.r +=
        " " + std::to_string(v) + " [" + narrow(buf) + "] " + (size < 127 && buf[size] == u'#' ? "intact" : "overrun");
}

static void cmdCopyData(Line& l) {
    std::string text = l.arg(3);
    COPYDATASTRUCT cds = {};
    cds.dwData = static_cast<ULONG_PTR>(num(l.arg(2)));
    cds.cbData = static_cast<DWORD>(text.size());
    cds.lpData = text.empty() ? nullptr : text.data();
    l.r += " " + std::to_string(SendMessageW(reinterpret_cast<HWND>(num(l.arg(1))), WM_COPYDATA,
                                             reinterpret_cast<WPARAM>(Main), reinterpret_cast<LPARAM>(&cds)));
}

static void cmdRawSend(Line& l) {
    SetLastError(0);
    LRESULT v = SendMessageW(reinterpret_cast<HWND>(num(l.arg(1))), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)),
                             num(l.arg(4)));
    l.r += " " + std::to_string(v) + " " + std::to_string(GetLastError());
}

static void cmdSleep(Line& l) { usleep(static_cast<useconds_t>(num(l.arg(1)) * 1000)); }

static void cmdEchoLoop(Line& l) {
    // WM_ECHO sent to another program's window again and again for MS
    // milliseconds: how many sends, how many answered right, and the three
    // longest round trips in microseconds, longest first.
    HWND to = reinterpret_cast<HWND>(num(l.arg(1)));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(num(l.arg(2)));
    long long n = 0, right = 0, longest[3] = {0, 0, 0};
    while (std::chrono::steady_clock::now() < end) {
        auto t0 = std::chrono::steady_clock::now();
        LRESULT r = SendMessageW(to, WM_ECHO, static_cast<WPARAM>(n), 0);
        long long us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        right += r == static_cast<LRESULT>(n * 2 + 1);
        if (us > longest[2]) {
            longest[2] = us;
            std::sort(longest, longest + 3, std::greater<long long>());
        }
        ++n;
    }
    l.r += " " + std::to_string(n) + " " + std::to_string(right);
    for (long long us : longest) l.r += " " + std::to_string(us);
}

static void cmdHold(Line& l) {
    // Busy elsewhere (its queue unread) until the test makes the file, at most a minute.
    std::string path = std::string(std::getenv("CE_DEVICE_ROOT")) + "/" + l.arg(1);
    logLine("HOLDING");
    bool released = false;
    for (int i = 0; i < 6000 && !released; ++i) {
        released = access(path.c_str(), F_OK) == 0;
        if (!released) usleep(10000);
    }
    l.r += released ? " 1" : " 0";
}

static void cmdFlood(Line& l) {
    // COUNT posts, wParam numbering them: how many were taken, how many
    // refused, the first refused and its error.
    HWND to = reinterpret_cast<HWND>(num(l.arg(1)));
    UINT msg = static_cast<UINT>(num(l.arg(2)));
    long long count = num(l.arg(3)), taken = 0, refused = 0, first = -1;
    DWORD error = 0;
    for (long long i = 0; i < count; ++i) {
        if (PostMessageW(to, msg, static_cast<WPARAM>(taken), 0)) {
            ++taken;
            continue;
        }
        error = GetLastError();
        if (first < 0) first = i;
        ++refused;
    }
    l.r += " " + std::to_string(taken) + " " + std::to_string(refused) + " " + std::to_string(first) + " " +
           std::to_string(error);
}

// The message countmsg counts (not logged), how long each takes, how many
// came and whether their wParams ran 0, 1, 2, ...
static UINT CountedMsg;
static long long CountDelayUs, Counted;
static bool CountedInOrder = true;

static void cmdCountMsg(Line& l) {
    CountedMsg = static_cast<UINT>(num(l.arg(1)));
    CountDelayUs = num(l.arg(2));
    Counted = 0;
    CountedInOrder = true;
}

static void cmdCounted(Line& l) {
    l.r += " " + std::to_string(Counted) + " " + (CountedInOrder ? "inorder" : "disorder");
}

static void cmdMsgLoop(Line& l) {
    // N messages posted to the main window and dispatched, each handler
    // sending one more to it; then 2N direct calls of the window procedure.
    long long n = num(l.arg(1));
    auto t0 = std::chrono::steady_clock::now();
    MSG m;
    for (long long i = 0; i < n; ++i) {
        PostMessageW(Main, WM_LOOP_POSTED, static_cast<WPARAM>(i), 0);
        while (PeekMessageW(&m, Main, WM_LOOP_POSTED, WM_LOOP_POSTED, PM_REMOVE)) DispatchMessageW(&m);
    }
    auto t1 = std::chrono::steady_clock::now();
    WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Main, GWL_WNDPROC));
    LRESULT sum = 0;
    for (long long i = 0; i < 2 * n; ++i) sum += proc(Main, WM_LOOP_SENT, static_cast<WPARAM>(i), 0);
    auto t2 = std::chrono::steady_clock::now();
    auto us = [](auto d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); };
    l.r += " " + std::to_string(n) + " " + std::to_string(us(t1 - t0)) + " " + std::to_string(us(t2 - t1)) +
           (sum ? "" : " none");
}

struct Command {
    const char* name;
    void (*run)(Line&);
    const char* usage;
};

static void cmdHelp(Line& l);

static const Command kCommands[] = {
    {"findwindow", cmdFindWindow, "findwindow|CLASS|TITLE: FindWindowW (\"-\" for no class or title)"},
    {"enumwindows", cmdEnumWindows,
     "enumwindows[|describe|hide]: the windows EnumWindows gives; described, or the probe hidden from the callback"},
    {"post", cmdPost, "post|HWND|MSG|WPARAM|LPARAM: PostMessageW; the result and the error"},
    {"send", cmdSend, "send|HWND|MSG|WPARAM|LPARAM: SendMessageW's result"},
    {"settimer", cmdSetTimer, "settimer|ID|MS: a timer of the main window"},
    {"killtimer", cmdKillTimer, "killtimer|ID: KillTimer of the main window"},
    {"msgbox", cmdMessageBox, "msgbox|TYPE|TEXT|CAPTION: MessageBoxW over the main window (\"-\": no caption)"},
    {"getcetype", cmdGetCeType, "getcetype|WHICH: GetCeType"},
    {"traycreate", cmdTrayIcon, "traycreate|own or none|TIP: TrayIconCreate; the icon counts before and after"},
    {"trayswap", cmdTrayIcon, "trayswap|own or none|TIP: TrayIconSwap; the icon counts before and after"},
    {"traycreateex", cmdTrayCreateEx, "traycreateex|none or ID=TEXT,...|TIP: TrayIconCreateEx with that menu"},
    {"fillwindows", cmdFillWindows,
     "fillwindows[|N]: hidden windows until the quota refuses one, then N of them destroyed"},
    {"traycreate-null", cmdTrayCreateNull, "traycreate-null: TrayIconCreate without an owner window"},
    {"traydelete", cmdTrayDelete, "traydelete: TrayIconDelete"},
    {"loadownicon", cmdLoadOwnIcon, "loadownicon: the probe's icon 1; the icon count"},
    {"destroyownicon", cmdDestroyOwnIcon, "destroyownicon: DestroyIcon of the probe's icon"},
    {"iconcount", cmdIconCount, "iconcount: the icons the probe holds"},
    {"createprocess", cmdCreateProcess, "createprocess|PATH: ok PID, or fail ERROR"},
    {"terminate", cmdTerminate, "terminate|PID|CODE: TerminateProcess; the result and the error"},
    {"exitcode", cmdExitCode, "exitcode|PID: GetExitCodeProcess"},
    {"snapshot", cmdSnapshot, "snapshot: each process as NAME:PID:THREADS"},
    {"regset", cmdRegSet, "regset|SUBKEY|NAME|TEXT: a REG_SZ value below HKLM; the error and the disposition"},
    {"regsetraw", cmdRegSetRaw, "regsetraw|SUBKEY|NAME|TYPE|TEXT: TEXT's UTF-16 code units without a terminator"},
    {"regget", cmdRegGet, "regget|SUBKEY|NAME: the error and the text"},
    {"regdelete", cmdRegDelete, "regdelete|SUBKEY|NAME: RegDeleteValueW's error"},
    {"findfiles", cmdFindFiles, "findfiles|PATTERN: the names found (folders with /), or none ERROR"},
    {"attributes", cmdAttributes, "attributes|PATH: GetFileAttributesW"},
    {"version", cmdVersion, "version: major, minor and platform"},
    {"ticks", cmdTicks, "ticks: GetTickCount"},
    {"memory", cmdMemory, "memory: program memory total and free, store size and free"},
    {"loadlibrary", cmdLoadLibrary,
     "loadlibrary|DLL[|NAME or ORDINAL]: loaded, the error, and whether the export is there"},
    {"sameproc", cmdSameProc, "sameproc|DLL|NAME|ORDINAL: whether the export by that name is the one by that ordinal"},
    {"findresource", cmdFindResource, "findresource|TYPE|NAME or ID: a resource of Quillet.dll: found, loaded, size"},
    {"sipshow", cmdSipShow, "sipshow|0 or 1: SipShow"},
    {"center", cmdCenter, "center|HWND: SetCenterWindow"},
    {"moveto", cmdMoveTo, "moveto|HWND|X|Y: SetWindowPos without a size"},
    {"displaymenu", cmdDisplayMenu, "displaymenu|ITEM...: DisplayPopupMenu owned by the main window"},
    {"setfilename", cmdSetFileName, "setfilename: SetFileName's result and buffer"},
    {"setfilenamepspc", cmdSetFileName, "setfilenamepspc: SetFileNamePsPC's result and buffer"},
    {"toplevels", cmdTopLevels, "toplevels|N|PREFIX: N more visible unowned windows titled PREFIX0, PREFIX1, ..."},
    {"child", cmdChild, "child|TITLE: a visible child window of the main window"},
    {"dialog", cmdDialog, "dialog|PARAM: the test dialog (template 300) and its result"},
    {"menu", cmdMenu, "menu|FLAGS|X|Y|ITEM...: TrackPopupMenuEx (\"-\" a separator, \"~text\" grayed, ids from 1)"},
    {"lists", cmdLists, "lists: the tree-and-list dialog (template 301); the selected row"},
    {"openfile", cmdOpenFile, "openfile|FILTER INDEX: GetOpenFileNameW; the result and the file"},
    {"relay", cmdRelay, "relay: the library's hidden \"POPUP\" template as a modeless dialog"},
    {"dirname", cmdDirName, "dirname: SetDirectryName's result and buffer"},
    {"treerows", cmdTreeRows, "treerows|TITLE: the count and items of that window's folder tree"},
    {"treeselect", cmdTreeSelect, "treeselect|TITLE|TEXT: selects that item of the window's folder tree"},
    {"loadstring", cmdLoadString, "loadstring|ID: a string of Quillet.dll"},
    {"wsprintf", cmdWsprintf, "wsprintf|FORMAT|TEXT|NUMBER: wsprintfW's count and text"},
    {"title", cmdTitle, "title|TEXT: SetWindowTextW of the main window"},
    {"gettext", cmdGetText, "gettext|HWND|SIZE: GetWindowTextW and the class name"},
    {"show", cmdShow, "show|SW: ShowWindow of the main window"},
    {"visible", cmdVisible, "visible|HWND: IsWindowVisible"},
    {"foreground", cmdForeground, "foreground|HWND: SetForegroundWindow"},
    {"getforeground", cmdGetForeground, "getforeground: GetForegroundWindow"},
    {"getactive", cmdGetActive, "getactive: GetActiveWindow"},
    {"setfocus", cmdSetFocus, "setfocus|HWND: SetFocus; the window it returned and the error"},
    {"getfocus", cmdGetFocus, "getfocus: GetFocus"},
    {"setcapture", cmdSetCapture, "setcapture|HWND: SetCapture; the window it returned"},
    {"releasecapture", cmdReleaseCapture, "releasecapture: ReleaseCapture"},
    {"parent", cmdParent, "parent|HWND: GetParent"},
    {"rect", cmdRect, "rect|HWND: the window rectangle, the client width and height"},
    {"move", cmdMove, "move|X|Y|W|H: SetWindowPos of the main window"},
    {"popup", cmdPopup, "popup|TITLE: a visible top-level window owned by the main window"},
    {"destroy", cmdDestroy, "destroy|HWND: DestroyWindow"},
    {"quit", cmdQuit, "quit|CODE: PostQuitMessage"},
    {"exit", cmdExit, "exit|CODE: ExitProcess, after the result line"},
    {"garbage", cmdGarbage, "garbage: nonsense written into the probe's connection to the device"},
    {"hog", cmdHog, "hog|MB: holds and touches that many megabytes"},
    {"threads", cmdThreads, "threads|N: N more threads that wait"},
    {"crash", cmdCrash, "crash: abort(), after the result line"},
    {"nest", cmdNest, "nest|N: N child windows, each inside the one before"},
    {"windows", cmdWindows, "windows|N[|owned]: N hidden top-level windows"},
    {"textwindows", cmdTextWindows,
     "textwindows|N|UNITS: up to N hidden windows titled with UNITS units, until one is refused"},
    {"longtitle", cmdLongTitle,
     "longtitle|UNITS|CODE: SetWindowTextW of the main window, UNITS units of character CODE"},
    {"timers", cmdTimers, "timers|N: N timers of the main window, ids from 1000, an hour apart"},
    {"icons", cmdIcons, "icons|N: N notification icons of the main window, ids from 1"},
    {"settext", cmdSetText, "settext|HWND|TEXT: WM_SETTEXT; the result and the error"},
    {"sendgettext", cmdSendGetText,
     "sendgettext|HWND|SIZE: WM_GETTEXT into a SIZE-character buffer; whether it overran"},
    {"copydata", cmdCopyData, "copydata|HWND|TAG|TEXT: WM_COPYDATA with TEXT's UTF-8 bytes"},
    {"rawsend", cmdRawSend, "rawsend|HWND|MSG|WPARAM|LPARAM: SendMessageW; the result and the error"},
    {"sleep", cmdSleep, "sleep|MS: busy elsewhere, answering nothing (a hung program)"},
    {"echoloop", cmdEchoLoop,
     "echoloop|HWND|MS: WM_ECHO sent for MS ms; sends, right answers, the three longest round trips in us"},
    {"hold", cmdHold, "hold|FILE: busy elsewhere (logs HOLDING) until FILE exists in the device's root"},
    {"flood", cmdFlood,
     "flood|HWND|MSG|COUNT: COUNT posts numbered in wParam; taken, refused, the first refused, its error"},
    {"countmsg", cmdCountMsg, "countmsg|MSG|US: counts MSG on the main window (unlogged), each taking US microseconds"},
    {"counted", cmdCounted, "counted: how many countmsg counted, and whether in order"},
    {"help", cmdHelp, "help: a USAGE line for each command"},
    {"msgloop", cmdMsgLoop,
     "msgloop|N: N posted messages dispatched, each sending one more (unlogged); N, their microseconds, and those "
     "of 2N direct calls of the window procedure"},
};

static void cmdHelp(Line&) {
    for (const Command& c : kCommands) logLine(std::string("USAGE ") + c.usage);
}

// Runs one script line through its command's handler and logs the result.
static void runLine(const std::string& text) {
    Line l;
    l.a = split(text, '|');
    l.r = "RESULT " + l.name();
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (l.name() == c.name) command = &c;
    if (command)
        command->run(l);
    else
        l.r += " unknown";
    logLine(l.r);
}

static void runScript(WPARAM n) {
    std::string path = std::string(std::getenv("CE_DEVICE_ROOT")) + "/probe-" + Name + ".cmd." + std::to_string(n);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        logLine("RESULT script missing " + path);
        return;
    }
    char buf[4096];
    std::vector<std::string> lines;
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    std::fclose(f);
    for (auto& l : lines) runLine(l);
    logLine("DONE " + std::to_string(n));
}

// Whether a window procedure call is a posted message: the innermost
// DispatchMessageW hands over this very message and no call has claimed that
// dispatch yet (a message sent alike from inside it comes later).
static bool isPosted(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static unsigned long claimed = 0;
    MSG d;
    unsigned long serial = CeDiagDispatch(&d);
    if (!serial || serial == claimed || d.hwnd != hwnd || d.message != msg || d.wParam != wParam || d.lParam != lParam)
        return false;
    claimed = serial;
    return true;
}

static LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LOOP_POSTED) return SendMessageW(hwnd, WM_LOOP_SENT, wParam, 0);
    if (msg == WM_LOOP_SENT) return static_cast<LRESULT>(wParam + 1);
    if (CountedMsg && msg == CountedMsg && hwnd == Main) {
        if (static_cast<long long>(wParam) != Counted) CountedInOrder = false;
        ++Counted;
        if (CountDelayUs) usleep(static_cast<useconds_t>(CountDelayUs));
        return 0;
    }
    bool posted = isPosted(hwnd, msg, wParam, lParam);
    if (hwnd == Main || msg == WM_CREATE)
        logLine("MSG " + std::to_string(msg) + " " + std::to_string(wParam) + " " + std::to_string(lParam) +
                (posted ? " posted" : " sent"));
    switch (msg) {
    case WM_RUN_SCRIPT: runScript(wParam); return 0;
    case WM_ECHO: return static_cast<LRESULT>(wParam * 2 + 1);
    case WM_COPYDATA: {
        auto cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string text(static_cast<const char*>(cds->lpData) ? static_cast<const char*>(cds->lpData) : "",
                         cds->cbData);
        logLine("COPYDATA " + std::to_string(cds->dwData) + " " + text);
        return static_cast<LRESULT>(cds->cbData) + 1000;
    }
    case WM_COMMAND:
        // The command 777 takes the tray icon down from inside the command,
        // as a program's "quit" item would.
        if (hwnd == Main && LOWORD(wParam) == 777) logLine("TRAYDELETE " + std::to_string(TrayIconDelete()));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        if (hwnd == Main) PostQuitMessage(7);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int) {
    Instance = hInstance;
    Name = ce::utf16ToUtf8(lpCmdLine ? std::u16string(lpCmdLine) : std::u16string());
    size_t sp = Name.find(' ');
    std::string options = sp == std::string::npos ? "" : Name.substr(sp + 1);
    if (sp != std::string::npos) Name = Name.substr(0, sp);
    if (Name.empty()) Name = "probe";
    std::string logPath = std::string(std::getenv("CE_DEVICE_ROOT")) + "/probe-" + Name + ".log";
    Log = std::fopen(logPath.c_str(), "a");
    logLine("START " + std::to_string(GetCurrentProcessId()));
    // "class=NAME" gives the main window another class.
    std::u16string cls = u"ProbeWindow";
    size_t cp = options.find("class=");
    if (cp != std::string::npos) cls = ce::utf8ToUtf16(options.substr(cp + 6, options.find(' ', cp) - cp - 6));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = u"ProbeWindow";
    RegisterClassW(&wc);
    if (cls != u"ProbeWindow") {
        wc.lpszClassName = cls.c_str();
        RegisterClassW(&wc);
    }
    std::u16string title = ce::utf8ToUtf16(Name);
    DWORD style = options.find("hidden") != std::string::npos ? 0 : WS_VISIBLE;
    Main = CreateWindowExW(0, cls.c_str(), title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
    logLine("HWND " + hex(reinterpret_cast<uintptr_t>(Main)));
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    logLine("END " + std::to_string(m.wParam));
    return static_cast<int>(m.wParam);
}
