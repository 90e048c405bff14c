// controljson.cpp: the screen's metrics and the controls' states as JSON.
#include "device/controljson.h"
#include <algorithm>
#include <cstdint>
#include "common/bytes.h"
#include "common/metrics.h"
#include "common/utf.h"

namespace dev {
namespace {

using nlohmann::json;

// A picture at this limit is 256 * 256 * 4 = 262144 bytes of pixels, about 350000 characters once
// in base64.
constexpr uint32_t kMaxIconSide = 256;

// nlohmann::json expects UTF-8, and its dump() throws on other bytes by default, so every string a
// program reports goes through here.
std::string text(const std::u16string& s) { return ce::utf16ToUtf8(s); }

// moveRows() relies on this order: it adds dx to elements 0 and 2 and dy to 1 and 3.
json rectJson(const proto::Rect& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

// Adds the bar, when shown, as "vscroll".
void addScrollBar(json& j, const proto::ScrollBarState& v) {
    // A hidden bar leaves the key out altogether instead of setting it to null.
    if (!v.shown) return;
    j["vscroll"] = {{"pos", v.pos},
                    {"page", v.page},
                    {"total", v.total},
                    {"width", v.width},
                    {"thumb", json::array({v.thumbTop, v.thumbHeight})}};
}

json toJson(const proto::ButtonState& s) { return {{"pushed", s.pushed}, {"checked", s.checked}}; }

// A picture whose size does not match its pixels shows as no icon.
json toJson(const proto::StaticIconState& s) {
    // Zero sides are refused by themselves, since a 0 by 0 picture without pixels would pass the
    // size test. The product is taken in size_t: a 16 by 16 icon needs exactly 1024 bytes.
    bool whole = s.hasIcon && s.width && s.height && s.width <= kMaxIconSide && s.height <= kMaxIconSide &&
                 s.rgba.size() == size_t(s.width) * s.height * 4;
    if (!whole) return {{"icon", nullptr}};
    return {{"icon", {{"width", s.width}, {"height", s.height}, {"rgba", ce::base64(s.rgba.data(), s.rgba.size())}}}};
}

json toJson(const proto::ListViewState& s) {
    json j = {{"mode", s.report ? "report" : "list"},
              {"top", s.top},
              {"itemHeight", s.itemHeight},
              {"headerHeight", s.headerHeight},
              {"columnWidth", s.columnWidth},
              {"fullRowSelect", s.fullRowSelect},
              {"clientRects", true}};
    addScrollBar(j, s.vscroll);
    json columns = json::array();
    for (const auto& c : s.columns) columns.push_back({{"text", text(c.text)}, {"width", c.width}, {"fmt", c.fmt}});
    j["columns"] = std::move(columns);
    json items = json::array();
    for (const auto& it : s.items) {
        json texts = json::array();
        for (const auto& t : it.texts) texts.push_back(text(t));
        // "text" repeats the first column. It is read from it.texts, not from the JSON array just
        // moved away, and is empty for a row without columns.
        json item = {{"texts", std::move(texts)},
                     {"text", it.texts.empty() ? std::string() : text(it.texts[0])},
                     {"selected", it.selected}};
        // Rows out of view have no "rect", so a reader must test for the key; moveRows() passes
        // over them.
        if (it.inView) item["rect"] = rectJson(it.rect);
        items.push_back(std::move(item));
    }
    j["items"] = std::move(items);
    return j;
}

json toJson(const proto::TreeViewState& s) {
    json j = {{"itemHeight", s.itemHeight}, {"indent", s.indent}, {"top", s.top},
              {"buttons", s.buttons},       {"lines", s.lines},   {"linesAtRoot", s.linesAtRoot},
              {"clientRects", true}};
    addScrollBar(j, s.vscroll);
    json items = json::array();
    // Unlike list rows, tree rows carry their rectangle whether or not they are in view.
    for (const auto& r : s.items)
        items.push_back({{"rect", rectJson(r.rect)},
                         {"text", text(r.text)},
                         {"depth", r.depth},
                         {"expanded", r.expanded},
                         {"hasChildren", r.hasChildren},
                         {"first", r.first},
                         {"last", r.last},
                         {"levels", text(r.levels)},
                         {"selected", r.selected}});
    j["items"] = std::move(items);
    return j;
}

json toJson(const proto::MenuState& s) {
    json items = json::array();
    for (const auto& it : s.items) {
        json item = {{"text", text(it.text)},    {"id", it.id},           {"separator", it.separator},
                     {"grayed", it.grayed},      {"checked", it.checked}, {"highlighted", it.highlighted},
                     {"rect", rectJson(it.rect)}};
        // Only an item with a path gets the key.
        if (!it.path.empty()) item["path"] = text(it.path);
        items.push_back(std::move(item));
    }
    return {{"items", std::move(items)}};
}

}  // namespace

nlohmann::json metricsJson() {
    using namespace ce::metrics;
    // In nlohmann's braces a list of pairs that each begin with a string becomes an object; the
    // two dialog base units are plain numbers and so become an array.
    return {{"captionHeight", kCaptionHeight},
            {"rowHeight", kRowHeight},
            {"headerHeight", kHeaderHeight},
            {"treeIndent", kTreeIndent},
            {"treeBoxSize", kTreeBoxSize},
            {"scrollBarWidth", kScrollBarWidth},
            {"listColumnMinWidth", kListColumnMinWidth},
            {"menuItemHeight", kMenuItemHeight},
            {"clockWidth", kClockWidth},
            {"dialogBaseUnits", {kDialogBaseUnitX, kDialogBaseUnitY}},
            {"charWidths", {{"half", kHalfWidthChar}, {"full", kFullWidthChar}}}};
}

nlohmann::json controlStateJson(const proto::ControlState& state) {
    // The variant's current type picks the toJson() overload, so a new kind of control state needs
    // its own overload before this compiles.
    return std::visit([](const auto& s) { return toJson(s); }, state.value);
}

// Works in place and does not look for the mark first: a second call would move the rows again.
void moveRows(json& state, int dx, int dy) {
    if (!state.is_object()) return;
    state.erase("clientRects");
    if (!state.contains("items") || !state["items"].is_array()) return;
    // Unsigned values are tested first, as one beyond the int64_t range would turn negative when
    // read as signed: 2^64 - 1 would pass as -1. Fractions fail both tests.
    auto fits = [](const json& v) {
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= INT32_MAX;
        return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    };
    // The sum is made in 64 bits, where two 32-bit values cannot overflow, then clamped:
    // 2147483640 + 100 gives 2147483647.
    auto moved = [](const json& v, int by) {
        return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>() + by, INT32_MIN, INT32_MAX));
    };
    for (auto& item : state["items"]) {
        if (!item.is_object() || !item.contains("rect")) continue;
        json& r = item["rect"];
        // The size is checked before the elements are read. A row that fails loses only its
        // rectangle and keeps its texts and flags.
        if (!r.is_array() || r.size() != 4 || !fits(r[0]) || !fits(r[1]) || !fits(r[2]) || !fits(r[3])) {
            item.erase("rect");
            continue;
        }
        // With dx 10 and dy 50, [0, 20, 100, 40] becomes [10, 70, 110, 90].
        r = json::array({moved(r[0], dx), moved(r[1], dy), moved(r[2], dx), moved(r[3], dy)});
    }
}

}  // namespace dev
