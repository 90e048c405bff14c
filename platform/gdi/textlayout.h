// textlayout.h: DrawText's lines: "&" prefixes taken out, tabs expanded,
// paragraphs broken at words to a width, an end ellipsis where a line does
// not fit. Where each character goes is measured in a face; drawing is the
// caller's.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "gdi/fonts.h"

namespace gdi::text {

struct LayoutOptions {
    int width = 0;  // the rectangle's width; used by wordBreak and endEllipsis
    bool singleLine = false;
    bool wordBreak = false;
    bool expandTabs = false;
    bool noPrefix = false;
    bool endEllipsis = false;
    int tabChars = 8;  // a tab stop every this many average characters
};

struct Line {
    std::u16string text;        // the characters drawn
    std::vector<int> x;         // each character's left, from the line's start
    int width = 0;              // the line's extent
    std::vector<int> prefixed;  // indexes into text of the characters "&" underlines
};

std::vector<Line> layout(const fonts::Face& face, std::u16string_view text, const LayoutOptions& options);

}  // namespace gdi::text
