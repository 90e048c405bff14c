// fonts.cpp: faces matched by fontconfig, loaded and rasterised by FreeType,
// measured as Win32 measures a TrueType face.
#include "gdi/fonts.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace gdi::fonts {
namespace {

// The faces Windows CE programs name, and the installed families that stand
// in for them; any other name goes to fontconfig as it is.
struct StandIn {
    std::u16string_view face;
    const char* family;
};
// matchFamily takes the first entry whose face equals the request, so full-width and half-width
// spellings of a name each need their own row.
constexpr StandIn kStandIns[] = {
    {u"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u"MS PGothic", "IPAPGothic"},
    {u"ＭＳ ゴシック", "IPAGothic"},
    {u"MS Gothic", "IPAGothic"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u"ＭＳ 明朝", "IPAMincho"},
    {u"System", "IPAPGothic"},
    {u"MS Shell Dlg", "IPAPGothic"},
    {u"Tahoma", "DejaVu Sans"},
    {u"Courier New", "Liberation Mono"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Arial", "Liberation Sans"},
};
// A request without a face name gets the device's own face.
constexpr const char* kDefaultFamily = "IPAPGothic";

// Joins a surrogate pair before encoding: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600, written as F0 9F 98 80. The `++i` inside the expression consumes the low half.
std::string utf8(std::u16string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The lead byte alone decides the sequence length, and continuation bytes are not checked, so the
// input should be well-formed UTF-8. A sequence cut off by the end of the string stops at the
// bound instead of reading past it.
std::u16string utf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        int n;
        if (b < 0x80)
            c = b, n = 1;
        else if (b < 0xE0)
            c = b & 0x1F, n = 2;
        else if (b < 0xF0)
            c = b & 0x0F, n = 3;
        else
            c = b & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        // Beyond the 16-bit range a pair is needed: 0x1F600 less 0x10000 is 0xF600, whose top bits
        // 0x3D and low ten bits 0x200 give D83D DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Folds only ASCII A to Z, so "arial" equals "Arial", while full-width letters must match exactly.
bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// FreeType's 26.6 and 16.16 figures rounded to whole pixels as GDI does.
int round26(FT_Long v) { return static_cast<int>((v + 32) >> 6); }
// Font units times a 16.16 scale give 26.6 pixels. With 2048 units to the em at 16 pixels the
// scale is 0x8000, so 1000 units become 500, and (500 + 32) >> 6 is 8 pixels.
int scaled(FT_Long units, FT_Fixed scale) { return round26(FT_MulFix(units, scale)); }

// The lock serialises opening faces on the one FT_Library and also guards the cache in face().
struct Library {
    FT_Library ft = nullptr;
    std::mutex lock;
    Library() {
        FcInit();
        FT_Init_FreeType(&ft);
    }
};
Library& library() {
    static Library* lib = new Library;  // lives as long as the process: faces may outlive statics
    return *lib;
}

// What fontconfig answered: an empty file means no match, index picks the face inside a collection
// file, and family is the name found, which may differ from the one asked for.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
};

// Asks for the nearest installed font, not an exact one. Both substitutions have to run on the
// pattern before FcFontMatch, which relies on them for configured aliases and default values.
Match matchFile(const std::string& family, int weight, bool italic) {
    Match m;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    if (found) {
        // The string still belongs to the found pattern, so it is copied into the Match before
        // that pattern is destroyed.
        FcChar8* s = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &s) == FcResultMatch) m.file = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(found, FC_FAMILY, 0, &s) == FcResultMatch) m.family = reinterpret_cast<const char*>(s);
        FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    return m;
}

// Owns its FT_Face. Everything but the glyph cache is settled in the constructor; after that,
// glyphs are rendered on first use and kept, under lock_.
class FtFace final : public Face {
public:
    FtFace(FT_Face f, const Request& r, const Match& m) : face_(f), request_(r) {
        family_ = utf16(m.family);
        // What the file lacks is made as GDI makes it (fontconfig may answer
        // a regular file for a bold request).
        fakeBold_ = r.weight >= 600 && !(f->style_flags & FT_STYLE_FLAG_BOLD);
        // Both fake flags must be known before measure(), which widens the average and maximum
        // widths for a fake bold. setSize() must also come first, since measure() reads the scales
        // it sets.
        fakeItalic_ = r.italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC);
        setSize();
        measure();
    }
    ~FtFace() override { FT_Done_Face(face_); }

    const Metrics& metrics() const override { return metrics_; }
    const std::u16string& familyName() const override { return family_; }

    // Goes through the glyph cache, so measuring a character also renders it, and the width
    // includes the extra pixel of a fake bold.
    int advance(char32_t c) const override { return glyph(c).advance; }

    // The lock covers render() too, because an FT_Face has a single glyph slot that each load
    // overwrites. The reference stays good after unlocking: unordered_map does not move its
    // elements when it grows, and nothing here erases them.
    const Glyph& glyph(char32_t c) const override {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = glyphs_.find(c);
        if (it != glyphs_.end()) return it->second;
        return glyphs_.emplace(c, render(c)).first->second;
    }

private:
    // Win32's sizes: a negative height is the em square in pixels; a positive
    // one is the cell (usWinAscent + usWinDescent), the em scaled to fit it.
    void setSize() {
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        long cell = 0;
        if (os2 && os2->usWinAscent + os2->usWinDescent)
            cell = os2->usWinAscent + os2->usWinDescent;
        else if (hhea)
            cell = hhea->Ascender - hhea->Descender;
        // Height 0 is taken as -12, an em of 12 pixels.
        int h = request_.height == 0 ? -12 : request_.height;
        // Rounded to nearest: for an em of 2048 units, a cell of 2400 and height 16, (32768 +
        // 1200) / 2400 gives 14. Without a cell the height itself serves as the em.
        int ppem = h < 0 ? -h : (cell ? static_cast<int>((long(face_->units_per_EM) * h + cell / 2) / cell) : h);
        ppem_ = std::max(ppem, 1);
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem_));
    }

    void measure() {
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
        FT_Fixed ys = face_->size->metrics.y_scale, xs = face_->size->metrics.x_scale;
        long asc = 0, desc = 0;
        if (os2 && os2->usWinAscent + os2->usWinDescent)
            asc = os2->usWinAscent, desc = os2->usWinDescent;
        else if (hhea)
            asc = hhea->Ascender, desc = -hhea->Descender;
        Metrics& m = metrics_;
        m.ascent = scaled(asc, ys);
        m.descent = scaled(desc, ys);
        m.height = m.ascent + m.descent;
        // The part of the cell beyond the em: 2400 - 2048 = 352 units, then scaled.
        m.internalLeading = scaled(asc + desc - face_->units_per_EM, ys);
        if (hhea) {
            // The line gap counts only as far as the cell has not already used it up: a gap of 100
            // with a cell 50 units taller than the hhea height leaves 50, and a negative rest
            // becomes 0.
            long gap = hhea->Line_Gap - ((asc + desc) - (hhea->Ascender - hhea->Descender));
            m.externalLeading = std::max(0, scaled(gap, ys));
        }
        // The fallback uses advanceOf, not advance(), because the latter already holds the fake
        // bold pixel that is added below.
        m.aveCharWidth = os2 && os2->xAvgCharWidth ? scaled(os2->xAvgCharWidth, xs) : advanceOf(U'x');
        if (m.aveCharWidth <= 0) m.aveCharWidth = 1;
        m.maxCharWidth = scaled(face_->bbox.xMax - face_->bbox.xMin, xs);
        // Reports the weight asked for, not the file's: 650 becomes 700, 300 stays 300, and 0
        // becomes 400.
        m.weight = request_.weight >= 600 ? 700 : (request_.weight > 0 ? request_.weight : 400);
        m.italic = request_.italic;
        m.underline = request_.underline;
        m.strikeout = request_.strikeout;
        m.fixedPitch = FT_IS_FIXED_WIDTH(face_);
        if (fakeBold_) ++m.aveCharWidth, ++m.maxCharWidth;
        // Underline and strikeout lines from the face's own tables.
        long ulPos = post ? post->underlinePosition : -face_->units_per_EM / 10;
        long ulSize = post && post->underlineThickness ? post->underlineThickness : face_->units_per_EM / 20;
        m.underlineSize = std::max(1, scaled(ulSize, ys));
        // Tops are counted down from the top of the cell, font positions up from the baseline.
        // With an ascent of 14, a position of -2 and a size of 1, the line starts at 14 + 2 - 0 =
        // 16.
        m.underlineTop = m.ascent - scaled(ulPos, ys) - m.underlineSize / 2;
        long soPos = os2 && os2->yStrikeoutPosition ? os2->yStrikeoutPosition : face_->units_per_EM * 3 / 10;
        long soSize = os2 && os2->yStrikeoutSize ? os2->yStrikeoutSize : ulSize;
        m.strikeoutSize = std::max(1, scaled(soSize, ys));
        m.strikeoutTop = m.ascent - scaled(soPos, ys);
        // Keeps the underline inside the cell: in one 16 pixels high, a line of size 1 starting at
        // 16 moves up to 15.
        if (m.underlineTop + m.underlineSize > m.height) m.underlineTop = m.height - m.underlineSize;
    }

    int advanceOf(char32_t c) const {
        FT_UInt gi = FT_Get_Char_Index(face_, c);
        if (FT_Load_Glyph(face_, gi, FT_LOAD_DEFAULT) != 0) return 0;
        return round26(face_->glyph->advance.x);
    }

    Glyph render(char32_t c) const {
        Glyph g;
        // A byte order mark or lone surrogate gets a default Glyph, with nothing loaded from the
        // face.
        if (c == 0xFEFF || (c >= 0xD800 && c < 0xE000)) return g;
        // A character the face lacks has index 0, so the font's missing-glyph shape is drawn.
        FT_UInt gi = FT_Get_Char_Index(face_, c);
        // Embedded bitmaps are refused because the shear and emboldening below work only on
        // outlines.
        if (FT_Load_Glyph(face_, gi, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
        FT_GlyphSlot slot = face_->glyph;
        g.advance = round26(slot->advance.x);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (fakeItalic_) {
                FT_Matrix shear{0x10000, 0x5800, 0, 0x10000};  // about 19 degrees, as GDI's synthetic italic
                FT_Outline_Transform(&slot->outline, &shear);
            }
            // 1 << 6 is one pixel in 26.6 units, matching the pixel added to the advance below.
            if (fakeBold_) FT_Outline_Embolden(&slot->outline, 1 << 6);
        }
        // Zero-width glyphs stay zero-width, so combining marks do not push the text along.
        if (fakeBold_ && g.advance > 0) ++g.advance;
        bool mono = !request_.antialiased;
        // On failure the glyph keeps its advance but has no bitmap, so the text layout still
        // holds.
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        // FreeType counts bitmap_top upwards from the baseline; here y grows downwards, so 9
        // becomes -9.
        g.top = -slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
        for (int y = 0; y < g.height; ++y) {
            // Rows are pitch bytes apart, which may exceed the width because of padding; the
            // coverage is packed without gaps.
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* out = g.coverage.data() + static_cast<ptrdiff_t>(y) * g.width;
            // Mono bitmaps hold eight pixels a byte, leftmost in the high bit: x = 10 is in byte
            // 1, shifted right by 5. Either mode ends as one byte a pixel, 0 to 255.
            for (int x = 0; x < g.width; ++x) out[x] = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        }
        return g;
    }

    FT_Face face_;
    Request request_;
    std::u16string family_;
    bool fakeBold_ = false, fakeItalic_ = false;
    int ppem_ = 0;
    Metrics metrics_;
    mutable std::mutex lock_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

// Cache key for face(). A new field must go into both ties, or requests differing only in it would
// share one face. Names are compared as given, so "arial" and "Arial" make separate entries.
struct RequestKey {
    std::u16string face;
    int height, weight;
    bool italic, underline, strikeout, antialiased;
    bool operator<(const RequestKey& o) const {
        return std::tie(face, height, weight, italic, underline, strikeout, antialiased) <
               std::tie(o.face, o.height, o.weight, o.italic, o.underline, o.strikeout, o.antialiased);
    }
};

}  // namespace

std::string matchFamily(const std::u16string& faceName) {
    if (faceName.empty()) return kDefaultFamily;
    for (const StandIn& s : kStandIns)
        if (sameName(s.face, faceName)) return s.family;
    return utf8(faceName);
}

// Holds the library lock through lookup, matching and loading, so two threads cannot build the
// same face twice. Answers null when no file can be opened; that failure is not cached, so the
// next call tries again.
std::shared_ptr<const Face> face(const Request& request) {
    Library& lib = library();
    std::lock_guard<std::mutex> hold(lib.lock);
    static std::map<RequestKey, std::shared_ptr<const Face>> cache;
    RequestKey key{request.face,      request.height,    request.weight,     request.italic,
                   request.underline, request.strikeout, request.antialiased};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Match m = matchFile(matchFamily(request.face), request.weight, request.italic);
    if (m.file.empty()) m = matchFile(kDefaultFamily, request.weight, request.italic);
    FT_Face f = nullptr;
    if (m.file.empty() || FT_New_Face(lib.ft, m.file.c_str(), m.index, &f) != 0) return nullptr;
    // From here the FtFace owns f, and the cache keeps a reference, so a face outlasts its
    // callers' pointers.
    auto made = std::make_shared<const FtFace>(f, request, m);
    cache.emplace(key, made);
    return made;
}

// Sums the advances per code point, with no kerning; a surrogate pair counts as one character.
int textWidth(const Face& face, std::u16string_view text) {
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        w += face.advance(c);
    }
    return w;
}

BaseUnits baseUnits(const Face& face) {
    static constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The average of 52 letters, rounded to nearest: a total of 340 gives 340 / 26 = 13, then (13
    // + 1) / 2 = 7.
    return BaseUnits{(textWidth(face, kLetters) / 26 + 1) / 2, face.metrics().height};
}

}  // namespace gdi::fonts
