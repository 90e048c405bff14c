// shell.cpp: the shell: the desktop window, the taskbar with its
// notification area, the input panel and its button, and what a person does
// to the screen: taps, keys, pressing a visible text, tapping a tray icon.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <winerror.h>
#include <winuser.rh>
#include <shellapi.rh>
#include "common/bytes.h"
#include "common/casefold.h"
#include "common/utf.h"
#include "device/controljson.h"
#include "device/device.h"

namespace dev {

namespace {
constexpr int kTrayStep = 18, kClockWidth = 36, kSipHeight = 80, kOkWidth = 24;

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
}  // namespace

void Device::createShellWindows() {
    auto make = [&](const char16_t* cls, const char16_t* title, Rect r, uint32_t ex, bool visible) {
        proto::CreateWindowReq req;
        req.className = cls;
        req.title = title;
        req.style = WS_POPUP;
        req.exStyle = ex;
        req.x = r.left;
        req.y = r.top;
        req.width = r.width();
        req.height = r.height();
        uint32_t err = 0;
        uint32_t h = tree_.create(kShellPid, req, err);
        tree_.window(h)->visible = visible;
        return h;
    };
    int W = profile_.width, H = profile_.height, T = profile_.taskbarHeight;
    // Programs' windows fill the screen but the taskbar by default.
    Rect workArea{0, 0, W, H};
    if (profile_.taskbarTop) workArea.top = T;
    else workArea.bottom = H - T;
    tree_.configure(workArea, profile_.name == "ppc", [this](const char* event, const Window& w) {
        record(event, w.hwnd, w.pid);
        if (std::strcmp(event, "window-create") == 0) journal_.back()["title"] = ce::utf16ToUtf8(w.title);
    });
    tree_.setDesktop(make(u"DesktopExplorerWindow", u"Desktop", Rect{0, 0, W, H}, 0, true));
    Rect bar = profile_.taskbarTop ? Rect{0, 0, W, T} : Rect{0, H - T, W, H};
    taskbar_ = make(u"HHTaskBar", u"", bar, WS_EX_TOPMOST | WS_EX_NOACTIVATE, true);
    if (profile_.name == "ppc") {
        // The input panel and its button, at the bottom of the Pocket PC screen.
        sipButton_ = make(u"MS_SIPBUTTON", u"MS_SIPBUTTON", Rect{W - 24, H - 20, W, H}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, true);
    }
    sipPanel_ = make(u"SipWndClass", u"", Rect{0, 0, W, kSipHeight}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, false);
    // The Start menu: filled and placed each time it opens (taskbar.cpp).
    startMenu_ = make(u"StartMenu", u"ﾌﾟﾛｸﾞﾗﾑ", Rect{}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, false);
    layoutSip();
}

void Device::layoutSip() {
    Window* panel = tree_.window(sipPanel_);
    if (!panel) return;
    Rect wa = tree_.workArea();
    int bottom = profile_.name == "ppc" ? profile_.height - 20 : wa.bottom;
    panel->rect = Rect{0, bottom - kSipHeight, profile_.width, bottom};
    panel->visible = (sipFlags_ & 1) != 0;
}

Rect Device::taskbarOkRect() {
    Window* bar = tree_.window(taskbar_);
    Window* fg = tree_.window(tree_.foreground());
    if (profile_.name != "ppc" || !bar || !fg || !fg->visible || (fg->style & WS_CHILD) || fg->pid == kShellPid ||
        !(fg->exStyle & WS_EX_CAPTIONOKBTN) || (fg->style & WS_CAPTION) != WS_CAPTION)
        return Rect{};
    Rect r = bar->rect;
    return Rect{r.right - 2 - kOkWidth, r.top + 3, r.right - 2, r.bottom - 3};
}

Rect Device::trayIconRect(size_t index) {
    Window* bar = tree_.window(taskbar_);
    Rect r = bar ? bar->rect : Rect{};
    int n = static_cast<int>(tray_.size());
    // The icons and the clock sit left of the Done button when it shows.
    Rect ok = taskbarOkRect();
    int right = ok.width() > 0 ? ok.left - 2 : r.right;
    int left = right - kClockWidth - n * kTrayStep;
    int x = left + static_cast<int>(index) * kTrayStep + 1;
    int y = r.top + (r.height() - 16) / 2;
    return Rect{x, y, x + 16, y + 16};
}

uint32_t Device::handleNotifyIcon(uint32_t pid, const proto::NotifyIconReq& r) {
    auto it = std::find_if(tray_.begin(), tray_.end(), [&](const TrayIcon& t) { return t.hwnd == r.hwnd && t.id == r.id; });
    if (r.message == NIM_ADD) {
        Window* w = tree_.window(r.hwnd);
        // Only a program's own window may own its icons; taps must reach someone.
        if (!w) return ERROR_INVALID_WINDOW_HANDLE;
        if (w->pid != pid) return ERROR_ACCESS_DENIED;
        if (it != tray_.end()) return ERROR_INVALID_PARAMETER;
        size_t mine = std::count_if(tray_.begin(), tray_.end(), [&](const TrayIcon& t) { return t.pid == pid; });
        if (tray_.size() >= kMaxTrayIcons || mine >= kMaxTrayIconsPerProcess) return ERROR_NOT_ENOUGH_MEMORY;
        TrayIcon t;
        t.hwnd = r.hwnd;
        t.id = r.id;
        t.pid = pid;
        tray_.push_back(t);
        it = tray_.end() - 1;
        record("tray-add", r.hwnd, pid);
    } else if (r.message == NIM_MODIFY || r.message == NIM_DELETE) {
        if (it == tray_.end()) return ERROR_INVALID_PARAMETER;
        if (it->pid != pid) return ERROR_ACCESS_DENIED;
        if (r.message == NIM_DELETE) {
            tray_.erase(it);
            record("tray-delete", r.hwnd, pid);
            return 0;
        }
        record("tray-modify", r.hwnd, pid);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    if (r.flags & NIF_MESSAGE) it->callbackMessage = r.callbackMessage;
    if (r.flags & NIF_TIP) it->tip = r.tip.substr(0, 63);
    if (r.flags & NIF_ICON) {
        bool ok = r.iconWidth > 0 && r.iconWidth <= 64 && r.iconHeight > 0 && r.iconHeight <= 64 &&
                  r.iconRgba.size() == size_t(r.iconWidth) * r.iconHeight * 4;
        it->width = ok ? r.iconWidth : 0;
        it->height = ok ? r.iconHeight : 0;
        it->rgba = ok ? r.iconRgba : std::vector<uint8_t>{};
    }
    return 0;
}

json Device::tap(int x, int y, bool right) {
    json result = {{"x", x}, {"y", y}};
    if (Window* cw = tree_.window(tree_.capture())) {
        // A window that holds the pen (an open menu) gets every tap.
        Rect cr = tree_.clientRect(*cw);
        int64_t lp = lparamOf(x - cr.left, y - cr.top);
        postTo(tree_.capture(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? 2 : 1, lp);
        postTo(tree_.capture(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, lp);
        result["hwnd"] = tree_.capture();
        result["captured"] = true;
        return result;
    }
    if (startMenuOpen()) {
        // The open Start menu takes the tap: a row starts its program, a tap
        // anywhere else only closes the menu.
        if (tree_.window(startMenu_)->rect.contains(x, y)) result.update(startMenuTap(x, y));
        else closeStartMenu(), result["startMenu"] = "closed";
        return result;
    }
    for (size_t i = 0; i < tray_.size(); ++i) {
        if (trayIconRect(i).contains(x, y)) {
            json t = trayTap(static_cast<int>(i), right, false);
            result["tray"] = i;
            return result;
        }
    }
    uint32_t top = 0;
    uint32_t target = tree_.hitTest(x, y, top);
    result["hwnd"] = target;
    Window* w = tree_.window(target);
    if (!w) return result;
    if (w->pid == kShellPid) {
        if (target == sipPanel_) {
            result.update(sipKeyTap(x, y));
            return result;
        }
        if (target == taskbar_) {
            json part = taskbarTap(x, y);
            if (!part.is_null()) {
                result.update(part);
                return result;
            }
        }
        if (target == taskbar_ && taskbarOkRect().contains(x, y)) {
            // The taskbar's Done button is the foreground dialog's OK.
            postTo(tree_.foreground(), WM_COMMAND, 1, 0);  // IDOK
            result["taskbar"] = "ok";
            changed();
        }
        if (target == sipButton_) {
            sipFlags_ ^= 1;
            layoutSip();
            changed();
        }
        return result;
    }
    Window* tw = tree_.window(top);
    if (tw && (tw->style & WS_DISABLED)) {
        result["ignored"] = "disabled";
        return result;
    }
    if (top != tree_.foreground() && !(tw->exStyle & WS_EX_NOACTIVATE)) tree_.setForeground(top);
    CaptionParts cap = tree_.captionOf(*tw);
    if (target == top && cap.present && cap.bar.contains(x, y)) {
        if (cap.hasOk && cap.ok.contains(x, y)) {
            postTo(top, WM_COMMAND, 1, 0);  // IDOK
            result["caption"] = "ok";
        } else if (cap.hasClose && cap.close.contains(x, y)) {
            postTo(top, WM_CLOSE, 0, 0);
            result["caption"] = "close";
        }
        changed();
        return result;
    }
    if (w->style & WS_DISABLED) {
        result["ignored"] = "disabled";
        changed();
        return result;
    }
    Rect cr = tree_.clientRect(*w);
    int64_t lp = lparamOf(x - cr.left, y - cr.top);
    postTo(target, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? 2 : 1, lp);
    postTo(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, lp);
    changed();
    return result;
}

json Device::trayTap(int index, bool right, bool twice) {
    if (index < 0 || size_t(index) >= tray_.size()) return {{"error", "no notification icon at that index"}};
    const TrayIcon& t = tray_[size_t(index)];
    std::vector<uint32_t> seq;
    if (right) seq = {WM_RBUTTONDOWN, WM_RBUTTONUP};
    else if (twice) seq = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    else seq = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    for (uint32_t m : seq) postTo(t.hwnd, t.callbackMessage, t.id, m);
    return {{"hwnd", t.hwnd}, {"id", t.id}, {"messages", seq}};
}

json Device::key(const std::string& name) {
    if (name == "Escape" && startMenuOpen()) {
        closeStartMenu();
        return {{"hwnd", 0}, {"startMenu", "closed"}};
    }
    static const std::map<std::string, uint32_t> keys = {
        {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},        {"Up", VK_UP},
        {"Down", VK_DOWN},     {"Left", VK_LEFT},     {"Right", VK_RIGHT},  {"Backspace", VK_BACK},
        {"Delete", VK_DELETE}, {"Space", VK_SPACE},   {"Home", VK_HOME},    {"End", VK_END}};
    uint32_t vk = 0;
    char16_t ch = 0;
    auto it = keys.find(name);
    if (it != keys.end()) {
        vk = it->second;
        // The keys that also type a character send it as WM_CHAR.
        if (vk == VK_RETURN) ch = u'\r';
        if (vk == VK_ESCAPE) ch = 0x1B;
        if (vk == VK_TAB) ch = u'\t';
        if (vk == VK_BACK) ch = u'\b';
        if (vk == VK_SPACE) ch = u' ';
    } else {
        std::u16string u = ce::utf8ToUtf16(name);
        if (u.size() != 1) return {{"error", "unknown key: " + name}};
        ch = u[0];
        char16_t up = ce::asciiUpper(ch);
        vk = (up >= u'A' && up <= u'Z') || (up >= u'0' && up <= u'9') ? up : 0;
    }
    uint32_t target = 0;
    if (tree_.capture()) target = tree_.capture();
    else if (tree_.focus() && tree_.rootOf(tree_.focus()) == tree_.foreground()) target = tree_.focus();
    else target = tree_.foreground();
    Window* w = tree_.window(target);
    if (!w || w->pid == kShellPid) return {{"hwnd", 0}, {"ignored", "no program window has the focus"}};
    if (vk) postTo(target, WM_KEYDOWN, vk, 1);
    if (ch) postTo(target, WM_CHAR, ch, 1);
    if (vk) postTo(target, WM_KEYUP, vk, static_cast<int64_t>(0xC0000001u));
    return {{"hwnd", target}, {"vk", vk}};
}

json Device::press(const std::u16string& text) {
    // The topmost element that shows the text and that a tap at its centre
    // would reach, as a person sees it; covered elements are passed over.
    bool covered = false;
    auto reachable = [&](int x, int y, uint32_t hwnd) {
        uint32_t top = 0;
        uint32_t hit = tree_.hitTest(x, y, top);
        if (hit == hwnd) return true;
        covered = true;
        return false;
    };
    std::function<std::optional<std::pair<int, int>>(uint32_t)> search = [&](uint32_t h) -> std::optional<std::pair<int, int>> {
        Window* w = tree_.window(h);
        if (!w || !w->visible) return std::nullopt;
        for (uint32_t c : w->children)
            if (auto hit = search(c)) return hit;
        if (!w->stateJson.empty()) {
            json s = controlState(*w, tree_.clientRect(*w));
            if (s.is_object() && s.contains("items") && s["items"].is_array()) {
                for (auto& item : s["items"]) {
                    if (!item.is_object() || !item.contains("text") || !item.contains("rect")) continue;
                    if (!item["text"].is_string() || !item["rect"].is_array() || item["rect"].size() != 4) continue;
                    std::u16string t = ce::utf8ToUtf16(item["text"].get<std::string>());
                    if (t != text && stripMnemonic(t) != text) continue;
                    auto& r = item["rect"];
                    if (!r[0].is_number() || !r[1].is_number() || !r[2].is_number() || !r[3].is_number()) continue;
                    int x = (r[0].get<int>() + r[2].get<int>()) / 2, y = (r[1].get<int>() + r[3].get<int>()) / 2;
                    if (reachable(x, y, h)) return std::pair{x, y};
                }
            }
        }
        // The taskbar's Start button and task buttons, the input panel's keys.
        std::vector<std::pair<std::u16string, Rect>> parts;
        if (h == taskbar_) {
            parts.emplace_back(u"スタート", startButtonRect());
            for (const TaskButton& b : taskButtons()) parts.emplace_back(b.title, b.rect);
        }
        if (h == sipPanel_)
            for (const SipKey& k : sipKeys()) parts.emplace_back(ce::utf8ToUtf16(k.text), k.rect);
        for (auto& [shown, r] : parts) {
            if (shown != text || r.width() <= 0) continue;
            int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            if (reachable(x, y, h)) return std::pair{x, y};
        }
        Rect taskbarOk = h == taskbar_ && text == u"OK" ? taskbarOkRect() : Rect{};
        if (taskbarOk.width() > 0) {
            int x = (taskbarOk.left + taskbarOk.right) / 2, y = (taskbarOk.top + taskbarOk.bottom) / 2;
            if (reachable(x, y, h)) return std::pair{x, y};
        }
        CaptionParts cap = tree_.captionOf(*w);
        if (cap.hasOk && text == u"OK" && !(w->style & WS_CHILD)) {
            int x = (cap.ok.left + cap.ok.right) / 2, y = (cap.ok.top + cap.ok.bottom) / 2;
            if (reachable(x, y, h)) return std::pair{x, y};
        }
        if ((w->style & WS_CHILD) && (w->title == text || stripMnemonic(w->title) == text)) {
            Rect r = tree_.screenRect(*w);
            int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            if (reachable(x, y, h)) return std::pair{x, y};
        }
        return std::nullopt;
    };
    for (uint32_t h : tree_.zorder()) {
        if (auto hit = search(h)) {
            json r = tap(hit->first, hit->second, false);
            r["pressed"] = ce::utf16ToUtf8(text);
            return r;
        }
    }
    std::string what = "\"" + ce::utf16ToUtf8(text) + "\"";
    return {{"error", covered ? what + " is covered by another window" : "nothing visible shows " + what}};
}

json Device::screenJson() {
    json j;
    j["version"] = version_.load();
    j["profile"] = profile_.name;
    j["width"] = profile_.width;
    j["height"] = profile_.height;
    j["metrics"] = metricsJson();
    j["foreground"] = tree_.foreground();
    j["focus"] = tree_.focus();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%d:%02d", tm.tm_hour, tm.tm_min);
    j["clock"] = clock;
    Window* panel = tree_.window(sipPanel_);
    Rect sr = panel ? panel->rect : Rect{};
    j["sip"] = {{"on", (sipFlags_ & 1) != 0}, {"rect", json::array({sr.left, sr.top, sr.right, sr.bottom})},
                {"keys", sipKeysJson()}, {"kana", sipKana_}, {"caps", sipCaps_}};
    json tray = json::array();
    for (size_t i = 0; i < tray_.size(); ++i) {
        const TrayIcon& t = tray_[i];
        Rect r = trayIconRect(i);
        json icon = nullptr;
        if (!t.rgba.empty()) icon = {{"width", t.width}, {"height", t.height}, {"rgba", ce::base64(t.rgba.data(), t.rgba.size())}};
        tray.push_back({{"index", i}, {"hwnd", t.hwnd}, {"pid", t.pid}, {"id", t.id}, {"tip", ce::utf16ToUtf8(t.tip)},
                        {"rect", json::array({r.left, r.top, r.right, r.bottom})}, {"icon", icon}});
    }
    j["tray"] = tray;
    // On a Pocket PC the taskbar shows the foreground window's title and,
    // for a dialog with one, its Done (OK) button.
    json bar = {{"hwnd", taskbar_}, {"title", nullptr}, {"ok", nullptr}};
    if (profile_.name == "ppc") {
        Window* fg = tree_.window(tree_.foreground());
        if (fg && fg->pid != kShellPid) bar["title"] = ce::utf16ToUtf8(fg->title);
        Rect ok = taskbarOkRect();
        if (ok.width() > 0) bar["ok"] = json::array({ok.left, ok.top, ok.right, ok.bottom});
    }
    bar.update(taskbarJson());
    j["taskbar"] = bar;
    json wins = json::array();
    for (uint32_t h : tree_.zorder())
        if (Window* w = tree_.window(h)) wins.push_back(windowJson(*w));
    j["windows"] = wins;
    return j;
}

}  // namespace dev
