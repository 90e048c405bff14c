// runtime.h: what the runtime's files share internally.
#pragma once
#include <windows.h>
#include <string>

namespace rt {

// The host folder that holds the device's root file system, from the
// environment the device starts programs with; empty outside a device.
const std::string& deviceRoot();

}  // namespace rt
