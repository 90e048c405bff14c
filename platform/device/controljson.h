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

}  // namespace dev
