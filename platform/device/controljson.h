// controljson.h: the one place where the device turns what it knows of
// controls into the JSON the page and cectl read: the screen's metrics, and
// each control's state.
#pragma once
#include <nlohmann/json.hpp>

namespace dev {

// The sizes controls are laid out with, for the page to draw them by.
nlohmann::json metricsJson();

}  // namespace dev
