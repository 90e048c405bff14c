// automation_screen.cpp: the screen as the page and cectl see it: the profile and
// metrics, the shell's parts, and the window tree with each window's screen
// and client rectangles, caption parts and control state. The loop only
// copies what the description needs (ScreenSnapshot); the description itself
// is made from the copy on the asking thread, so that a large one does not
// hold up the programs and the other clients.
#include <winuser.rh>
#include "common/utf.h"
#include "device/automation.h"
#include "device/controljson.h"

namespace dev {

namespace {

// The most UTF-16 units of a window's text the screen carries: a shown
// window's text is seldom longer than what its rectangle can show; a hidden
// one only needs to be found by it.
constexpr size_t kShownTextUnits = 4096, kHiddenTextUnits = 256;

}  // namespace

json controlState(const Window& w, const Rect& client) {
    if (!w.state) return nullptr;
    json s = controlStateJson(*w.state);
    if (!s.contains("clientRects")) return s;
    // Rows placed in the control's client area go where the control is now,
    // however it (or its dialog) moved since the control last reported.
    moveRows(s, client.left, client.top);
    return s;
}

namespace {

// The window and everything below it. Depth first with a stack of slots to
// fill: each window is described once, with its screen rectangle from its
// parent's client rectangle, so the walk is linear in the number of windows.
json windowJson(ScreenSnapshot& snap, const Window& top) {
    WindowTree& tree = snap.tree;
    auto rectJson = [](const Rect& r) { return json::array({r.left, r.top, r.right, r.bottom}); };
    struct Slot {
        const Window* w;
        json* out;
        Rect screen;
        bool shown;  // this window and every one above it visible
    };
    json result;
    std::vector<Slot> stack{{&top, &result, tree.screenRect(top), top.visible}};
    while (!stack.empty()) {
        Slot s = stack.back();
        stack.pop_back();
        const Window& w = *s.w;
        json& j = *s.out;
        Rect client = tree.clientOf(w, s.screen);
        j["hwnd"] = w.hwnd;
        j["pid"] = w.pid;
        auto name = snap.processNames.find(w.pid);
        j["process"] = name != snap.processNames.end() ? name->second : "";
        j["class"] = ce::utf16ToUtf8(w.className);
        size_t limit = s.shown ? kShownTextUnits : kHiddenTextUnits;
        j["title"] = ce::utf16ToUtf8Cut(w.title, limit);
        if (w.title.size() > limit) j["titleLength"] = w.title.size();  // cut: the whole text's length
        j["id"] = w.id;
        j["rect"] = rectJson(s.screen);
        j["client"] = rectJson(client);
        j["visible"] = w.visible;
        j["enabled"] = !(w.style & WS_DISABLED);
        j["parent"] = w.parent;
        j["owner"] = w.owner;
        j["style"] = w.style | (w.visible ? WS_VISIBLE : 0u);
        j["exstyle"] = w.exStyle;
        CaptionParts c = tree.captionOf(w, s.screen);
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
            if (tree.window(k)) slots.emplace_back();
        size_t i = slots.size();
        for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
            const Window* cw = tree.window(*it);
            if (!cw) continue;
            Rect r{cw->rect.left + client.left, cw->rect.top + client.top, cw->rect.right + client.left,
                   cw->rect.bottom + client.top};
            stack.push_back({cw, &slots[--i], r, s.shown && cw->visible});
        }
    }
    return result;
}

}  // namespace

std::shared_ptr<ScreenSnapshot> Automation::snapshot() {
    auto snap = std::make_shared<ScreenSnapshot>(ScreenSnapshot{tree_, {}, {}});
    json& j = snap->head;
    j["version"] = host_.version();
    j["profile"] = profile_.name;
    j["width"] = profile_.width;
    j["height"] = profile_.height;
    j["foreground"] = tree_.foreground();
    j["focus"] = tree_.focus();
    shell_.describe(j);
    snap->processNames[kShellPid] = "NK.EXE";
    for (auto& [pid, p] : procs_.all())
        if (pid != kShellPid) snap->processNames[pid] = ce::utf16ToUtf8(p.exeName);
    return snap;
}

json Automation::describe(ScreenSnapshot& snap) {
    json j = std::move(snap.head);
    j["metrics"] = metricsJson();
    json wins = json::array();
    for (uint32_t h : snap.tree.zorder())
        if (Window* w = snap.tree.window(h)) wins.push_back(windowJson(snap, *w));
    j["windows"] = std::move(wins);
    return j;
}

}  // namespace dev
