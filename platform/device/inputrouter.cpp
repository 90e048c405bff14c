// inputrouter.cpp: taps, keys, pressing a visible text and tapping a
// notification icon, as a person does them to the screen; a message posted
// from outside.
#include "device/inputrouter.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <winerror.h>
#include <winuser.rh>
#include "common/casefold.h"
#include "common/keychars.h"
#include "common/handletext.h"
#include "common/metrics.h"
#include "common/utf.h"
#include "protocol/messages.h"

namespace dev {

namespace {

int64_t lparamOf(int x, int y) {
    return static_cast<int64_t>(static_cast<uint32_t>((static_cast<uint16_t>(y) << 16) | static_cast<uint16_t>(x)));
}

std::u16string stripMnemonic(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

std::pair<int, int> centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

// A left tap that follows the last one on the same window within the
// double-tap time and box goes down as WM_LBUTTONDBLCLK (the program turns
// it back into WM_LBUTTONDOWN for a class without CS_DBLCLKS); the tap after
// a double tap starts afresh.
void InputRouter::click(uint32_t hwnd, int x, int y, bool right, std::optional<Point> to,
                        const std::optional<Down>& before) {
    Rect cr = tree_.clientRect(*tree_.window(hwnd));
    int64_t lp = lparamOf(x - cr.left, y - cr.top);
    int64_t now = hooks_.ticks();
    bool twice = !right && before && before->hwnd == hwnd && now - before->at < doubleTapMs_ &&
                 std::abs(x - before->x) <= ce::metrics::kDoubleTapWidth / 2 &&
                 std::abs(y - before->y) <= ce::metrics::kDoubleTapHeight / 2;
    if (!right && !to && !twice) lastDown_ = Down{hwnd, x, y, now};
    postInput(hwnd, right ? WM_RBUTTONDOWN : twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, right ? 2 : 1, lp);
    if (to) {
        lp = lparamOf(to->first - cr.left, to->second - cr.top);
        postInput(hwnd, WM_MOUSEMOVE, right ? 2 : 1, lp);
    }
    postInput(hwnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, lp);
}

// A tap goes to the first of these that takes it, in this order:
//   1. the window that holds the pen (an open menu) gets every tap;
//   2. the open Start menu: a row starts its program, a tap elsewhere closes it;
//   3. a notification icon: its program's callback message;
//   4. the shell's own windows: the input panel's keys, the taskbar's Start
//      button, task buttons and Done, the input panel's button;
//   5. a disabled top-level window: nothing;
//   6. the top-level window comes forward (unless WS_EX_NOACTIVATE), and
//      its caption's OK or close button takes the tap;
//   7. a disabled window: nothing;
//   8. the window under the pen: a button down and up where it was (a
//      drag: down, a move to where the pen went, and up there).
Answer<InputOutcome> InputRouter::tap(int x, int y, bool right, std::optional<Point> to) {
    if (to && (to->first < 0 || to->second < 0 || to->first >= profile_.width || to->second >= profile_.height))
        return refused("the drag's end (" + std::to_string(to->first) + ", " + std::to_string(to->second) +
                       ") is outside the screen");
    if (x < 0 || y < 0 || x >= profile_.width || y >= profile_.height)
        return refused("(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the screen, which is " +
                       std::to_string(profile_.width) + " x " + std::to_string(profile_.height) +
                       " (x from 0 to " + std::to_string(profile_.width - 1) + ", y from 0 to " +
                       std::to_string(profile_.height - 1) + ")");
    return tapAt(x, y, right, to);
}

InputOutcome InputRouter::tapAt(int x, int y, bool right, std::optional<Point> to) {
    // Only a tap that reaches a program's window below may pair with this one.
    std::optional<Down> before = std::exchange(lastDown_, std::nullopt);
    InputOutcome out;
    out.x = x;
    out.y = y;
    // 1. The pen's holder.
    if (uint32_t capture = tree_.capture(); tree_.window(capture)) {
        click(capture, x, y, right, to, before);
        out.hwnd = capture;
        out.captured = true;
        return out;
    }
    // 2. The open Start menu.
    if (shell_.startMenuOpen()) {
        if (tree_.window(shell_.startMenu())->rect.contains(x, y)) {
            shell_.startMenuTap(x, y, out);
        } else {
            shell_.closeStartMenu();
            out.startMenu = "closed";
        }
        return out;
    }
    // 3. A notification icon.
    for (size_t i = 0; i < shell_.tray().size(); ++i) {
        if (shell_.trayIconRect(i).contains(x, y)) {
            trayTap(static_cast<int>(i), right, false);
            out.tray = i;
            return out;
        }
    }
    uint32_t top = 0;
    uint32_t target = tree_.hitTest(x, y, top);
    out.hwnd = target;
    Window* w = tree_.window(target);
    if (!w) return out;
    // 4. The shell's own windows.
    if (w->pid == kShellPid) {
        tapShell(target, x, y, out);
        return out;
    }
    // 5. A disabled top-level window.
    Window* tw = tree_.window(top);
    if (tw && (tw->style & WS_DISABLED)) {
        out.ignored = "disabled";
        return out;
    }
    // 6. The top-level window comes forward; its caption's buttons.
    if (top != tree_.foreground() && !(tw->exStyle & WS_EX_NOACTIVATE)) tree_.setForeground(top);
    CaptionParts cap = tree_.captionOf(*tw);
    if (target == top && cap.present && cap.bar.contains(x, y)) {
        if (cap.hasOk && cap.ok.contains(x, y)) {
            postInput(top, WM_COMMAND, IDOK, 0);
            out.caption = "ok";
        } else if (cap.hasClose && cap.close.contains(x, y)) {
            postInput(top, WM_CLOSE, 0, 0);
            out.caption = "close";
        }
        hooks_.changed();
        return out;
    }
    // 7. A disabled window.
    if (w->style & WS_DISABLED) {
        out.ignored = "disabled";
        hooks_.changed();
        return out;
    }
    // 8. The window under the pen (which the pen drags on, when it does).
    click(target, x, y, right, to, before);
    hooks_.changed();
    return out;
}

void InputRouter::tapShell(uint32_t target, int x, int y, InputOutcome& out) {
    if (target == shell_.sipPanel()) return tapSipKey(x, y, out);
    if (target == shell_.taskbar()) {
        if (shell_.taskbarTap(x, y, out)) return;
        if (shell_.taskbarOkRect().contains(x, y)) {
            // The taskbar's Done button is the foreground dialog's OK.
            postInput(tree_.foreground(), WM_COMMAND, IDOK, 0);
            out.taskbar = "ok";
            hooks_.changed();
        }
    }
    if (target == shell_.sipButton()) shell_.toggleSip();
}

// An input panel's key types as the key of its name would; the outcome
// names the key tapped (none: the panel's frame).
void InputRouter::tapSipKey(int x, int y, InputOutcome& out) {
    for (const Shell::SipKey& k : shell_.sipKeys()) {
        if (!k.rect.contains(x, y)) continue;
        out.sip = Nullable<std::string>(k.text);
        if (k.key.empty()) {
            shell_.switchSipLayout(k.text);
            return;
        }
        Answer<InputOutcome> typed = key(k.key);
        if (auto* o = std::get_if<InputOutcome>(&typed)) {
            out.hwnd = o->hwnd;
            out.vk = o->vk;
            out.ignored = o->ignored;
            out.startMenu = o->startMenu;
        }
        return;
    }
    out.sip = Nullable<std::string>();
}

Answer<TrayTapped> InputRouter::trayTap(int index, bool right, bool twice) {
    const auto& tray = shell_.tray();
    if (index < 0 || size_t(index) >= tray.size()) return refused("no notification icon at that index");
    const TrayIcon& t = tray[size_t(index)];
    std::vector<uint32_t> seq;
    if (right)
        seq = {WM_RBUTTONDOWN, WM_RBUTTONUP};
    else if (twice)
        seq = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    else
        seq = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    for (uint32_t m : seq) postInput(t.hwnd, t.callbackMessage, t.id, m);
    return TrayTapped{t.hwnd, t.id, seq};
}

Answer<Done> InputRouter::post(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) {
    if (!tree_.window(hwnd)) return refused("no window " + ce::handleText(hwnd));
    if (proto::carryOf(msg) != proto::Carry::Value) {
        char other[16];
        return refused(std::string("message ") + proto::carriedMessageName(msg, other) +
                           " carries pointers in its parameters and cannot be posted from outside a program",
                       ERROR_MESSAGE_SYNC_ONLY);
    }
    if (uint32_t error = hooks_.post(hwnd, msg, wp, lp, true))
        return refused(error == ERROR_NOT_ENOUGH_QUOTA ? "the window's message queue is full"
                                                       : "the message could not be posted",
                       error);
    return Done{};
}

Answer<InputOutcome> InputRouter::key(const std::string& given) {
    // "Shift+" and "Ctrl+" before a key hold those down around it; Ctrl with
    // a letter types its control character (Ctrl+C: 0x03).
    std::string name = given;
    bool shift = false, ctrl = false;
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] : {std::pair<const char*, bool*>{"Shift+", &shift}, {"Ctrl+", &ctrl}}) {
            size_t n = std::strlen(prefix);
            if (name.size() > n && name.compare(0, n, prefix) == 0) {
                *flag = more = true;
                name.erase(0, n);
            }
        }
    }
    if (name == "Escape" && shell_.startMenuOpen()) {
        shell_.closeStartMenu();
        InputOutcome out;
        out.hwnd = 0;
        out.startMenu = "closed";
        return out;
    }
    static const std::map<std::string, uint32_t> keys = {
        {"Enter", VK_RETURN},  {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},     {"Up", VK_UP},
        {"Down", VK_DOWN},     {"Left", VK_LEFT},     {"Right", VK_RIGHT}, {"Backspace", VK_BACK},
        {"Delete", VK_DELETE}, {"Space", VK_SPACE},   {"Home", VK_HOME},   {"End", VK_END}};
    uint32_t vk = 0;
    // The characters typed: one, or a character beyond the Basic
    // Multilingual Plane as its two surrogates, each its own WM_CHAR as
    // Windows sends them.
    std::u16string chars;
    auto it = keys.find(name);
    if (it != keys.end()) {
        vk = it->second;
        // The keys that also type a character send it as WM_CHAR.
        if (char16_t c = ce::keyChar(vk)) chars = std::u16string(1, c);
    } else {
        chars = ce::utf8ToUtf16(name);
        bool pair = chars.size() == 2 && chars[0] >= 0xD800 && chars[0] < 0xDC00 && chars[1] >= 0xDC00 &&
                    chars[1] < 0xE000;
        bool one = chars.size() == 1 && !(chars[0] >= 0xD800 && chars[0] < 0xE000);
        if (!one && !pair)
            return refused("unknown key: " + name + " (a key's name, or one character)");
        char16_t up = ce::asciiUpper(chars[0]);
        vk = one && ((up >= u'A' && up <= u'Z') || (up >= u'0' && up <= u'9')) ? up : 0;
    }
    uint32_t target = 0;
    if (tree_.capture())
        target = tree_.capture();
    else if (tree_.focus() && tree_.rootOf(tree_.focus()) == tree_.foreground())
        target = tree_.focus();
    else
        target = tree_.foreground();
    Window* w = tree_.window(target);
    InputOutcome out;
    if (!w || w->pid == kShellPid) {
        out.hwnd = 0;
        out.ignored = "no program window has the focus";
        return out;
    }
    if (ctrl) {
        char16_t up = chars.size() == 1 ? ce::asciiUpper(chars[0]) : 0;
        chars = up >= u'A' && up <= u'Z' ? std::u16string(1, static_cast<char16_t>(up & 0x1F)) : u"";
    }
    constexpr auto kUp = static_cast<int64_t>(0xC0000001u);
    if (shift) postInput(target, WM_KEYDOWN, VK_SHIFT, 1);
    if (ctrl) postInput(target, WM_KEYDOWN, VK_CONTROL, 1);
    if (vk) postInput(target, WM_KEYDOWN, vk, 1);
    for (char16_t c : chars) postInput(target, WM_CHAR, c, 1);
    if (vk) postInput(target, WM_KEYUP, vk, kUp);
    if (ctrl) postInput(target, WM_KEYUP, VK_CONTROL, kUp);
    if (shift) postInput(target, WM_KEYUP, VK_SHIFT, kUp);
    out.hwnd = target;
    out.vk = vk;
    return out;
}

Answer<InputOutcome> InputRouter::press(const std::u16string& text) {
    // The topmost element that shows the text and that a tap at its centre
    // would reach, as a person sees it; covered elements are passed over.
    bool covered = false;
    for (uint32_t h : tree_.zorder()) {
        if (auto hit = findShown(h, text, covered)) {
            InputOutcome out = tapAt(hit->first, hit->second, false);
            out.pressed = ce::utf16ToUtf8(text);
            return out;
        }
    }
    std::string what = "\"" + ce::utf16ToUtf8(text) + "\"";
    return refused(covered ? what + " is covered by another window" : "nothing visible shows " + what);
}

std::optional<std::pair<int, int>> InputRouter::findShown(uint32_t h, const std::u16string& text, bool& covered) {
    Window* w = tree_.window(h);
    if (!w || !w->visible) return std::nullopt;
    for (uint32_t c : w->children)
        if (auto hit = findShown(c, text, covered)) return hit;
    // Every place in this window that shows the text, in the order a person
    // would look: control rows, the shell's buttons and keys, OK, the window.
    std::vector<Rect> shown;
    if (w->state) {
        // Rows of lists and trees are placed in the control's client area;
        // a menu's items on the screen.
        Rect client = tree_.clientRect(*w);
        auto row = [&](const std::u16string& t, const proto::Rect& r, int dx, int dy) {
            if (t != text && stripMnemonic(t) != text) return;
            auto at = [](int32_t v, int by) {
                return static_cast<int>(std::clamp<int64_t>(int64_t(v) + by, INT32_MIN, INT32_MAX));
            };
            shown.push_back(Rect{at(r.left, dx), at(r.top, dy), at(r.right, dx), at(r.bottom, dy)});
        };
        if (auto* list = std::get_if<proto::ListViewState>(&w->state->value)) {
            for (const auto& it : list->items)
                if (it.inView) row(it.texts.empty() ? std::u16string() : it.texts[0], it.rect, client.left, client.top);
        } else if (auto* box = std::get_if<proto::ListBoxState>(&w->state->value)) {
            for (const auto& it : box->items)
                if (it.inView) row(it.texts.empty() ? std::u16string() : it.texts[0], it.rect, client.left, client.top);
        } else if (auto* tree = std::get_if<proto::TreeViewState>(&w->state->value)) {
            for (const auto& it : tree->items) row(it.text, it.rect, client.left, client.top);
        } else if (auto* menu = std::get_if<proto::MenuState>(&w->state->value)) {
            for (const auto& it : menu->items) row(it.text, it.rect, 0, 0);
        }
    }
    // The taskbar's Start button, task buttons and Done button, the input
    // panel's keys: those that show at all.
    auto part = [&](const std::u16string& shows, const Rect& r) {
        if (shows == text && r.width() > 0) shown.push_back(r);
    };
    if (h == shell_.taskbar()) {
        part(u"スタート", shell_.startButtonRect());
        for (const Shell::TaskButton& b : shell_.taskButtons()) part(b.title, b.rect);
    }
    if (h == shell_.sipPanel())
        for (const Shell::SipKey& k : shell_.sipKeys()) part(ce::utf8ToUtf16(k.text), k.rect);
    if (h == shell_.taskbar()) part(u"OK", shell_.taskbarOkRect());
    CaptionParts cap = tree_.captionOf(*w);
    if (cap.hasOk && text == u"OK" && !(w->style & WS_CHILD)) shown.push_back(cap.ok);
    if ((w->style & WS_CHILD) && (w->title == text || stripMnemonic(w->title) == text))
        shown.push_back(tree_.screenRect(*w));
    for (const Rect& r : shown) {
        auto [x, y] = centre(r);
        uint32_t top = 0;
        if (tree_.hitTest(x, y, top) == h) return std::pair{x, y};
        covered = true;
    }
    return std::nullopt;
}

}  // namespace dev
