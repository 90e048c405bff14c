// windriver.cpp: the Wine tests' hands and eyes, a Windows console program
// run under the same Wine as the programs it drives. Each run does one step
// as a person would (a real click or key through SendInput) or reads what
// the screen shows (windows, a menu, a dialog's controls, a list's rows, a
// tree's items) and prints it as one JSON document in UTF-8. A step that
// cannot be done prints why on stderr and exits with status 1.
//
//   windows                              visible top-level windows, topmost first
//   wait-window CLASS TITLE MS           a visible top-level window ("-": any)
//   wait-class CLASS MS                  a window of the class, shown or hidden
//   wait-gone TITLE MS                   until no visible top-level window has the title
//   tray-click SLOT [right]              the notification icon in that slot, from the right
//   menu MS                              the open popup menu's items
//   menu-click TEXT MS                   clicks the open menu's item with that text (again while the menu stays open)
//   window TITLE MS                      a shown top-level window (a dialog, say):
//                                        caption, dialog base units, child windows in Z order
//   click WINDOW ID                      clicks the middle of a window's child
//   list WINDOW ID                       a list view's rows (texts and rectangles)
//   list-click WINDOW ID TEXT            clicks the row whose first column is TEXT
//   tree WINDOW ID                       a tree view's items, depth first
//   tree-click WINDOW ID TEXT            clicks the visible item with that text
//   key NAME                             Enter, Escape, Tab, Down, Up, Space
//   shot FILE                            the screen as a 32-bit BMP file
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "winspy.h"

namespace {

// ---- output ---------------------------------------------------------------

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size, NULL, NULL);
    return out;
}

std::string Quote(const std::wstring& text) {
    std::string in = Utf8(text);
    std::string out = "\"";
    for (unsigned char c : in) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string Rect(const RECT& r) {
    char text[96];
    snprintf(text, sizeof(text), "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
    return text;
}

std::string Number(long long n) { return std::to_string(n); }

std::string Handle(HWND hwnd) { return Number((long long)(ULONG_PTR)hwnd); }

void Print(const std::string& json) {
    std::string line = json + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), (DWORD)line.size(), &written, NULL);
}

int Fail(const std::string& why) {
    std::string line = "windriver: " + why + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), (DWORD)line.size(), &written, NULL);
    return 1;
}

// ---- windows ----------------------------------------------------------------

std::wstring ClassOf(HWND hwnd) {
    WCHAR name[256] = {0};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// The text as the window itself answers WM_GETTEXT, across processes.
std::wstring TextOf(HWND hwnd) {
    WCHAR text[1024] = {0};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    for (HWND w = GetTopWindow(NULL); w != NULL; w = GetWindow(w, GW_HWNDNEXT)) windows.push_back(w);
    return windows;
}

// Waits for a visible top-level window with that class and title ("-" for
// any); NULL after ms milliseconds. A short sleep between looks: the driver
// waits on other processes, which tell it nothing.
HWND WaitWindow(const std::wstring& cls, const std::wstring& title, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND w : TopLevelWindows()) {
            if (!IsWindowVisible(w)) continue;
            if (cls != L"-" && ClassOf(w) != cls) continue;
            if (title != L"-" && TextOf(w) != title) continue;
            return w;
        }
        if (GetTickCount() - start >= ms) return NULL;
        Sleep(50);
    }
}

HWND FindShown(const std::wstring& title) { return WaitWindow(L"-", title, 20000); }

std::string WindowJson(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return "{\"hwnd\":" + Handle(w) + ",\"class\":" + Quote(ClassOf(w)) + ",\"title\":" + Quote(TextOf(w)) +
           ",\"pid\":" + Number(pid) + ",\"owner\":" + Handle(GetWindow(w, GW_OWNER)) + ",\"rect\":" + Rect(r) + "}";
}

// ---- input ------------------------------------------------------------------

void MouseAt(int x, int y, DWORD down, DWORD up) {
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3];
    ZeroMemory(input, sizeof(input));
    for (INPUT& i : input) {
        i.type = INPUT_MOUSE;
        i.mi.dx = (LONG)(((long long)x * 65536 + width / 2) / width);
        i.mi.dy = (LONG)(((long long)y * 65536 + height / 2) / height);
    }
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = down | MOUSEEVENTF_ABSOLUTE;
    input[2].mi.dwFlags = up | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, input, sizeof(INPUT));
}

void Click(int x, int y, bool right = false) {
    if (right)
        MouseAt(x, y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    else
        MouseAt(x, y, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void ClickMiddle(const RECT& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Keys go where the focus is when they are queued: after a click into a
// window, the next step waits until that window has come forward (on a
// busy machine Wine may take seconds), so that a key pressed next reaches
// it; or until the click has closed it.
void SettleOn(HWND clicked) {
    HWND root = GetAncestor(clicked, GA_ROOT);
    DWORD start = GetTickCount();
    while (IsWindow(root) && IsWindowVisible(root) && GetForegroundWindow() != root &&
           GetTickCount() - start < 20000)
        Sleep(20);
}

bool KeyCode(const std::wstring& name, WORD* vk) {
    static const struct {
        const wchar_t* name;
        WORD vk;
    } keys[] = {{L"Enter", VK_RETURN}, {L"Escape", VK_ESCAPE}, {L"Tab", VK_TAB},
                {L"Down", VK_DOWN},    {L"Up", VK_UP},         {L"Space", VK_SPACE}};
    for (const auto& k : keys) {
        if (name == k.name) {
            *vk = k.vk;
            return true;
        }
    }
    return false;
}

void Key(WORD vk) {
    INPUT input[2];
    ZeroMemory(input, sizeof(input));
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = vk;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// ---- the hook DLL -------------------------------------------------------------

struct SpyAnswer {
    ULONG_PTR kind = 0;
    std::vector<BYTE> data;
};
SpyAnswer Answer;

LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        const COPYDATASTRUCT* copy = (const COPYDATASTRUCT*)lParam;
        Answer.kind = copy->dwData;
        const BYTE* bytes = (const BYTE*)copy->lpData;
        Answer.data.assign(bytes, bytes + copy->cbData);
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Asks the hook inside the thread that owns target; the answer arrives as
// WM_COPYDATA while this thread waits for the request to be handled.
bool AskSpy(HWND target, const wchar_t* request, ULONG_PTR kind) {
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring dll(path, length);
    dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"winspy.dll";
    HMODULE spy = LoadLibraryW(dll.c_str());
    HOOKPROC hook = spy ? (HOOKPROC)(void*)GetProcAddress(spy, "WineDriverHook") : NULL;
    if (hook == NULL) return false;

    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = ReplyProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"WineDriverReply";
    RegisterClassW(&wc);
    HWND reply = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);

    DWORD thread = GetWindowThreadProcessId(target, NULL);
    HHOOK hooked = SetWindowsHookExW(WH_CALLWNDPROC, hook, spy, thread);
    Answer = SpyAnswer();
    DWORD_PTR ignored = 0;
    if (hooked != NULL) {
        SendMessageTimeoutW(target, RegisterWindowMessageW(request), (WPARAM)reply, 0, SMTO_NORMAL, 20000, &ignored);
        UnhookWindowsHookEx(hooked);
    }
    DestroyWindow(reply);
    return Answer.kind == kind;
}

// ---- another process's memory (list and tree views take pointers) -----------

class Remote {
public:
    Remote(HWND owner, size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_ != NULL)
            memory_ = (BYTE*)VirtualAllocEx(process_, NULL, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~Remote() {
        if (memory_ != NULL) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_ != NULL) CloseHandle(process_);
    }
    bool ok() const { return memory_ != NULL; }
    BYTE* at(size_t offset) const { return memory_ + offset; }
    bool write(size_t offset, const void* data, size_t size) {
        return WriteProcessMemory(process_, memory_ + offset, data, size, NULL);
    }
    bool read(size_t offset, void* data, size_t size) {
        return ReadProcessMemory(process_, memory_ + offset, data, size, NULL);
    }

private:
    HANDLE process_ = NULL;
    BYTE* memory_ = NULL;
    size_t size_;
};

const size_t kTextOffset = 1024;
const int kTextMax = 512;

struct Row {
    std::vector<std::wstring> texts;
    RECT rect;
    bool selected;
};

std::vector<Row> ListRows(HWND list) {
    std::vector<Row> rows;
    Remote remote(list, kTextOffset + kTextMax * sizeof(WCHAR));
    if (!remote.ok()) return rows;
    HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
    int columns = header != NULL ? (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 1;
    if (columns < 1) columns = 1;
    int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
        Row row;
        for (int c = 0; c < columns; c++) {
            LVITEMW item;
            ZeroMemory(&item, sizeof(item));
            item.iSubItem = c;
            item.pszText = (LPWSTR)remote.at(kTextOffset);
            item.cchTextMax = kTextMax;
            WCHAR text[kTextMax] = {0};
            remote.write(0, &item, sizeof(item));
            remote.write(kTextOffset, text, sizeof(text));
            SendMessageW(list, LVM_GETITEMTEXTW, i, (LPARAM)remote.at(0));
            remote.read(kTextOffset, text, sizeof(text));
            text[kTextMax - 1] = 0;
            row.texts.push_back(text);
        }
        RECT rect = {LVIR_BOUNDS, 0, 0, 0};
        remote.write(0, &rect, sizeof(rect));
        if (!SendMessageW(list, LVM_GETITEMRECT, i, (LPARAM)remote.at(0)))
            SetRectEmpty(&rect);
        else
            remote.read(0, &rect, sizeof(rect));
        row.rect = rect;
        row.selected = SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) != 0;
        rows.push_back(row);
    }
    return rows;
}

struct TreeItem {
    HTREEITEM item;
    int level;
    std::wstring text;
    bool children;
    bool expanded;
    bool selected;
    bool shown;
    RECT rect;
};

void TreeWalk(HWND tree, Remote& remote, HTREEITEM item, int level, std::vector<TreeItem>& out) {
    for (; item != NULL && out.size() < 1000;
         item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        TVITEMW info;
        ZeroMemory(&info, sizeof(info));
        info.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_STATE | TVIF_HANDLE;
        info.hItem = item;
        info.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
        info.pszText = (LPWSTR)remote.at(kTextOffset);
        info.cchTextMax = kTextMax;
        remote.write(0, &info, sizeof(info));
        SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)remote.at(0));
        remote.read(0, &info, sizeof(info));
        WCHAR text[kTextMax] = {0};
        remote.read(kTextOffset, text, sizeof(text));
        text[kTextMax - 1] = 0;

        TreeItem t;
        t.item = item;
        t.level = level;
        t.text = text;
        t.children = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item) != 0;
        t.expanded = (info.state & TVIS_EXPANDED) != 0;
        t.selected = (info.state & TVIS_SELECTED) != 0;
        // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
        RECT rect;
        memcpy(&rect, &item, sizeof(item));
        remote.write(0, &rect, sizeof(rect));
        t.shown = SendMessageW(tree, TVM_GETITEMRECT, TRUE, (LPARAM)remote.at(0)) != 0;
        if (t.shown)
            remote.read(0, &rect, sizeof(rect));
        else
            SetRectEmpty(&rect);
        t.rect = rect;
        out.push_back(t);
        TreeWalk(tree, remote, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item), level + 1,
                 out);
    }
}

std::vector<TreeItem> TreeItems(HWND tree) {
    std::vector<TreeItem> items;
    Remote remote(tree, kTextOffset + kTextMax * sizeof(WCHAR));
    if (remote.ok()) TreeWalk(tree, remote, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0, items);
    return items;
}

// ---- steps ------------------------------------------------------------------

int CmdWindows() {
    std::string out = "[";
    for (HWND w : TopLevelWindows()) {
        if (!IsWindowVisible(w)) continue;
        if (out.size() > 1) out += ",";
        out += WindowJson(w);
    }
    Print(out + "]");
    return 0;
}

int CmdWaitWindow(const std::wstring& cls, const std::wstring& title, DWORD ms) {
    HWND w = WaitWindow(cls, title, ms);
    if (w == NULL) return Fail("no window " + Utf8(cls) + " " + Utf8(title));
    Print(WindowJson(w));
    return 0;
}

int CmdWaitGone(const std::wstring& title, DWORD ms) {
    DWORD start = GetTickCount();
    HWND shown;
    while ((shown = WaitWindow(L"-", title, 0)) != NULL) {
        if (GetTickCount() - start >= ms) return Fail("still shown: " + WindowJson(shown));
        Sleep(50);
    }
    Print("{}");
    return 0;
}

// Notification icons sit in the taskbar's right end, 20 pixels a slot, the
// first one put up in the rightmost slot.
int CmdTrayClick(int slot, bool right) {
    HWND tray = FindWindowW(L"Shell_TrayWnd", NULL);
    RECT r;
    if (tray == NULL || !GetWindowRect(tray, &r)) return Fail("no taskbar");
    Click(r.right - 10 - 20 * slot, (r.top + r.bottom) / 2, right);
    Print("{}");
    return 0;
}

bool ReadMenu(DWORD ms, std::vector<SpyMenuItem>* items) {
    HWND menu = WaitWindow(L"#32768", L"-", ms);
    if (menu == NULL || !AskSpy(menu, SPY_MENU_REQUEST, SPY_REPLY_MENU)) return false;
    size_t count = Answer.data.size() / sizeof(SpyMenuItem);
    items->resize(count);
    if (count) memcpy(items->data(), Answer.data.data(), count * sizeof(SpyMenuItem));
    return true;
}

int CmdMenu(DWORD ms) {
    std::vector<SpyMenuItem> items;
    if (!ReadMenu(ms, &items)) return Fail("no open menu");
    std::string out = "[";
    for (const SpyMenuItem& item : items) {
        if (out.size() > 1) out += ",";
        out += "{\"id\":" + Number((int)item.id) + ",\"text\":" + Quote(item.text) +
               ",\"separator\":" + ((item.state & MF_SEPARATOR) ? "true" : "false") +
               ",\"grayed\":" + ((item.state & MF_GRAYED) ? "true" : "false") + ",\"rect\":" + Rect(item.rect) + "}";
    }
    Print(out + "]");
    return 0;
}

int CmdMenuClick(const std::wstring& text, DWORD ms) {
    std::vector<SpyMenuItem> items;
    if (!ReadMenu(ms, &items)) return Fail("no open menu");
    HWND menu = WaitWindow(L"#32768", L"-", 0);
    for (const SpyMenuItem& item : items) {
        if (text != item.text) continue;
        // A click that comes before the menu takes input (Wine's first
        // start in a new prefix is slow) leaves the menu open: the click is
        // given again. A click the menu took closes it, whatever it does.
        for (int attempt = 0; attempt < 3; ++attempt) {
            ClickMiddle(item.rect);
            DWORD start = GetTickCount();
            while (menu != NULL && IsWindow(menu) && IsWindowVisible(menu) && GetTickCount() - start < 2000) Sleep(50);
            if (menu == NULL || !IsWindow(menu) || !IsWindowVisible(menu)) {
                Print("{}");
                return 0;
            }
        }
        return Fail("the menu stayed open after three clicks on " + Utf8(text));
    }
    return Fail("no menu item " + Utf8(text));
}

int CmdWaitClass(const std::wstring& cls, DWORD ms) {
    DWORD start = GetTickCount();
    HWND w;
    while ((w = FindWindowW(cls.c_str(), NULL)) == NULL) {
        if (GetTickCount() - start >= ms) return Fail("no window of class " + Utf8(cls));
        Sleep(50);
    }
    Print(WindowJson(w));
    return 0;
}

// The units come from the window's own thread: MapDialogRect of a window
// that is not a dialog answers nothing.
int CmdWindow(const std::wstring& title, DWORD ms) {
    HWND dialog = WaitWindow(L"-", title, ms);
    if (dialog == NULL) return Fail("no window " + Utf8(title));
    RECT units = {0, 0, 0, 0};
    if (AskSpy(dialog, SPY_UNITS_REQUEST, SPY_REPLY_UNITS) && Answer.data.size() == sizeof(RECT))
        memcpy(&units, Answer.data.data(), sizeof(RECT));
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, NULL, (POINT*)&client, 2);
    std::string controls = "[";
    for (HWND c = GetWindow(dialog, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        OffsetRect(&r, -client.left, -client.top);
        if (controls.size() > 1) controls += ",";
        controls += "{\"hwnd\":" + Handle(c) + ",\"class\":" + Quote(ClassOf(c)) +
                    ",\"id\":" + Number(GetDlgCtrlID(c)) + ",\"text\":" + Quote(TextOf(c)) +
                    ",\"style\":" + Number((DWORD)GetWindowLongW(c, GWL_STYLE)) +
                    ",\"visible\":" + (IsWindowVisible(c) ? "true" : "false") + ",\"rect\":" + Rect(r) + "}";
    }
    Print("{\"hwnd\":" + Handle(dialog) + ",\"class\":" + Quote(ClassOf(dialog)) +
          ",\"title\":" + Quote(TextOf(dialog)) + ",\"rect\":" + Rect(window) + ",\"client\":" + Rect(client) +
          ",\"units\":[" + Number(units.right) + "," + Number(units.bottom) + "],\"controls\":" + controls + "]}");
    return 0;
}

HWND Control(const std::wstring& dialogTitle, int id) {
    HWND dialog = FindShown(dialogTitle);
    return dialog != NULL ? GetDlgItem(dialog, id) : NULL;
}

int CmdClick(const std::wstring& dialogTitle, int id) {
    HWND control = Control(dialogTitle, id);
    RECT r;
    if (control == NULL || !GetWindowRect(control, &r)) return Fail("no control " + Number(id));
    ClickMiddle(r);
    SettleOn(control);
    Print("{}");
    return 0;
}

int CmdList(const std::wstring& dialogTitle, int id) {
    HWND list = Control(dialogTitle, id);
    if (list == NULL) return Fail("no list " + Number(id));
    std::string out = "[";
    for (const Row& row : ListRows(list)) {
        if (out.size() > 1) out += ",";
        std::string texts = "[";
        for (const std::wstring& t : row.texts) texts += (texts.size() > 1 ? "," : "") + Quote(t);
        out += "{\"texts\":" + texts + "],\"selected\":" + (row.selected ? "true" : "false") +
               ",\"rect\":" + Rect(row.rect) + "}";
    }
    Print(out + "]");
    return 0;
}

int CmdListClick(const std::wstring& dialogTitle, int id, const std::wstring& text) {
    HWND list = Control(dialogTitle, id);
    if (list == NULL) return Fail("no list " + Number(id));
    for (const Row& row : ListRows(list)) {
        if (!row.texts.empty() && row.texts[0] == text && !IsRectEmpty(&row.rect)) {
            RECT r = row.rect;
            MapWindowPoints(list, NULL, (POINT*)&r, 2);
            // The first column's text, not the middle of a full row.
            Click(r.left + 8, (r.top + r.bottom) / 2);
            SettleOn(list);
            Print("{}");
            return 0;
        }
    }
    return Fail("no row " + Utf8(text));
}

int CmdTree(const std::wstring& dialogTitle, int id) {
    HWND tree = Control(dialogTitle, id);
    if (tree == NULL) return Fail("no tree " + Number(id));
    std::string out = "[";
    for (const TreeItem& t : TreeItems(tree)) {
        if (out.size() > 1) out += ",";
        out += "{\"text\":" + Quote(t.text) + ",\"level\":" + Number(t.level) +
               ",\"children\":" + (t.children ? "true" : "false") + ",\"expanded\":" + (t.expanded ? "true" : "false") +
               ",\"selected\":" + (t.selected ? "true" : "false") + ",\"shown\":" + (t.shown ? "true" : "false") +
               ",\"rect\":" + Rect(t.rect) + "}";
    }
    Print(out + "]");
    return 0;
}

int CmdTreeClick(const std::wstring& dialogTitle, int id, const std::wstring& text) {
    HWND tree = Control(dialogTitle, id);
    if (tree == NULL) return Fail("no tree " + Number(id));
    for (const TreeItem& t : TreeItems(tree)) {
        if (t.shown && t.text == text) {
            RECT r = t.rect;
            MapWindowPoints(tree, NULL, (POINT*)&r, 2);
            ClickMiddle(r);
            SettleOn(tree);
            Print("{}");
            return 0;
        }
    }
    return Fail("no shown tree item " + Utf8(text));
}

int CmdKey(const std::wstring& name) {
    WORD vk = 0;
    if (!KeyCode(name, &vk)) return Fail("unknown key " + Utf8(name));
    Key(vk);
    Print("{}");
    return 0;
}

// The whole screen, top-down, 32 bits a pixel.
int CmdShot(const std::wstring& file) {
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);

    DWORD pixels = (DWORD)width * (DWORD)height * 4;
    BITMAPFILEHEADER head;
    ZeroMemory(&head, sizeof(head));
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof(head) + sizeof(info.bmiHeader);
    head.bfSize = head.bfOffBits + pixels;
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    bool ok = out != INVALID_HANDLE_VALUE && WriteFile(out, &head, sizeof(head), &written, NULL) &&
              WriteFile(out, &info.bmiHeader, sizeof(info.bmiHeader), &written, NULL) &&
              WriteFile(out, bits, pixels, &written, NULL);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    if (!ok) return Fail("cannot write " + Utf8(file));
    Print("{}");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> a(argv + 1, argv + argc);
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::wstring(); };
    auto num = [&](size_t i) { return i < a.size() ? _wtoi(a[i].c_str()) : 0; };
    const std::wstring& cmd = arg(0);
    if (cmd == L"windows") return CmdWindows();
    if (cmd == L"wait-window" && a.size() == 4) return CmdWaitWindow(arg(1), arg(2), num(3));
    if (cmd == L"wait-gone" && a.size() == 3) return CmdWaitGone(arg(1), num(2));
    if (cmd == L"tray-click" && a.size() >= 2) return CmdTrayClick(num(1), arg(2) == L"right");
    if (cmd == L"menu" && a.size() == 2) return CmdMenu(num(1));
    if (cmd == L"menu-click" && a.size() == 3) return CmdMenuClick(arg(1), num(2));
    if (cmd == L"wait-class" && a.size() == 3) return CmdWaitClass(arg(1), num(2));
    if (cmd == L"window" && a.size() == 3) return CmdWindow(arg(1), num(2));
    if (cmd == L"click" && a.size() == 3) return CmdClick(arg(1), num(2));
    if (cmd == L"list" && a.size() == 3) return CmdList(arg(1), num(2));
    if (cmd == L"list-click" && a.size() == 4) return CmdListClick(arg(1), num(2), arg(3));
    if (cmd == L"tree" && a.size() == 3) return CmdTree(arg(1), num(2));
    if (cmd == L"tree-click" && a.size() == 4) return CmdTreeClick(arg(1), num(2), arg(3));
    if (cmd == L"key" && a.size() == 2) return CmdKey(arg(1));
    if (cmd == L"shot" && a.size() == 2) return CmdShot(arg(1));
    return Fail("usage: see the head of windriver.cpp");
}
