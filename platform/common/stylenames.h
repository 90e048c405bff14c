// stylenames.h: a window's style and extended style by name, as the headers
// define them: the generic WS_ (and WS_EX_) names and each built-in class's
// own (BS_ for buttons, SS_ statics, ES_ edit fields, LVS_ list views, TVS_
// tree views, DS_ dialogs), from one table per class (stylenames.cpp). The
// automation interface gives them for one window at a time (GET /api/window),
// so the page and cectl hold no style number.
//
// A field of the style that holds one of several values (a button's or a
// static's type, an edit field's alignment, a list view's mode, a window's
// kind: overlapped, popup or child) is named by its value, the one that is
// zero too; a name of several bits (WS_CAPTION) stands for them; bits that
// no name covers come as hex ("0x00001000").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

std::vector<std::string> styleNames(std::u16string_view className, uint32_t style);
std::vector<std::string> exStyleNames(uint32_t exStyle);

}  // namespace ce
