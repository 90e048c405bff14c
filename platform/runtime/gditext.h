// gditext.h: fonts as GDI objects, for the runtime's text calls and for the
// dialogs that lay themselves out by their font.
#pragma once
#include "gdi/fonts.h"
#include "gdi_private.h"

namespace rt {

struct FontObject : GdiObject {
    explicit FontObject(const LOGFONTW& lf);
    int describe(int cb, void* out) const override;
    LOGFONTW logfont{};
    std::shared_ptr<const gdi::fonts::Face> face;
};

// The face a font handle stands for: the system font's for null or for a
// handle that is no font. Null only when no face is installed at all.
std::shared_ptr<const gdi::fonts::Face> fontFace(HFONT font);
// The system font's LOGFONT: the device's 9-point face.
LOGFONTW systemLogFont();

}  // namespace rt
