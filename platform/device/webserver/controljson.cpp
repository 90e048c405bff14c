// controljson.cpp: the screen's metrics, the controls' looks and their
// states as JSON.
#include "device/webserver/controljson.h"
#include <commctrl.rh>
#include <winuser.rh>
#include <algorithm>
#include <cstdint>
#include "common/bytes.h"
#include "common/casefold.h"
#include "common/metrics.h"
#include "common/utf.h"

namespace dev {
namespace {

using nlohmann::json;

constexpr uint32_t kMaxIconSide = 256;

std::string text(const std::u16string& s) { return ce::utf16ToUtf8(s); }

json rectJson(const proto::Rect& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

// Adds the bar, when shown, as "vscroll".
void addScrollBar(json& j, const proto::ScrollBarState& v) {
    if (!v.shown) return;
    j["vscroll"] = {{"pos", v.pos},
                    {"page", v.page},
                    {"total", v.total},
                    {"width", v.width},
                    {"thumb", json::array({v.thumbTop, v.thumbHeight})}};
}

// A button's check by name (the number stays as "checked").
const char* checkName(int checked) {
    if (checked == BST_CHECKED) return "checked";
    if (checked == BST_INDETERMINATE) return "indeterminate";
    return "unchecked";
}

json toJson(const proto::ButtonState& s) {
    return {{"pushed", s.pushed}, {"checked", s.checked}, {"check", checkName(s.checked)}};
}

const char* columnAlign(int fmt) {
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return "right";
    case LVCFMT_CENTER: return "center";
    default: return "left";
    }
}

// A picture whose size does not match its pixels shows as no icon.
json toJson(const proto::StaticIconState& s) {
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
    for (const auto& c : s.columns)
        columns.push_back({{"text", text(c.text)}, {"width", c.width}, {"fmt", c.fmt}, {"align", columnAlign(c.fmt)}});
    j["columns"] = std::move(columns);
    json items = json::array();
    for (const auto& it : s.items) {
        json texts = json::array();
        for (const auto& t : it.texts) texts.push_back(text(t));
        json item = {{"texts", std::move(texts)},
                     {"text", it.texts.empty() ? std::string() : text(it.texts[0])},
                     {"selected", it.selected}};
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
        if (!it.path.empty()) item["path"] = text(it.path);
        items.push_back(std::move(item));
    }
    return {{"items", std::move(items)}};
}

json buttonLook(uint32_t style) {
    bool leftText = (style & BS_LEFTTEXT) != 0;
    switch (style & BS_TYPEMASK) {
    case BS_GROUPBOX: return {{"kind", "groupbox"}};
    case BS_OWNERDRAW: return {{"kind", "ownerdraw"}};
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return {{"kind", "check"}, {"leftText", leftText}};
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return {{"kind", "radio"}, {"leftText", leftText}};
    default:
        return {{"kind", "push"},
                {"default", (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON},
                {"multiline", (style & BS_MULTILINE) != 0}};
    }
}

json staticLook(uint32_t style) {
    auto text = [style](const char* align, bool wrap) {
        return json{{"kind", "text"}, {"align", align}, {"wrap", wrap}, {"prefix", !(style & SS_NOPREFIX)}};
    };
    auto box = [](const char* kind, const char* colour) { return json{{"kind", kind}, {"colour", colour}}; };
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return text("center", true);
    case SS_RIGHT: return text("right", true);
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: return text("left", false);
    case SS_ICON: return {{"kind", "icon"}};
    case SS_BLACKRECT: return box("rect", "black");
    case SS_GRAYRECT: return box("rect", "gray");
    case SS_WHITERECT: return box("rect", "white");
    case SS_BLACKFRAME: return box("frame", "black");
    case SS_GRAYFRAME: return box("frame", "gray");
    case SS_WHITEFRAME: return box("frame", "white");
    case SS_BITMAP: return {{"kind", "bitmap"}};
    default: return text("left", true);
    }
}

json editLook(uint32_t style) {
    const char* align = (style & ES_CENTER) ? "center" : (style & ES_RIGHT) ? "right" : "left";
    return {{"kind", "edit"},
            {"align", align},
            {"multiline", (style & ES_MULTILINE) != 0},
            {"password", (style & ES_PASSWORD) != 0},
            {"border", (style & WS_BORDER) != 0}};
}

}  // namespace

nlohmann::json controlLookJson(std::u16string_view className, uint32_t style) {
    if (ce::asciiEqualNoCase(className, u"Button")) return buttonLook(style);
    if (ce::asciiEqualNoCase(className, u"Static")) return staticLook(style);
    if (ce::asciiEqualNoCase(className, u"Edit")) return editLook(style);
    return nullptr;
}

nlohmann::json metricsJson() {
    using namespace ce::metrics;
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
    return std::visit([](const auto& s) { return toJson(s); }, state.value);
}

void moveRows(json& state, int dx, int dy) {
    if (!state.is_object()) return;
    state.erase("clientRects");
    if (!state.contains("items") || !state["items"].is_array()) return;
    auto fits = [](const json& v) {
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= INT32_MAX;
        return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    };
    auto moved = [](const json& v, int by) {
        return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>() + by, INT32_MIN, INT32_MAX));
    };
    for (auto& item : state["items"]) {
        if (!item.is_object() || !item.contains("rect")) continue;
        json& r = item["rect"];
        if (!r.is_array() || r.size() != 4 || !fits(r[0]) || !fits(r[1]) || !fits(r[2]) || !fits(r[3])) {
            item.erase("rect");
            continue;
        }
        r = json::array({moved(r[0], dx), moved(r[1], dy), moved(r[2], dx), moved(r[3], dy)});
    }
}

}  // namespace dev
