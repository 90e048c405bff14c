// ownerdrawn.cpp: a window with an owner-drawn button and an owner-drawn
// list box, for the page's tests: the window draws the button's left half
// red and its right half blue, navy all over while it is pushed, and green
// and yellow once it has been clicked an odd number of times (each click
// draws it again); the list's rows are green (the first) and magenta (the
// second), navy when selected.
#include <windows.h>

namespace {

constexpr int kButtonId = 10;
constexpr int kListId = 11;
int Clicks = 0;

void fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    RECT rc{l, t, r, b};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void drawButton(const DRAWITEMSTRUCT& d) {
    const RECT& r = d.rcItem;
    int mid = (r.left + r.right) / 2;
    if (d.itemState & ODS_SELECTED) return fill(d.hDC, r.left, r.top, r.right, r.bottom, RGB(0, 0, 128));
    bool odd = Clicks % 2 != 0;
    fill(d.hDC, r.left, r.top, mid, r.bottom, odd ? RGB(0, 255, 0) : RGB(255, 0, 0));
    fill(d.hDC, mid, r.top, r.right, r.bottom, odd ? RGB(255, 255, 0) : RGB(0, 0, 255));
}

void drawRow(const DRAWITEMSTRUCT& d) {
    COLORREF colour = (d.itemState & ODS_SELECTED) ? RGB(0, 0, 128) : d.itemID == 0 ? RGB(0, 255, 0) : RGB(255, 0, 255);
    fill(d.hDC, d.rcItem.left, d.rcItem.top, d.rcItem.right, d.rcItem.bottom, colour);
}

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DRAWITEM:
        if (wp == kButtonId) drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        if (wp == kListId) drawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED) {
            ++Clicks;
            InvalidateRect(reinterpret_cast<HWND>(lp), nullptr, FALSE);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"OwnerDrawn";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"OwnerDrawn", u"ownerdrawn", WS_VISIBLE | WS_POPUP, 20, 60, 200, 150, nullptr,
                             nullptr, instance, nullptr);
    if (!h) return 1;
    CreateWindowExW(0, u"BUTTON", u"drawn", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 20, 30, 120, 40, h,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
    HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 20, 80,
                                120, 60, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    SendMessageW(list, LB_ADDSTRING, 0, 1);
    SendMessageW(list, LB_ADDSTRING, 0, 2);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}
