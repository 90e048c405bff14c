// fonts.h: faces and glyphs for GDI's text. A LOGFONT's face name is matched
// to an installed file by fontconfig (the Windows CE faces programs ask for
// to the free faces that stand in for them), FreeType loads it at the pixel
// height the LOGFONT asks (negative: the character height; positive: the
// cell height), and the metrics come out as Win32's TEXTMETRIC computes them
// from the face's tables. Faces and glyphs are cached; every call is safe
// from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi::fonts {

// What a LOGFONT asks of a face.
struct Request {
    std::u16string face;  // empty: the default face
    int height = 0;       // lfHeight: < 0 character height, > 0 cell height, 0 default
    int weight = 0;       // lfWeight: 0 default (400), 700 bold
    bool italic = false, underline = false, strikeout = false;
    // lfQuality ANTIALIASED_QUALITY or CLEARTYPE_QUALITY: grey levels at
    // the glyphs' edges; otherwise each pixel is in or out, as GDI draws
    // without font smoothing.
    bool antialiased = false;
    bool operator==(const Request&) const = default;
};

// TEXTMETRIC's figures, in pixels, and the lines underline and strikeout
// draw (their tops, from the cell's top, and thickness).
struct Metrics {
    int height = 0, ascent = 0, descent = 0;
    int internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int weight = 400;
    int overhang = 0;
    bool italic = false, underline = false, strikeout = false;
    bool fixedPitch = false;
    int underlineTop = 0, underlineSize = 1;
    int strikeoutTop = 0, strikeoutSize = 1;
};

// One glyph: its advance and its coverage mask (0..255; only 0 and 255 when
// not antialiased), the mask's top left at (left, top) from the pen
// position on the baseline.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width * height, rows top to bottom
};

class Face {
public:
    virtual ~Face() = default;
    virtual const Metrics& metrics() const = 0;
    // The family the face was matched to (GetTextFaceW answers the name the
    // program asked for where the face stands in for it).
    virtual const std::u16string& familyName() const = 0;
    // The advance of one UTF-16 code unit (surrogates count 0 and the pair's
    // second unit the whole character's).
    virtual int advance(char32_t c) const = 0;
    // The glyph, bold and italic applied as the request asks; cached.
    virtual const Glyph& glyph(char32_t c) const = 0;
};

// The face for a request, made once and shared; null when no face is
// installed at all.
std::shared_ptr<const Face> face(const Request& request);

// The family name fontconfig matches a LOGFONT face name to, through the
// table of Windows CE faces and their stand-ins first.
std::string matchFamily(const std::u16string& faceName);

// The text's width: the sum of its characters' advances.
int textWidth(const Face& face, std::u16string_view text);

// The dialog base units of a face, as Win32 derives them from a dialog's
// font: the average width of the 52 Latin letters, rounded, and the
// character height.
struct BaseUnits {
    int cx = 0, cy = 0;
};
BaseUnits baseUnits(const Face& face);

}  // namespace gdi::fonts
