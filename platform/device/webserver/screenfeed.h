// screenfeed.h: the screen as the page follows it. Every icon is named by a
// hash of its pixels and its pixels go out only with an answer whose page
// may not have them yet; an answer carries only what changed since a screen
// the page has (as a JSON Patch) when that is smaller than the whole screen.
// The whole screen of /api/screen without this stays as it is.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace dev {

class ScreenFeed {
public:
    // `screen` is the whole screen as /api/screen gives it; `base` the id of
    // the screen the page has ("" for none). The answer:
    //   {"id", "version", "icons": {hash: {width, height, rgba}},
    //    "screen": the whole screen}            when the page needs it whole, or
    //    "base": base, "patch": [JSON Patch]}   what changed since `base`.
    // In either, an icon is {"hash", "width", "height"}.
    nlohmann::json answer(const nlohmann::json& screen, const std::string& base);

    // The same answer, or null when `base` is a kept screen that shows what
    // `screen` shows (only the version moved on): a page holding `base` has
    // nothing to redraw, so its poll can keep waiting.
    nlohmann::json answerIfChanged(const nlohmann::json& screen, const std::string& base);

    // Screens kept as bases, the most recent ones.
    static constexpr size_t kKept = 16;

private:
    nlohmann::json make(const nlohmann::json& screen, const std::string& base, bool onlyIfChanged);

    struct Kept {
        std::string id;
        std::string shows;  // a hash of the screen without its version
        nlohmann::json screen;
        std::set<std::string> icons;
    };
    std::mutex mu_;
    std::deque<Kept> kept_;  // oldest first
};

}  // namespace dev
