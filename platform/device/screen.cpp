// screen.cpp: the screen as the page and cectl see it: the profile and
// metrics, the shell's parts, and the window tree with each window's screen
// and client rectangles, caption parts and control state.
#include <winuser.rh>
#include "common/utf.h"
#include "device/automation.h"
#include "device/controljson.h"

namespace dev {

json Automation::controlState(const Window& w, const Rect& client) {
    if (w.stateJson.empty()) return nullptr;
    json s = json::parse(w.stateJson, nullptr, false);
    if (!s.is_object() || !s.contains("clientRects")) return s;
    // Rows placed in the control's client area go where the control is now,
    // however it (or its dialog) moved since the control last reported.
    moveRows(s, client.left, client.top);
    return s;
}

json Automation::windowJson(const Window& top) {
    auto rectJson = [](const Rect& r) { return json::array({r.left, r.top, r.right, r.bottom}); };
    // Depth first with a stack of slots to fill: each window is described
    // once, with its screen rectangle from its parent's client rectangle, so
    // the walk is linear in the number of windows.
    struct Slot {
        const Window* w;
        json* out;
        Rect screen;
    };
    json result;
    std::vector<Slot> stack{{&top, &result, tree_.screenRect(top)}};
    while (!stack.empty()) {
        Slot s = stack.back();
        stack.pop_back();
        const Window& w = *s.w;
        json& j = *s.out;
        Rect client = tree_.clientOf(w, s.screen);
        j["hwnd"] = w.hwnd;
        j["pid"] = w.pid;
        auto pit = procs_.all().find(w.pid);
        j["process"] = w.pid == kShellPid ? "NK.EXE" : pit != procs_.all().end() ? ce::utf16ToUtf8(pit->second.exeName) : "";
        j["class"] = ce::utf16ToUtf8(w.className);
        j["title"] = ce::utf16ToUtf8(w.title);
        j["id"] = w.id;
        j["rect"] = rectJson(s.screen);
        j["client"] = rectJson(client);
        j["visible"] = w.visible;
        j["enabled"] = !(w.style & WS_DISABLED);
        j["parent"] = w.parent;
        j["owner"] = w.owner;
        j["style"] = w.style | (w.visible ? WS_VISIBLE : 0u);
        j["exstyle"] = w.exStyle;
        CaptionParts c = tree_.captionOf(w, s.screen);
        if (c.present) {
            j["caption"] = {{"rect", rectJson(c.bar)},
                            {"ok", c.hasOk ? rectJson(c.ok) : json(nullptr)},
                            {"close", c.hasClose ? rectJson(c.close) : json(nullptr)}};
        } else {
            j["caption"] = nullptr;
        }
        j["state"] = controlState(w, client);
        json& kids = j["children"] = json::array();
        auto& slots = kids.get_ref<json::array_t&>();
        slots.reserve(w.children.size());  // the slots below must not move
        for (uint32_t k : w.children)
            if (tree_.window(k)) slots.emplace_back();
        size_t i = slots.size();
        for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
            const Window* cw = tree_.window(*it);
            if (!cw) continue;
            Rect r{cw->rect.left + client.left, cw->rect.top + client.top, cw->rect.right + client.left,
                   cw->rect.bottom + client.top};
            stack.push_back({cw, &slots[--i], r});
        }
    }
    return result;
}

json Automation::screenJson() {
    json j;
    j["version"] = host_.version();
    j["profile"] = profile_.name;
    j["width"] = profile_.width;
    j["height"] = profile_.height;
    j["metrics"] = metricsJson();
    j["foreground"] = tree_.foreground();
    j["focus"] = tree_.focus();
    shell_.describe(j);
    json wins = json::array();
    for (uint32_t h : tree_.zorder())
        if (Window* w = tree_.window(h)) wins.push_back(windowJson(*w));
    j["windows"] = wins;
    return j;
}

}  // namespace dev
