// sipkeys.cpp: the keys of the input panel: a small keyboard of Latin
// letters, digits and signs, or of half-width katakana, with backspace,
// enter and space. A tapped key types into the focused control exactly as
// a key from the page's keyboard does (inputrouter.cpp); ｶﾅ and ABC switch
// the layout, CAP the letters' case.
#include <cstring>
#include "common/casefold.h"
#include "common/utf.h"
#include "device/shell.h"

namespace dev {

namespace {
constexpr int kCols = 12, kRows = 5;

// One key: what it shows, what it types (a key name or a character; empty
// for the switches, which are told by their text), its cell and its width.
struct KeyCell {
    const char* text;
    const char* key;
    int row, col, span;
};

// A row of one-cell character keys starting at `col`.
void charRow(std::vector<KeyCell>& out, int row, int col, std::initializer_list<const char*> chars) {
    for (const char* c : chars) out.push_back({c, c, row, col++, 1});
}

const std::vector<KeyCell>& layout(bool kana) {
    static const std::vector<KeyCell> latin = [] {
        std::vector<KeyCell> k;
        charRow(k, 0, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
        k.push_back({"BS", "Backspace", 0, 10, 2});
        charRow(k, 1, 0, {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"});
        k.push_back({"Enter", "Enter", 1, 10, 2});
        charRow(k, 2, 0, {"a", "s", "d", "f", "g", "h", "j", "k", "l", "-", ".", ","});
        charRow(k, 3, 0, {"z", "x", "c", "v", "b", "n", "m", "@", "/", ":", "?", "!"});
        k.push_back({"ｶﾅ", "", 4, 0, 2});
        k.push_back({"CAP", "", 4, 2, 2});
        k.push_back({"Space", "Space", 4, 4, 8});
        return k;
    }();
    static const std::vector<KeyCell> katakana = [] {
        std::vector<KeyCell> k;
        charRow(k, 0, 0, {"ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ", "ｷ", "ｸ", "ｹ", "ｺ"});
        k.push_back({"BS", "Backspace", 0, 10, 2});
        charRow(k, 1, 0, {"ｻ", "ｼ", "ｽ", "ｾ", "ｿ", "ﾀ", "ﾁ", "ﾂ", "ﾃ", "ﾄ"});
        k.push_back({"Enter", "Enter", 1, 10, 2});
        charRow(k, 2, 0, {"ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾋ", "ﾌ", "ﾍ", "ﾎ", "ﾞ", "ﾟ"});
        charRow(k, 3, 0, {"ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ﾔ", "ﾕ", "ﾖ", "ｯ", "ｬ", "ｭ", "ｮ"});
        k.push_back({"ABC", "", 4, 0, 2});
        charRow(k, 4, 2, {"ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ", "ｦ", "ﾝ", "ｰ"});
        k.push_back({"\u2423", "Space", 4, 11, 1});  // one cell wide: the space's sign, as "Space" would not fit
        return k;
    }();
    return kana ? katakana : latin;
}

bool isLowerLetter(const char* s) { return s[0] >= 'a' && s[0] <= 'z' && s[1] == 0; }
}  // namespace

std::vector<Shell::SipKey> Shell::sipKeys() {
    std::vector<SipKey> out;
    Window* panel = tree_.window(sipPanel_);
    if (!panel || profile_.name != "ppc") return out;
    const Rect& p = panel->rect;
    int cellW = p.width() / kCols, cellH = p.height() / kRows;
    int left = p.left + (p.width() - cellW * kCols) / 2;
    for (const KeyCell& c : layout(sipKana_)) {
        SipKey k;
        std::string text = c.text, key = c.key;
        if (sipCaps_ && isLowerLetter(c.text)) text = key = std::string(1, ce::asciiUpper(c.text[0]));
        k.text = text;
        k.key = key;
        k.rect = Rect{left + c.col * cellW, p.top + c.row * cellH, left + (c.col + c.span) * cellW,
                      p.top + (c.row + 1) * cellH};
        out.push_back(std::move(k));
    }
    return out;
}

void Shell::switchSipLayout(const std::string& keyText) {
    if (keyText == "CAP")
        sipCaps_ = !sipCaps_;
    else
        sipKana_ = !sipKana_;
    hooks_.changed();
}

}  // namespace dev
