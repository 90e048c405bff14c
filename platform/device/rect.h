// rect.h: a rectangle on the device's screen, right and bottom exclusive.
#pragma once

namespace dev {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

}  // namespace dev
