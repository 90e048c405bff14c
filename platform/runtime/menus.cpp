// menus.cpp: popup menus. A menu is a list of items held by this process;
// TrackPopupMenuEx shows it as a window of the calling thread ("#32768")
// that holds the pen, and runs its own loop until an item is chosen or the
// menu is dismissed (a tap outside it, or Escape). The chosen command
// reaches the owner afterwards as WM_COMMAND, unless TPM_RETURNCMD asks for it.
#include <algorithm>
#include "common/casefold.h"
#include "runtime.h"

namespace rt {
namespace {

// Menus live in one process-wide map keyed by handle value, and the menu calls look a handle up
// there and edit its vector of items. Tracking a menu measures the items, creates a window whose
// state is a Tracking, and pumps messages until that state says done. The window procedure turns
// taps, keys and mnemonics into a chosen id and the done flag; the loop's caller then destroys the
// window and returns or posts the id. The window is created by class name, so registerMenuClass
// has to run before a menu is tracked.
constexpr int kItemHeight = ce::metrics::kMenuItemHeight;
constexpr int kSeparatorHeight = ce::metrics::kMenuSeparatorHeight;
constexpr int kTextMargin = 12;

struct MenuItem {
    UINT flags = 0;
    // For an item with MF_POPUP this holds the submenu's handle, which GetSubMenu casts back; for
    // others it is the command.
    UINT_PTR id = 0;
    std::u16string text;
};

struct Menu {
    std::vector<MenuItem> items;
    bool popup = true;
};

// A map keeps its nodes in place, so a Menu* from menuOf stays valid while other menus come and
// go, until its own entry is erased.
std::map<uintptr_t, Menu> gMenus;
uintptr_t gNextMenu = 0x30000;

Menu* menuOf(HMENU h) {
    auto it = gMenus.find(reinterpret_cast<uintptr_t>(h));
    return it == gMenus.end() ? nullptr : &it->second;
}

// Finds an item by command or by position, as uFlags says.
// By command, the submenus are searched too, each before its own item's
// id, as Win32 does; `m` becomes the menu that holds the item found.
int findItem(Menu*& m, UINT item, UINT flags, int depth = 0) {
    if (flags & MF_BYPOSITION) return item < m->items.size() ? static_cast<int>(item) : -1;
    int popupWithId = -1;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR) continue;
        if (it.flags & MF_POPUP) {
            Menu* sub = depth < 16 ? menuOf(reinterpret_cast<HMENU>(it.id)) : nullptr;
            if (sub) {
                int found = findItem(sub, item, flags, depth + 1);
                if (found >= 0) {
                    m = sub;
                    return found;
                }
            }
            if (it.id == item && popupWithId < 0) popupWithId = static_cast<int>(i);
        } else if (it.id == item) {
            return static_cast<int>(i);
        }
    }
    return popupWithId;
}

// The open menu's window data.
struct Tracking {
    // Borrowed from gMenus, so the menu has to outlive its tracking.
    Menu* menu = nullptr;
    // Runs parallel to menu->items by index and is built once on opening, so the item list must
    // keep its length while the menu is open.
    std::vector<RECT> rects;  // each item's rectangle on the screen
    int highlighted = -1;
    bool done = false;
    // 0 means nothing was chosen, which is also how a dismissed menu is told apart.
    UINT_PTR chosen = 0;
};

// The command an item sends, as GetMenuItemID answers it: 0 for a
// separator, 0xFFFFFFFF for an item that opens a submenu.
uint32_t menuItemId(const MenuItem& it) {
    if (it.flags & MF_SEPARATOR) return 0;
    if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(it.id);
}

// Sends the complete list each time rather than a change, so it has to be called again whenever
// something shown changes, as moveHighlight does.
void pushMenuState(HWND h, const Tracking& t) {
    proto::MenuState state;
    for (size_t i = 0; i < t.menu->items.size(); ++i) {
        const MenuItem& it = t.menu->items[i];
        const RECT& r = t.rects[i];
        state.items.push_back({it.text,
                               (it.flags & MF_SEPARATOR) != 0,
                               (it.flags & (MF_GRAYED | MF_DISABLED)) != 0,
                               (it.flags & MF_CHECKED) != 0,
                               static_cast<int>(i) == t.highlighted,
                               proto::Rect{r.left, r.top, r.right, r.bottom},
                               menuItemId(it),
                               {}});
    }
    setControlState(h, {std::move(state)});
}

// Taps, arrow keys and mnemonics share this test. Submenu items fail it because their id is a
// handle and must not be sent as a command.
bool selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP)); }

int itemAt(const Tracking& t, int sx, int sy) {
    for (size_t i = 0; i < t.rects.size(); ++i) {
        const RECT& r = t.rects[i];
        // The right and bottom edges are exclusive, so a tap on the line between two rows belongs
        // to the lower one alone.
        if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

void moveHighlight(HWND h, Tracking& t, int step) {
    int n = static_cast<int>(t.menu->items.size());
    for (int k = 1; k <= n; ++k) {
        // Adding n * 2 keeps the dividend positive for the remainder. With 4 items, going down
        // from none gives (-1 + 1 + 8) % 4 = 0, going up from none gives (0 - 1 + 8) % 4 = 3, and
        // going down from 3 wraps to 12 % 4 = 0. With no items the loop never runs, so there is no
        // division by zero; with none selectable the highlight stays.
        int i = ((t.highlighted < 0 ? (step > 0 ? -1 : 0) : t.highlighted) + step * k + n * 2) % n;
        if (selectable(t.menu->items[size_t(i)])) {
            t.highlighted = i;
            pushMenuState(h, t);
            return;
        }
    }
}

LRESULT CALLBACK MenuWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages sent during CreateWindowExW arrive before the Tracking is attached, so they take
    // the default path.
    Tracking* open = findControlState<Tracking>(localWindow(h));
    if (!open) return DefWindowProcW(h, msg, wp, lp);
    Tracking& t = *open;
    switch (msg) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // Item rectangles are in screen coordinates. With the capture held, a tap left of or above
        // the window has negative client coordinates, which the signed macros preserve.
        ClientToScreen(h, &p);
        int i = itemAt(t, p.x, p.y);
        if (i < 0) {
            // Outside the menu: dismissed.
            RECT wr;
            GetWindowRect(h, &wr);
            // A tap that hits the border but no item is still inside the window and leaves the
            // menu open.
            if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom) t.done = true;
            return 0;
        }
        // A tap on a separator, a disabled item or a submenu item is swallowed and the menu stays
        // open.
        if (selectable(t.menu->items[size_t(i)])) {
            t.chosen = t.menu->items[size_t(i)].id;
            t.done = true;
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE)
            t.done = true;
        else if (wp == VK_DOWN)
            moveHighlight(h, t, 1);
        else if (wp == VK_UP)
            moveHighlight(h, t, -1);
        else if (wp == VK_RETURN && t.highlighted >= 0) {
            // No selectable test is needed here, since moveHighlight sets the highlight only on
            // items that passed it.
            t.chosen = t.menu->items[size_t(t.highlighted)].id;
            t.done = true;
        }
        return 0;
    case WM_CHAR: {
        // A mnemonic ("&E") chooses the first enabled item that has it.
        char16_t c = ce::asciiUpper(static_cast<char16_t>(wp));
        for (const MenuItem& it : t.menu->items) {
            size_t amp = it.text.find(u'&');
            // An '&' at the very end has no letter after it, so the length is tested before the
            // next character is read.
            if (amp == std::u16string::npos || amp + 1 >= it.text.size() || !selectable(it)) continue;
            // Both sides are in upper case, so 'e' and 'E' both choose "&Edit". A key that matches
            // nothing leaves the menu open.
            if (ce::asciiUpper(it.text[amp + 1]) == c) {
                t.chosen = it.id;
                t.done = true;
                break;
            }
        }
        return 0;
    }
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerMenuClass() { registerSystemClass(u"#32768", MenuWndProc); }

}  // namespace rt

using namespace rt;

extern "C" {

HMENU WINAPI CreatePopupMenu(void) {
    uintptr_t h = gNextMenu;
    gNextMenu += 4;
    gMenus[h] = Menu{};
    return reinterpret_cast<HMENU>(h);
}

HMENU WINAPI CreateMenu(void) {
    HMENU h = CreatePopupMenu();
    // The handle was inserted a moment ago, so the lookup can't return null.
    menuOf(h)->popup = false;
    return h;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    if (!gMenus.erase(reinterpret_cast<uintptr_t>(hMenu))) {
        setError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Menu* m = menuOf(hMenu);
    if (!m) {
        setError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuItem it;
    // MF_BYPOSITION says how to read uPosition and is no property of the item, so it isn't stored.
    it.flags = uFlags & ~MF_BYPOSITION;
    it.id = uIDNewItem;
    // With these flags lpNewItem need not point to a string, so it must not be read as one.
    if (!(uFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) it.text = fromW(lpNewItem);
    // 0xFFFFFFFF asks for the end. A position or command that isn't found also ends up there:
    // position 3 in a menu of 3 items gives -1 and appends.
    int at = uPosition == 0xFFFFFFFFu ? -1 : findItem(m, uPosition, uFlags);
    if (at < 0)
        m->items.push_back(it);
    else
        m->items.insert(m->items.begin() + at, it);
    return TRUE;
}

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    return InsertMenuW(hMenu, 0xFFFFFFFFu, uFlags & ~MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    Menu* m = menuOf(hMenu);
    int i = m ? findItem(m, uPosition, uFlags) : -1;
    if (i < 0) return FALSE;
    m->items.erase(m->items.begin() + i);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveMenu(hMenu, uPosition, uFlags); }

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    Menu* m = menuOf(hMenu);
    int i = m ? findItem(m, uIDCheckItem, uCheck) : -1;
    // Differs from both possible earlier states, 0 and MF_CHECKED, so a caller can tell a missing
    // item from an unchecked one.
    if (i < 0) return 0xFFFFFFFFu;
    DWORD prev = m->items[size_t(i)].flags & MF_CHECKED;
    // uCheck carries the lookup mode as well as the new state, and the mask keeps the lookup bit
    // out of the item's flags.
    m->items[size_t(i)].flags = (m->items[size_t(i)].flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return prev;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    Menu* m = menuOf(hMenu);
    int i = m ? findItem(m, uIDEnableItem, uEnable) : -1;
    // 0 is a valid earlier state (enabled), so a missing item needs -1 rather than FALSE.
    if (i < 0) return -1;
    UINT prev = m->items[size_t(i)].flags & (MF_GRAYED | MF_DISABLED);
    m->items[size_t(i)].flags =
        (m->items[size_t(i)].flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(prev);
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    Menu* m = menuOf(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
    Menu* m = menuOf(hMenu);
    if (!m || nPos < 0 || size_t(nPos) >= m->items.size() || !(m->items[size_t(nPos)].flags & MF_POPUP)) return nullptr;
    return reinterpret_cast<HMENU>(m->items[size_t(nPos)].id);
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS) {
    Menu* m = menuOf(hMenu);
    if (!m) {
        setError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!hWnd || !localWindow(hWnd)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Size the menu from its items, then place the requested corner at x, y
    // and keep the whole menu on the screen.
    int width = 40, height = 2;
    for (const MenuItem& it : m->items) {
        // The last 2 is one pixel of border on each side, as in the starting height. A text 60
        // wide gives 60 + 24 + 2 = 86; one 10 wide gives 36, and the minimum of 40 holds.
        width = std::max(width, textWidth(it.text, true) + 2 * kTextMargin + 2);
        height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    }
    const auto& dev = deviceInfo();
    int sw = static_cast<int>(dev.screenWidth), sh = static_cast<int>(dev.screenHeight);
    if (uFlags & TPM_RIGHTALIGN)
        x -= width;
    else if (uFlags & TPM_CENTERALIGN)
        x -= width / 2;
    if (uFlags & TPM_BOTTOMALIGN)
        y -= height;
    else if (uFlags & TPM_VCENTERALIGN)
        y -= height / 2;
    // On a screen 240 wide, a menu 100 wide asked for at 200 moves to 140. The inner max keeps the
    // upper bound at 0 or more, as std::clamp needs, so an oversized menu starts at 0.
    x = std::clamp(x, 0, std::max(0, sw - width));
    y = std::clamp(y, 0, std::max(0, sh - height));

    // This function keeps its own reference, so done and chosen can still be read after the window
    // is destroyed.
    auto tracking = std::make_shared<Tracking>();
    tracking->menu = m;
    // Rows start inside the border and follow the order of the items, because itemAt's index is
    // used on the item list.
    int top = y + 1;
    for (const MenuItem& it : m->items) {
        int hgt = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        tracking->rects.push_back(RECT{x + 1, top, x + width - 1, top + hgt});
        top += hgt;
    }
    HWND menuWnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"#32768", u"", WS_POPUP | WS_BORDER, x, y, width,
                                   height, hWnd, nullptr, nullptr, nullptr);
    if (!menuWnd) return FALSE;
    // Has to come before input is dispatched, since MenuWndProc handles none without its Tracking.
    adoptControlState(localWindow(menuWnd), tracking);
    pushMenuState(menuWnd, *tracking);
    // The menu holds the pen before it shows, so no tap can slip past it.
    SetCapture(menuWnd);
    ShowWindow(menuWnd, SW_SHOWNA);

    // The menu's own loop: every window of the thread keeps its messages.
    MSG msg;
    bool quit = false;
    while (!tracking->done) {
        BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r <= 0) {
            quit = true;
            break;
        }
        // The thread's keys work the menu while it is open, whichever of
        // the thread's windows they were meant for.
        if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) msg.hwnd = menuWnd;
        // The new target is set before this call so that the WM_CHAR made from a key goes to the
        // menu too and can match a mnemonic.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // A handler may have destroyed either window. Without the menu window nothing could set
        // done, and the loop would not end.
        if (!localWindow(menuWnd) || !localWindow(hWnd)) break;
    }
    ReleaseCapture();
    if (localWindow(menuWnd)) DestroyWindow(menuWnd);
    // The quit message was taken out of the queue by this loop, so it is posted again with its
    // exit code for the program's outer loop to see.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    UINT_PTR chosen = tracking->chosen;
    // 0 tells the caller that nothing was chosen, and no WM_COMMAND is posted on this path.
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The owner is looked up again because it may have been destroyed while the loop ran.
    if (chosen && !(uFlags & TPM_NONOTIFY) && localWindow(hWnd))
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen ? TRUE : FALSE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

}  // extern "C"
