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
#include "device/webserver/webjson.h"

namespace dev {
namespace {

using nlohmann::json;

constexpr uint32_t kMaxIconSide = 256;

// A state's JSON is its fields as the JSON writer makes them (rectangles as
// [left, top, right, bottom]); by hand here are only what the page reads
// derived from them: names for numbers, the marks of rows placed in the
// control's client area, and what is not shown left out.

// The scroll bar, when shown, with its thumb as [top, height]; none when not.
void describeScrollBar(json& j, const proto::ScrollBarState& v) {
    if (!v.shown) {
        j.erase("vscroll");
        return;
    }
    j["vscroll"]["thumb"] = json::array({v.thumbTop, v.thumbHeight});
}

// A button's check by name (the number stays as "checked").
const char* checkName(int checked) {
    if (checked == BST_CHECKED) return "checked";
    if (checked == BST_INDETERMINATE) return "indeterminate";
    return "unchecked";
}

json toJson(const proto::ButtonState& s) {
    json j = web::toJson(s);
    j["check"] = checkName(s.checked);
    return j;
}

const char* columnAlign(int fmt) {
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return "right";
    case LVCFMT_CENTER: return "center";
    default: return "left";
    }
}

// The picture, or null when its size does not match its pixels.
json toJson(const proto::StaticIconState& s) {
    bool whole = s.hasIcon && s.width && s.height && s.width <= kMaxIconSide && s.height <= kMaxIconSide &&
                 s.rgba.size() == size_t(s.width) * s.height * 4;
    if (!whole) return {{"icon", nullptr}};
    return {{"icon", {{"width", s.width}, {"height", s.height}, {"rgba", ce::base64(s.rgba.data(), s.rgba.size())}}}};
}

json toJson(const proto::ListViewState& s) {
    json j = web::toJson(s);
    j["mode"] = s.report ? "report" : "list";
    j["clientRects"] = true;
    describeScrollBar(j, s.vscroll);
    for (size_t i = 0; i < s.columns.size(); ++i) j["columns"][i]["align"] = columnAlign(s.columns[i].fmt);
    for (size_t i = 0; i < s.items.size(); ++i) {
        json& item = j["items"][i];
        item["text"] = s.items[i].texts.empty() ? json("") : item["texts"][0];
        if (!s.items[i].inView) item.erase("rect");  // a row out of view has no place
    }
    return j;
}

json toJson(const proto::ListBoxState& s) {
    json j = web::toJson(s);
    j["clientRects"] = true;
    describeScrollBar(j, s.vscroll);
    for (size_t i = 0; i < s.items.size(); ++i) {
        json& item = j["items"][i];
        item["text"] = s.items[i].texts.empty() ? json("") : item["texts"][0];
        item.erase("texts");
        if (!s.items[i].inView) item.erase("rect");  // a row out of view has no place
    }
    return j;
}

json toJson(const proto::ComboBoxState& s) { return web::toJson(s); }

json toJson(const proto::TreeViewState& s) {
    json j = web::toJson(s);
    j["clientRects"] = true;
    describeScrollBar(j, s.vscroll);
    return j;
}

json toJson(const proto::EditState& s) { return web::toJson(s); }

json toJson(const proto::MenuState& s) {
    json j = web::toJson(s);
    for (size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i].path.empty()) j["items"][i].erase("path");  // only the Start menu's rows start programs
    return j;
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

// A combo box's kind: a field to type in, or one that shows the selection
// (drawn by the combo box's owner when it is owner-drawn).
json comboLook(uint32_t style) {
    bool list = (style & 3) == CBS_DROPDOWNLIST;
    return {{"kind", list ? "dropdownlist" : "dropdown"}, {"ownerdraw", list && (style & CBS_OWNERDRAWFIXED) != 0}};
}

}  // namespace

nlohmann::json controlLookJson(std::u16string_view className, uint32_t style) {
    if (ce::asciiEqualNoCase(className, u"Button")) return buttonLook(style);
    if (ce::asciiEqualNoCase(className, u"Static")) return staticLook(style);
    if (ce::asciiEqualNoCase(className, u"Edit")) return editLook(style);
    if (ce::asciiEqualNoCase(className, u"ComboBox")) return comboLook(style);
    // An owner-drawn list's rows are the pixels its owner drew.
    if ((ce::asciiEqualNoCase(className, u"ListBox") || ce::asciiEqualNoCase(className, u"ComboLBox")) &&
        (style & LBS_OWNERDRAWFIXED))
        return {{"kind", "ownerdraw"}};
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
            {"charWidths", {{"half", kHalfWidthChar}, {"full", kFullWidthChar}}},
            {"edit", {{"marginX", kEditMarginX}, {"marginY", kEditMarginY}, {"lineHeight", kEditLineHeight}}}};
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
