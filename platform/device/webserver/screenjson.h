// screenjson.h: the screen's JSON, made at the web's edge from a copy of
// the screen (screen.h), and one window's, with its styles by name.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include "device/screen.h"

namespace dev {

// The whole screen, windows topmost first; takes the snapshot's parts.
nlohmann::json describeScreen(ScreenSnapshot& snap);
// One window as the screen describes it, its children by handle, with its
// style and extended style by name (styleNames, exStyleNames); an error for
// a handle that names no window. On the loop.
nlohmann::json describeWindow(WindowTree& tree, const Screen& screen, uint32_t hwnd);

}  // namespace dev
