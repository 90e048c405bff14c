// msgbox.cpp: MessageBoxW, a modal dialog of the calling thread built at run
// time: the icon of its style, the text, and the buttons of its style,
// centred in the work area. It returns the id of the button pressed.
#include <algorithm>
#include "dialogs.h"

namespace rt {
namespace {

// Measures the wrapped text, the button row and the caption first, derives the client size from
// them, and then creates the frame and its child controls, whose positions depend on those totals.
// The style travels to the dialog procedure as the frame's user value. The procedure rebuilds the
// button list from it with buttonsFor, so the buttons shown and the ids accepted agree. The id
// passed to EndDialog is what showModal hands back as the result.
constexpr int kMargin = 8;
constexpr int kLineHeight = 14;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 6;
const char16_t kDefaultCaption[] = u"エラー";

struct Button {
    int id;
    const char16_t* text;
};

// Splits on line breaks and wraps lines wider than maxWidth.
std::vector<std::u16string> layoutLines(const std::u16string& text, int maxWidth) {
    std::vector<std::u16string> lines;
    std::u16string cur;
    int w = 0;
    for (char16_t c : text) {
        // Dropping the carriage return makes a CR LF pair count as one break.
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.push_back(cur);
            cur.clear();
            w = 0;
            continue;
        }
        // Lines break between characters, not words. At 8 per character and a limit of 20, two fit
        // (16) and the third would make 24, so it starts a new line. The test for an empty line
        // lets a character wider than the limit stand alone instead of adding empty lines.
        if (w + charWidth(c) > maxWidth && !cur.empty()) {
            lines.push_back(cur);
            cur.clear();
            w = 0;
        }
        cur += c;
        w += charWidth(c);
    }
    // The last line is added even when empty, so there is at least one, and text ending in a break
    // gets an empty line below it.
    lines.push_back(cur);
    return lines;
}

std::vector<Button> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"中止"}, {IDRETRY, u"再試行"}, {IDIGNORE, u"無視"}};
    case MB_YESNOCANCEL: return {{IDYES, u"はい"}, {IDNO, u"いいえ"}, {IDCANCEL, u"キャンセル"}};
    case MB_YESNO: return {{IDYES, u"はい"}, {IDNO, u"いいえ"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"再試行"}, {IDCANCEL, u"キャンセル"}};
    // MB_OK and unknown styles end here, so the list is never empty; the button row's size() - 1
    // relies on that.
    default: return {{IDOK, u"OK"}};
    }
}

INT_PTR CALLBACK MsgBoxDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg != WM_COMMAND) return msg == WM_INITDIALOG;
    DialogInfo* d = dialogInfo(dlg);
    if (!d) return FALSE;
    UINT type = static_cast<UINT>(d->user);
    int id = LOWORD(wp);
    auto buttons = buttonsFor(type);
    bool known = std::any_of(buttons.begin(), buttons.end(), [&](const Button& b) { return b.id == id; });
    if (id == IDCANCEL && !known) {
        // Escape (or the caption's close) answers OK in a box with OK alone
        // and does nothing where there is no way to cancel.
        if ((type & MB_TYPEMASK) == MB_OK) id = IDOK, known = true;
    }
    // A command from anything but a listed button is taken as handled and leaves the box open.
    if (!known) return TRUE;
    EndDialog(dlg, id);
    return TRUE;
}

}  // namespace
}  // namespace rt

using namespace rt;

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    const auto& dev = deviceInfo();
    const proto::Rect& work = dev.workArea;
    std::u16string text = fromW(lpText);
    // Only a null caption gets the default; an empty one stays empty.
    std::u16string caption = lpCaption ? fromW(lpCaption) : std::u16string(kDefaultCaption);
    UINT iconStyle = uType & MB_ICONMASK;
    uintptr_t iconId = iconStyle == MB_ICONHAND          ? 32513
                       : iconStyle == MB_ICONQUESTION    ? 32514
                       : iconStyle == MB_ICONEXCLAMATION ? 32515
                       : iconStyle == MB_ICONASTERISK    ? 32516
                                                         : 0;
    auto buttons = buttonsFor(uType);

    int maxWidth = std::max(120, static_cast<int>(work.right - work.left) - 16);
    int iconSpace = iconId ? 32 + kMargin : 0;
    // In a work area 240 wide, maxWidth is 224 and the text gets 224 - 2 - 16 = 206, or 166 beside
    // an icon, which takes 40.
    int maxText = maxWidth - 2 - 2 * kMargin - iconSpace;
    auto lines = layoutLines(text, maxText);
    int textW = 0;
    for (auto& l : lines) textW = std::max(textW, textWidth(l));
    int textH = static_cast<int>(lines.size()) * kLineHeight;

    int buttonW = 50;
    // All buttons share the width of the widest, at least 50. Three of 50 make a row of 150 + 2 *
    // 6 = 162.
    for (auto& b : buttons) buttonW = std::max(buttonW, textWidth(b.text) + 16);
    int buttonsW = static_cast<int>(buttons.size()) * buttonW + static_cast<int>(buttons.size() - 1) * kButtonGap;

    int clientW = std::max({kMargin + iconSpace + textW + kMargin, buttonsW + 2 * kMargin, textWidth(caption) + 24});
    // A long caption may ask for more than the work area allows, so the limit is applied after the
    // maximum is taken.
    clientW = std::min(clientW, maxWidth - 2);
    int bodyH = std::max(textH, iconId ? 32 : 0);
    // One line of text without an icon gives 8 + 14 + 8 + 20 + 8 = 58.
    int clientH = kMargin + bodyH + kMargin + kButtonHeight + kMargin;
    SIZE win = dialogWindowSize(clientW, clientH, WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME);
    int x = work.left + ((work.right - work.left) - win.cx) / 2;
    // A box taller than the work area would get a top above it; the max keeps its caption in
    // reach.
    int y = std::max<int>(work.top + ((work.bottom - work.top) - win.cy) / 2, work.top);
    HWND dlg = createModalFrame(hWnd, caption, RECT{x, y, x + win.cx, y + win.cy}, MsgBoxDlgProc,
                                static_cast<LONG_PTR>(uType));
    if (!dlg) return 0;

    if (iconId) {
        HWND ic = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin, 32, 32, dlg,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(-1)), nullptr, nullptr);
        SendMessageW(ic, STM_SETICON, reinterpret_cast<WPARAM>(systemIcon(iconId)), 0);
    }
    // Text shorter than the icon is centred beside it: one line of 14 moves down by (32 - 14) / 2
    // = 9.
    int textY = kMargin + (iconId && textH < 32 ? (32 - textH) / 2 : 0);
    CreateWindowExW(0, u"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin + iconSpace,
                    textY, clientW - 2 * kMargin - iconSpace, textH, dlg,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(0xFFFF)), nullptr, nullptr);
    // The default button's number sits in bits 8 and up: MB_DEFBUTTON2 is 0x100 and gives index 1.
    // An index past the last button falls back to the first, so one button gets the focus.
    int defIndex = static_cast<int>((uType & MB_DEFMASK) >> 8);
    if (defIndex >= static_cast<int>(buttons.size())) defIndex = 0;
    int bx = (clientW - buttonsW) / 2;
    int by = kMargin + bodyH + kMargin;
    HWND focus = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
        bool def = static_cast<int>(i) == defIndex;
        HWND b = CreateWindowExW(0, u"BUTTON", buttons[i].text,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                 bx + static_cast<int>(i) * (buttonW + kButtonGap), by, buttonW, kButtonHeight, dlg,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(buttons[i].id)), nullptr, nullptr);
        if (def) focus = b;
    }
    return static_cast<int>(showModal(dlg, hWnd, focus));
}
