// controljson.h: the one place where the device turns what it knows of
// controls into the JSON the page and cectl read: the screen's metrics, what
// each built-in control's style means for its drawing, and each control's
// state as its program reported it. The page reads these meanings and never
// a style bit or state number.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include "protocol/protocol.h"

namespace dev {

// The sizes controls are laid out with, for the page to draw them by.
nlohmann::json metricsJson();

// What a window of a built-in control class draws, from its class and style
// ("look" in the screen's description), null for other classes:
//   Button: {kind: push|check|radio|groupbox|ownerdraw, default (push),
//            multiline (push), leftText (check, radio)}
//   Static: {kind: text|icon|rect|frame|bitmap, align: left|center|right,
//            wrap, prefix ("&" underlines; text), colour: black|gray|white
//            (rect, frame)}
//   Edit:   {kind: edit, align, multiline, password, border}
nlohmann::json controlLookJson(std::u16string_view className, uint32_t style);

// A control's state for the screen. List and tree rows carry their place in
// the control's client area, marked by "clientRects"; the screen moves them
// to where the control is when it describes it.
nlohmann::json controlStateJson(const proto::ControlState& state);

// Moves the rows of such a state by (dx, dy), from the control's client area
// to the screen, and drops the mark. A program reports any 32-bit rectangle:
// the sums saturate at the ends of that range; a row whose rectangle is not
// four whole numbers loses it.
void moveRows(nlohmann::json& state, int dx, int dy);

}  // namespace dev
