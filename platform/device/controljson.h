// controljson.h: the one place where the device turns what it knows of
// controls into the JSON the page and cectl read: the screen's metrics, and
// each control's state as its program reported it.
#pragma once
#include <nlohmann/json.hpp>
#include "protocol/protocol.h"

namespace dev {

// The sizes controls are laid out with, for the page to draw them by.
nlohmann::json metricsJson();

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
