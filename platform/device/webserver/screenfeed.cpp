// screenfeed.cpp: see screenfeed.h.
#include "device/webserver/screenfeed.h"
#include <cstdio>
#include <vector>

namespace dev {

namespace {

using json = nlohmann::json;

std::string fnv64(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Replaces an icon with pixels by its hash, keeping the pixels in `icons`.
void nameIcon(json& icon, json& icons, std::set<std::string>& used) {
    if (!icon.is_object() || !icon.contains("rgba") || !icon["rgba"].is_string()) return;
    std::string hash = fnv64(icon.dump());
    used.insert(hash);
    if (!icons.contains(hash)) icons[hash] = icon;
    icon = {{"hash", hash}, {"width", icon.value("width", 0)}, {"height", icon.value("height", 0)}};
}

// The screen with every icon named by its hash: the tray's and the controls'
// (walked without recursion).
json compact(const json& screen, json& icons, std::set<std::string>& used) {
    json s = screen;
    if (s.contains("tray") && s["tray"].is_array())
        for (auto& t : s["tray"])
            if (t.is_object() && t.contains("icon")) nameIcon(t["icon"], icons, used);
    std::vector<json*> stack;
    if (s.contains("windows") && s["windows"].is_array())
        for (auto& w : s["windows"]) stack.push_back(&w);
    while (!stack.empty()) {
        json& w = *stack.back();
        stack.pop_back();
        if (!w.is_object()) continue;
        if (w.contains("state") && w["state"].is_object() && w["state"].contains("icon"))
            nameIcon(w["state"]["icon"], icons, used);
        if (w.contains("children") && w["children"].is_array())
            for (auto& c : w["children"]) stack.push_back(&c);
    }
    return s;
}

}  // namespace

json ScreenFeed::answer(const json& screen, const std::string& base) { return make(screen, base, false); }

json ScreenFeed::answerIfChanged(const json& screen, const std::string& base) { return make(screen, base, true); }

json ScreenFeed::make(const json& screen, const std::string& base, bool onlyIfChanged) {
    json icons = json::object();
    std::set<std::string> used;
    json now = compact(screen, icons, used);
    // What the screen shows, apart from the version every change moves on.
    json version = now.contains("version") ? now["version"] : json(0);
    now.erase("version");
    std::string shows = fnv64(now.dump());
    now["version"] = version;
    std::string text = now.dump();
    std::string id = fnv64(text);

    std::lock_guard<std::mutex> lock(mu_);
    const Kept* from = nullptr;
    for (const Kept& k : kept_)
        if (!base.empty() && k.id == base) from = &k;
    if (onlyIfChanged && from && from->shows == shows) return nullptr;
    json out = {{"id", id}, {"version", version}};
    bool patched = false;
    if (from) {
        json patch = json::diff(from->screen, now);
        if (patch.dump().size() < text.size()) {
            out["base"] = base;
            out["patch"] = std::move(patch);
            // The page has the base's icons already.
            for (const std::string& h : from->icons) icons.erase(h);
            patched = true;
        }
    }
    if (!patched) out["screen"] = now;
    out["icons"] = std::move(icons);

    bool known = false;
    for (const Kept& k : kept_) known = known || k.id == id;
    if (!known) {
        kept_.push_back({id, shows, std::move(now), std::move(used)});
        if (kept_.size() > kKept) kept_.pop_front();
    }
    return out;
}

}  // namespace dev
