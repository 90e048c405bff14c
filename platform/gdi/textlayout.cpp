// textlayout.cpp: DrawText's line breaking and measuring, as Win32 lays out:
// a paragraph breaks between words, each with the spaces after it; a word
// wider than the line stays whole, and a tab moves to the next stop past
// the pen.
#include "gdi/textlayout.h"

namespace gdi::text {
namespace {

struct Marked {
    std::u16string text;
    std::vector<bool> underlined;
};

// "&x" underlines x, "&&" is one "&", a last lone "&" is dropped.
Marked takePrefixes(std::u16string_view s, bool noPrefix) {
    Marked m;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!noPrefix && s[i] == u'&') {
            if (i + 1 >= s.size()) break;
            ++i;
            m.text += s[i];
            m.underlined.push_back(s[i] != u'&');
            continue;
        }
        m.text += s[i];
        m.underlined.push_back(false);
    }
    return m;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

class Measurer {
public:
    Measurer(const fonts::Face& face, const LayoutOptions& o)
        : face_(face), tab_(o.expandTabs ? std::max(1, o.tabChars * face.metrics().aveCharWidth) : 0) {}

    // The pen after the character at i drawn at x.
    int step(std::u16string_view s, size_t i, int x) const {
        char32_t c = s[i];
        if (c == u'\t' && tab_) return (x / tab_ + 1) * tab_;
        if (c >= 0xDC00 && c < 0xE000) return x;  // a low surrogate: the pair's width went with the high one
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        return x + face_.advance(c);
    }
    // Places the characters [from, to) of the marked text into a line.
    Line place(const Marked& m, size_t from, size_t to) const {
        Line line;
        int x = 0;
        for (size_t i = from; i < to; ++i) {
            line.text += m.text[i];
            line.x.push_back(x);
            if (m.underlined[i]) line.prefixed.push_back(static_cast<int>(line.text.size() - 1));
            x = step(m.text, i, x);
        }
        line.width = x;
        return line;
    }
    int width(const Marked& m, size_t from, size_t to) const { return place(m, from, to).width; }

private:
    const fonts::Face& face_;
    int tab_;
};

// The paragraph [from, to) broken into lines of whole words: a word takes
// the spaces after it along, and a line holds the words that fit in
// `width` with those spaces; a word wider than the line has one of its own.
void breakParagraph(const Measurer& ms, const Marked& m, size_t from, size_t to, int width, std::vector<Line>& out) {
    size_t start = from;
    while (start < to) {
        size_t end = start;  // the end of the words that fit so far
        int x = 0;
        for (size_t i = start; i < to;) {
            size_t j = i;
            while (j < to && !isSpace(m.text[j])) ++j;
            while (j < to && isSpace(m.text[j])) ++j;
            int after = x;
            for (size_t k = i; k < j; ++k) after = ms.step(m.text, k, after);
            if (after > width && end > start) break;
            x = after;
            end = j;
            i = j;
            if (after > width) break;  // a word alone wider than the line
        }
        out.push_back(ms.place(m, start, end));
        start = end;
    }
}

void ellipsize(const Measurer& ms, const fonts::Face& face, Line& line, int width) {
    if (line.width <= width) return;
    static constexpr std::u16string_view kDots = u"...";
    int dots = fonts::textWidth(face, kDots);
    Marked m{line.text, std::vector<bool>(line.text.size(), false)};
    for (int i : line.prefixed) m.underlined[static_cast<size_t>(i)] = true;
    size_t keep = line.text.size();
    while (keep > 0 && ms.width(m, 0, keep) + dots > width) --keep;
    if (keep > 0 && m.text[keep - 1] >= 0xD800 && m.text[keep - 1] < 0xDC00) --keep;  // never half a pair
    m.text.resize(keep);
    m.underlined.resize(keep);
    m.text += kDots;
    m.underlined.insert(m.underlined.end(), kDots.size(), false);
    line = ms.place(m, 0, m.text.size());
}

}  // namespace

std::vector<Line> layout(const fonts::Face& face, std::u16string_view text, const LayoutOptions& options) {
    Marked m = takePrefixes(text, options.noPrefix);
    Measurer ms(face, options);
    std::vector<Line> lines;
    size_t start = 0;
    const size_t n = m.text.size();
    while (true) {
        size_t end = start;
        if (options.singleLine)
            end = n;
        else
            while (end < n && m.text[end] != u'\n' && m.text[end] != u'\r') ++end;
        if (options.wordBreak && !options.singleLine && end > start)
            breakParagraph(ms, m, start, end, options.width, lines);
        else
            lines.push_back(ms.place(m, start, end));
        if (end >= n) break;
        // "\r\n", "\n" and "\r" each end a line.
        start = end + ((m.text[end] == u'\r' && end + 1 < n && m.text[end + 1] == u'\n') ? 2 : 1);
        if (start >= n) break;
    }
    if (options.endEllipsis)
        for (Line& l : lines) ellipsize(ms, face, l, options.width);
    return lines;
}

}  // namespace gdi::text
