// screenjson.cpp: the screen's JSON as the page and cectl read it: the
// profile and metrics, the shell's parts, and the window tree with each
// window's screen and client rectangles, caption parts and control state;
// and one window with its styles by name. The loop only copies what the
// description needs (ScreenSnapshot); the description is made from the copy
// on the asking thread.
#include <winuser.rh>
#include "common/handletext.h"
#include "common/stylenames.h"
#include "common/utf.h"
#include "device/webserver/screenjson.h"
#include "device/webserver/controljson.h"
#include "device/webserver/webjson.h"

namespace dev {

using json = nlohmann::json;

namespace {

// The most UTF-16 units of a window's text the screen carries: a shown
// window's text is seldom longer than what its rectangle can show; a hidden
// one only needs to be found by it.
constexpr size_t kShownTextUnits = 4096, kHiddenTextUnits = 256;

// The style as the screen gives it: with WS_VISIBLE when the window is.
uint32_t styleShown(const Window& w) { return w.style | (w.visible ? WS_VISIBLE : 0u); }

}  // namespace

namespace {

// The control's state as the screen shows it: rows in screen coordinates,
// from the control's client rectangle on the screen.
json controlState(const Window& w, const Rect& client) {
    if (!w.state) return nullptr;
    json s = controlStateJson(*w.state);
    if (!s.contains("clientRects")) return s;
    // Rows placed in the control's client area go where the control is now,
    // however it (or its dialog) moved since the control last reported.
    moveRows(s, client.left, client.top);
    return s;
}

json rectArray(const Rect& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

// A window's own fields as the screen describes them, at `screen` (its
// rectangle on the screen); `shown` when it and every window above it are
// visible. Answers its client rectangle on the screen.
Rect describeOwn(WindowTree& tree, const Window& w, const Rect& screen, bool shown, const std::string& process,
                 json& j) {
    Rect client = tree.clientOf(w, screen);
    j["hwnd"] = w.hwnd;
    j["pid"] = w.pid;
    j["process"] = process;
    j["class"] = ce::utf16ToUtf8(w.className);
    size_t limit = shown ? kShownTextUnits : kHiddenTextUnits;
    j["title"] = ce::utf16ToUtf8Cut(w.title, limit);
    if (w.title.size() > limit) j["titleLength"] = w.title.size();  // cut: the whole text's length
    j["id"] = w.id;
    j["rect"] = rectArray(screen);
    j["client"] = rectArray(client);
    j["visible"] = w.visible;
    j["enabled"] = !(w.style & WS_DISABLED);
    j["parent"] = w.parent;
    j["owner"] = w.owner;
    j["style"] = styleShown(w);
    j["exstyle"] = w.exStyle;
    if (json look = controlLookJson(w.className, w.style); !look.is_null()) j["look"] = std::move(look);
    CaptionParts c = tree.captionOf(w, screen);
    if (c.present) {
        j["caption"] = {{"rect", rectArray(c.bar)},
                        {"ok", c.hasOk ? rectArray(c.ok) : json(nullptr)},
                        {"close", c.hasClose ? rectArray(c.close) : json(nullptr)}};
    } else {
        j["caption"] = nullptr;
    }
    j["state"] = controlState(w, client);
    return client;
}

// The window and everything below it. Depth first with a stack of slots to
// fill: each window is described once, with its screen rectangle from its
// parent's client rectangle, so the walk is linear in the number of windows.
json windowJson(ScreenSnapshot& snap, const Window& top) {
    WindowTree& tree = snap.tree;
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
        auto name = snap.processNames.find(w.pid);
        Rect client = describeOwn(tree, w, s.screen, s.shown, name != snap.processNames.end() ? name->second : "", j);
        // A window that has painted: its pixels' size, which surface and how
        // often drawn (the page asks for them by these).
        if (auto sf = snap.surfaces.find(w.hwnd); sf != snap.surfaces.end())
            j["surface"] = {{"width", sf->second.width},
                            {"height", sf->second.height},
                            {"serial", sf->second.serial},
                            {"drawn", sf->second.drawn}};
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

json describeWindow(WindowTree& tree, const Screen& screen, uint32_t hwnd) {
    Window* w = tree.window(hwnd);
    if (!w) return {{"error", "no such window: " + ce::handleText(hwnd)}};
    json j;
    describeOwn(tree, *w, tree.screenRect(*w), tree.isVisibleOnScreen(*w), screen.processName(w->pid), j);
    json kids = json::array();
    for (uint32_t k : w->children)
        if (tree.window(k)) kids.push_back(k);
    j["children"] = std::move(kids);
    j["styleNames"] = ce::styleNames(w->className, styleShown(*w));
    j["exStyleNames"] = ce::exStyleNames(w->exStyle);
    return j;
}

json describeScreen(ScreenSnapshot& snap) {
    json j = web::toJson(snap.head);
    j.update(web::toJson(snap.shell));
    j["metrics"] = metricsJson();
    json wins = json::array();
    for (uint32_t h : snap.tree.zorder())
        if (Window* w = snap.tree.window(h)) wins.push_back(windowJson(snap, *w));
    j["windows"] = std::move(wins);
    return j;
}

}  // namespace dev
