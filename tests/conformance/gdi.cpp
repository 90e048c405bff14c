// gdi.cpp: GDI's pixels: lines and shapes with pens of several widths and
// styles and the binary raster operations, fills and blits with several
// raster operations,
// conversions between formats, pattern brushes, stretching, masks,
// transparency, gradients and clipping, drawn into DIB sections whose bytes
// are written out a row a line (top row first, in hex); and the answers of
// region and object calls.
#include "probe.h"

// The DC the probe's DCs are compatible with: none, the screen's.
static HDC gDc = NULL;

// A DIB section with direct access to its pixels. The bits belong to bmp and go when it is
// deleted, so copies of this struct share one bitmap, to be deleted once. stride counts the bytes
// from one row to the next, padding included; topDown says whether the first row in memory is the
// top one.
struct Dib {
    HBITMAP bmp;
    BYTE* bits;
    int width, height, bpp, stride;
    bool topDown;
};

// Builds the header and colour table the format needs and lets GDI allocate the pixels. The caller
// owns the bitmap and ends it with Release, or with DeleteObject if it was never put in a DC.
static Dib MakeDib(int width, int height, int bpp, DWORD compression = BI_RGB, bool topDown = true) {
    // The colours follow the header directly, as in a BITMAPINFO, with room for the largest table,
    // 256 entries. Zeroing the whole block leaves the entries not set below at 0.
    struct {
        BITMAPINFOHEADER h;
        DWORD colors[256];
    } info;
    ZeroMemory(&info, sizeof info);
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = width;
    // A negative height asks for rows stored from the top down, a positive one for rows from the
    // bottom up.
    info.h.biHeight = topDown ? -height : height;
    info.h.biPlanes = 1;
    info.h.biBitCount = (WORD)bpp;
    info.h.biCompression = compression;
    if (compression == BI_BITFIELDS) {
        // With BI_BITFIELDS the first three entries are masks, not colours: 5 bits of red, 6 of
        // green, 5 of blue. A 16-bit DIB made with BI_RGB needs none and is 5-5-5.
        info.colors[0] = 0xF800;
        info.colors[1] = 0x07E0;
        info.colors[2] = 0x001F;
    } else if (bpp == 1) {
        info.colors[0] = 0x000000;
        info.colors[1] = 0xFFFFFF;
    } else if (bpp == 8) {
        // A small palette: black, white, the primaries, greys.
        static const DWORD kPalette[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xC0C0C0, 0xFFFF00};
        for (int i = 0; i < 8; i++) info.colors[i] = kPalette[i];
        // Says that the table ends after eight colours; a 0 here would mean the full 256.
        info.h.biClrUsed = 8;
    }
    Dib d;
    void* bits = NULL;
    d.bmp = CreateDIBSection(gDc, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, NULL, 0);
    d.bits = (BYTE*)bits;
    d.width = width;
    d.height = height;
    d.bpp = bpp;
    // Rows are padded to whole 32-bit words. For 5 pixels of 16 bits, (80 + 31) / 32 = 3 words, so
    // 12 bytes, of which the last 2 are padding.
    d.stride = ((width * bpp + 31) / 32) * 4;
    d.topDown = topDown;
    return d;
}

// Writes the bytes in memory order, so a red 32-bit pixel begins 0000ff, blue first. Rows are
// numbered from the top of the picture whichever way they are stored, so dumps of both kinds can
// be compared.
static void Dump(const char* what, const Dib& d) {
    static const char kHex[] = "0123456789abcdef";
    for (int y = 0; y < d.height; y++) {
        // In a bottom-up bitmap 2 rows high, y = 0 reads stored row 1, the top of the picture.
        const BYTE* row = d.bits + (d.topDown ? y : d.height - 1 - y) * d.stride;
        char line[512];
        int n = 0;
        // Counts only the bytes that hold pixels, rounded up for 1-bit rows, so row padding stays
        // out of the transcript.
        int bytes = (d.width * d.bpp + 7) / 8;
        // One pass adds at most 3 characters. Starting from n = 499 it ends at 502, which leaves
        // room for the terminator in 512.
        for (int i = 0; i < bytes && n < 500; i++) {
            line[n++] = kHex[row[i] >> 4];
            line[n++] = kHex[row[i] & 15];
            // Puts a space between whole pixels: after every 2 bytes at 16 bits, every 4 at 32.
            // Below 8 bits a byte holds several pixels and the digits run together.
            if (d.bpp >= 8 && (i + 1) % (d.bpp / 8) == 0 && i + 1 < bytes) line[n++] = ' ';
        }
        line[n] = 0;
        Put("%s %d: %s", what, y, line);
    }
}

// A memory DC holding the bitmap: the probe's DCs come and go with it.
static HDC Hold(const Dib& d) {
    HDC dc = CreateCompatibleDC(gDc);
    // The bitmap the DC held before is not kept, because Release deletes the DC rather than
    // restoring it.
    SelectObject(dc, d.bmp);
    return dc;
}

// The DC goes first, so that the bitmap is no longer selected anywhere when it is deleted.
static void Release(HDC dc, Dib& d) {
    DeleteDC(dc);
    DeleteObject(d.bmp);
}

// A source of four colours in quarters, and a stripe down its middle.
static void PaintSource(HDC dc, int w, int h) {
    // One rectangle moves clockwise through the quarters, changing only the edges that differ:
    // red, green, white, then blue at the bottom left. FillRect leaves out the right and bottom
    // edges, so the quarters do not overlap. An odd height gives its extra row to the lower half:
    // for h = 3, one row above and two below.
    RECT r = {0, 0, w / 2, h / 2};
    HBRUSH b[4] = {CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 255, 0)), CreateSolidBrush(RGB(0, 0, 255)),
                   CreateSolidBrush(RGB(255, 255, 255))};
    FillRect(dc, &r, b[0]);
    r.left = w / 2;
    r.right = w;
    FillRect(dc, &r, b[1]);
    r.top = h / 2;
    r.bottom = h;
    FillRect(dc, &r, b[3]);
    r.left = 0;
    r.right = w / 2;
    FillRect(dc, &r, b[2]);
    for (int i = 0; i < 4; i++) DeleteObject(b[i]);
}

// A 32-bit source painted by PaintSource, in a DC of its own.
static HDC Source(Dib& d, int w, int h) {
    // Fills in the caller's Dib and returns the DC holding it; both go back together through
    // Release.
    d = MakeDib(w, h, 32);
    HDC dc = Hold(d);
    PaintSource(dc, w, h);
    return dc;
}

// Runs each ternary raster operation on a fresh destination, so no result depends on the one
// before. The operands are the four source colours, brush 336699 and background 0FF055. PATINVERT,
// for example, gives 0F^33, F0^66, 55^99 = 3C96CC, and SRCAND under the red quarter gives 0F0000.
static void Rops(void) {
    static const struct {
        const char* name;
        DWORD rop;
    } kRops[] = {
        {"SRCCOPY", SRCCOPY},     {"SRCPAINT", SRCPAINT},       {"SRCAND", SRCAND},       {"SRCINVERT", SRCINVERT},
        {"SRCERASE", SRCERASE},   {"NOTSRCCOPY", NOTSRCCOPY},   {"MERGECOPY", MERGECOPY}, {"MERGEPAINT", MERGEPAINT},
        {"PATPAINT", PATPAINT},   {"PSDPxax", 0x00B8074A},      {"DSPDxax", 0x00E20746},  {"PATINVERT", PATINVERT},
        {"DSTINVERT", DSTINVERT}, {"BLACKNESS", BLACKNESS},     {"WHITENESS", WHITENESS},
    };
    Dib src;
    HDC sdc = Source(src, 4, 2);
    HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x66, 0x99));
    for (int i = 0; i < (int)(sizeof kRops / sizeof kRops[0]); i++) {
        Dib dst = MakeDib(4, 2, 32);
        HDC ddc = Hold(dst);
        RECT all = {0, 0, 4, 2};
        HBRUSH bg = CreateSolidBrush(RGB(0x0F, 0xF0, 0x55));
        FillRect(ddc, &all, bg);
        DeleteObject(bg);
        // The selected brush is the pattern operand of BitBlt. PSDPxax keeps the destination where
        // source bits are 1 and takes the brush where they are 0; DSPDxax does the reverse.
        HGDIOBJ old = SelectObject(ddc, brush);
        BOOL ok = BitBlt(ddc, 0, 0, 4, 2, sdc, 0, 0, kRops[i].rop);
        // The brush serves every pass, so it is taken out before this pass's DC is deleted.
        SelectObject(ddc, old);
        Put("rop %s -> %d", kRops[i].name, ok);
        Dump(kRops[i].name, dst);
        Release(ddc, dst);
    }
    DeleteObject(brush);
    Release(sdc, src);
}

// Sends one 32-bit source into each format and back again, so the transcript shows both the stored
// bytes and what is lost on the way. The second half does the same with 1-bit images, where a DIB
// section and a plain bitmap choose their colours differently.
static void Formats(void) {
    Dib src;
    HDC sdc = Source(src, 4, 2);
    static const struct {
        const char* name;
        int bpp;
        DWORD compression;
        bool topDown;
    } kFormats[] = {
        {"to 565", 16, BI_BITFIELDS, true}, {"to 555", 16, BI_RGB, true},  {"to 555 bottom-up", 16, BI_RGB, false},
        {"to 8", 8, BI_RGB, true},           {"to 32 bottom-up", 32, BI_RGB, false},
    };
    for (int i = 0; i < (int)(sizeof kFormats / sizeof kFormats[0]); i++) {
        Dib dst = MakeDib(4, 2, kFormats[i].bpp, kFormats[i].compression, kFormats[i].topDown);
        HDC ddc = Hold(dst);
        BitBlt(ddc, 0, 0, 4, 2, sdc, 0, 0, SRCCOPY);
        // In 5-6-5 red is F800 and green 07E0. With the low byte first, the top row reads 00f8
        // 00f8 e007 e007.
        Dump(kFormats[i].name, dst);
        // And back: each format's colours as 32 bits.
        Dib back = MakeDib(4, 2, 32);
        HDC bdc = Hold(back);
        BitBlt(bdc, 0, 0, 4, 2, ddc, 0, 0, SRCCOPY);
        Dump("  back", back);
        COLORREF read = GetPixel(ddc, 1, 0);
        // Pixel (1, 0) lies in the red quarter. A COLORREF keeps red in its low byte, the reverse
        // of the 32-bit DIB's order. SetPixel returns the colour really stored, so rounding in the
        // 16-bit formats shows here.
        Put("  GetPixel(1, 0) %x, SetPixel(0, 1, 808080) %x", read, SetPixel(ddc, 0, 1, RGB(0x80, 0x80, 0x80)));
        Release(bdc, back);
        Release(ddc, dst);
    }
    // Colour to a monochrome DIB section: by its colour table.
    Dib mono = MakeDib(8, 2, 1);
    HDC mdc = Hold(mono);
    // The source's background colour is green for the left copy and white for the right one, so
    // any influence it had would make the halves differ. Each row is one byte: the left copy fills
    // its high four bits, the right its low four.
    SetBkColor(sdc, RGB(0, 255, 0));
    BitBlt(mdc, 0, 0, 4, 2, sdc, 0, 0, SRCCOPY);
    SetBkColor(sdc, RGB(255, 255, 255));
    BitBlt(mdc, 4, 0, 4, 2, sdc, 0, 0, SRCCOPY);
    Dump("to mono", mono);
    // A monochrome DIB section to colour: by its colour table too.
    Dib colour = MakeDib(8, 2, 32);
    HDC cdc = Hold(colour);
    // Neither colour is in the 1-bit table, which has black and white, so the dump tells which
    // pair the blit used.
    SetTextColor(cdc, RGB(0x12, 0x34, 0x56));
    SetBkColor(cdc, RGB(0xAB, 0xCD, 0xEF));
    BitBlt(cdc, 0, 0, 8, 2, mdc, 0, 0, SRCCOPY);
    Dump("from mono", colour);
    // A monochrome bitmap (not a DIB): 0 is the destination's text colour,
    // 1 its background.
    static const BYTE kBits[] = {0xA5, 0, 0x0F, 0};
    // CreateBitmap takes rows padded to 16 bits, hence a zero after each byte of pixels. The first
    // row, A5, is 10100101, so it comes out as ABCDEF, 123456, ABCDEF, 123456, 123456, ABCDEF,
    // 123456, ABCDEF.
    HBITMAP ddb = CreateBitmap(8, 2, 1, 1, kBits);
    HDC ddbDc = CreateCompatibleDC(gDc);
    HGDIOBJ was = SelectObject(ddbDc, ddb);
    BitBlt(cdc, 0, 0, 8, 2, ddbDc, 0, 0, SRCCOPY);
    Dump("from mono bitmap", colour);
    // Colour to that bitmap: the source's background colour becomes 1.
    SetBkColor(sdc, RGB(0, 255, 0));
    BitBlt(ddbDc, 0, 0, 4, 2, sdc, 0, 0, SRCCOPY);
    // With green as background the left half became 0011 over 0000. With blue the right half
    // becomes 0000 over 1100, since blue fills the lower left quarter. The rows are then 30 and 0C
    // in hex.
    SetBkColor(sdc, RGB(0, 0, 255));
    BitBlt(ddbDc, 4, 0, 4, 2, sdc, 0, 0, SRCCOPY);
    BitBlt(cdc, 0, 0, 8, 2, ddbDc, 0, 0, SRCCOPY);
    Dump("to mono bitmap and back", colour);
    SelectObject(ddbDc, was);
    DeleteDC(ddbDc);
    DeleteObject(ddb);
    Release(cdc, colour);
    Release(mdc, mono);
    Release(sdc, src);
}

static void Patterns(void) {
    Dib dst = MakeDib(8, 4, 32);
    HDC ddc = Hold(dst);
    // A monochrome 2 × 2 checker: its 0s in the text colour, 1s in the background.
    static const BYTE kChecker[] = {0x80, 0, 0x40, 0};
    // Only the top two bits of each row count: 80 is 10 and 40 is 01.
    HBITMAP checker = CreateBitmap(2, 2, 1, 1, kChecker);
    HBRUSH brush = CreatePatternBrush(checker);
    // The brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(checker);
    SetTextColor(ddc, RGB(255, 0, 0));
    SetBkColor(ddc, RGB(0, 0, 255));
    RECT r = {0, 0, 8, 2};
    FillRect(ddc, &r, brush);
    // Moving the origin right by one shifts the pattern by one pixel: row 0 starts with blue, the
    // 1 of its pattern, while row 2, on the same pattern row, starts with red.
    SetBrushOrgEx(ddc, 1, 0, NULL);
    RECT r2 = {0, 2, 8, 4};
    FillRect(ddc, &r2, brush);
    Dump("mono pattern, then its origin at 1", dst);
    // A colour pattern from a DIB section, XORed over what is there.
    Dib tile = MakeDib(2, 2, 32);
    HDC tdc = Hold(tile);
    PaintSource(tdc, 2, 2);
    // Deleting the DC releases the tile before a brush is made from it. The tile has one pixel of
    // each colour: red and green over blue and white.
    DeleteDC(tdc);
    HBRUSH colourBrush = CreatePatternBrush(tile.bmp);
    DeleteObject(tile.bmp);
    SetBrushOrgEx(ddc, 0, 0, NULL);
    HGDIOBJ old = SelectObject(ddc, colourBrush);
    // Touches columns 1 to 6 of rows 1 and 2 only. At (1, 1) the tile's white pixel meets blue,
    // and 0000FF ^ FFFFFF leaves FFFF00.
    PatBlt(ddc, 1, 1, 6, 2, PATINVERT);
    SelectObject(ddc, old);
    Dump("colour pattern PATINVERT", dst);
    DeleteObject(colourBrush);
    // A packed 1-bit DIB as a pattern: its own colour table, not the DC's colours.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
        DWORD rows[2];
    } packed;
    ZeroMemory(&packed, sizeof packed);
    packed.h.biSize = sizeof(BITMAPINFOHEADER);
    packed.h.biWidth = 3;
    packed.h.biHeight = 2;  // bottom-up: the second row is the top one
    packed.h.biPlanes = 1;
    packed.h.biBitCount = 1;
    // Index 0 is pure green and index 1 a dark red, neither of them a colour set in the DC.
    packed.colors[0].rgbGreen = 0xFF;
    packed.colors[1].rgbRed = 0x80;
    packed.rows[0] = 0x40;  // 010
    // Each row is a DWORD stored low byte first, so its three pixels are the top bits of the low
    // byte. This is the top row; repeated every 3 pixels across 8, it gives red, green, red, red,
    // green, red, red, green.
    packed.rows[1] = 0xA0;  // 101
    HBRUSH dibBrush = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    RECT r3 = {0, 0, 8, 4};
    FillRect(ddc, &r3, dibBrush);
    Dump("1-bit DIB pattern", dst);
    DeleteObject(dibBrush);
    DeleteObject(brush);
    Release(ddc, dst);
}

// A 32-bit canvas written as letters: '.' white, '#' black, 'o' red, 'b'
// blue, and the colour in hex for any other.
static void DumpShape(const char* what, const Dib& d) {
    // Reads the rows as DWORDs straight down from bits, so the canvas must be 32-bit and top-down,
    // which is MakeDib's default direction.
    for (int y = 0; y < d.height; y++) {
        char line[512];
        int n = 0;
        const DWORD* row = (const DWORD*)(d.bits + y * d.stride);
        // A pixel in hex takes 8 characters, brackets included, so a pass starting at n = 479 ends
        // at 487, well inside the buffer.
        for (int x = 0; x < d.width && n < 480; x++) {
            // Drops the fourth byte, which is not part of the colour and would upset the
            // comparisons below.
            DWORD v = row[x] & 0xFFFFFF;
            char c = v == 0xFFFFFF ? '.' : v == 0 ? '#' : v == 0xFF0000 ? 'o' : v == 0x0000FF ? 'b' : 0;
            if (c) {
                line[n++] = c;
            } else {
                static const char kHex[] = "0123456789abcdef";
                line[n++] = '[';
                for (int k = 20; k >= 0; k -= 4) line[n++] = kHex[(v >> k) & 15];
                line[n++] = ']';
            }
        }
        line[n] = 0;
        Put("%s %d: %s", what, y, line);
    }
}

enum ShapeKind { kLine, kPolyline, kPolygon, kRectangle, kEllipse, kRoundRect };

// One row of the table, whose numbers depend on kind. For a line, a,b is the start, c,d the end,
// and a nonzero e makes the dash gaps transparent. For the box shapes a,b,c,d are left, top, right
// and bottom, and a rounded rectangle takes its corner width and height from e,f. Polyline and
// polygon ignore them and use the fixed points in Shapes.
static const struct ShapeCase {
    const char* name;
    ShapeKind kind;
    int penStyle, penWidth;
    int a, b, c, d, e, f;
} kShapes[] = {
    {"line 0,0-3,1", kLine, PS_SOLID, 1, 0, 0, 3, 1, 0, 0},
    {"line 1,1-11,5", kLine, PS_SOLID, 1, 1, 1, 11, 5, 0, 0},
    {"line 10,8-2,1", kLine, PS_SOLID, 1, 10, 8, 2, 1, 0, 0},
    {"line steep 2,0-4,9", kLine, PS_SOLID, 1, 2, 0, 4, 9, 0, 0},
    {"line 45 11,0-2,9", kLine, PS_SOLID, 1, 11, 0, 2, 9, 0, 0},
    {"line dashed 0,2-16,2", kLine, PS_DASH, 1, 0, 2, 16, 2, 0, 0},
    {"line dashed 0,1-30,4", kLine, PS_DASH, 1, 0, 1, 30, 4, 0, 0},
    {"line dashed transparent 0,1-30,1", kLine, PS_DASH, 1, 0, 1, 30, 1, 1, 0},
    {"line wide 3 1,1-10,6", kLine, PS_SOLID, 3, 1, 1, 10, 6, 0, 0},
    {"line wide 4 2,5-10,5", kLine, PS_SOLID, 4, 2, 5, 10, 5, 0, 0},
    {"polyline", kPolyline, PS_SOLID, 1, 0, 0, 0, 0, 0, 0},
    {"polygon", kPolygon, PS_SOLID, 1, 0, 0, 0, 0, 0, 0},
    {"polygon no pen", kPolygon, PS_NULL, 1, 0, 0, 0, 0, 0, 0},
    {"rectangle", kRectangle, PS_SOLID, 1, 1, 1, 9, 7, 0, 0},
    {"rectangle reversed", kRectangle, PS_SOLID, 1, 9, 7, 1, 1, 0, 0},
    {"rectangle no pen", kRectangle, PS_NULL, 1, 1, 1, 9, 7, 0, 0},
    {"rectangle pen 3", kRectangle, PS_SOLID, 3, 2, 2, 10, 8, 0, 0},
    {"ellipse", kEllipse, PS_SOLID, 1, 1, 1, 11, 9, 0, 0},
    {"rectangle dashed", kRectangle, PS_DASH, 1, 0, 0, 40, 12, 0, 0},
    {"rectangle dashed small", kRectangle, PS_DASH, 1, 0, 0, 12, 9, 0, 0},
    {"ellipse small", kEllipse, PS_SOLID, 1, 2, 2, 6, 5, 0, 0},
    {"ellipse no pen", kEllipse, PS_NULL, 1, 1, 1, 11, 9, 0, 0},
    {"ellipse pen 4", kEllipse, PS_SOLID, 4, 1, 1, 11, 9, 0, 0},
    {"roundrect", kRoundRect, PS_SOLID, 1, 0, 0, 12, 9, 6, 4},
    {"roundrect no pen", kRoundRect, PS_NULL, 1, 1, 1, 11, 8, 4, 4},
    {"ellipse pen 3", kEllipse, PS_SOLID, 3, 2, 2, 13, 10, 0, 0},
    {"ellipse pen 6", kEllipse, PS_SOLID, 6, 3, 3, 15, 15, 0, 0},
    {"ellipse tall thin", kEllipse, PS_SOLID, 1, 1, 1, 4, 9, 0, 0},
    {"ellipse flat 17x10", kEllipse, PS_SOLID, 1, 0, 0, 17, 10, 0, 0},
    {"ellipse 2x2 no pen", kEllipse, PS_NULL, 1, 2, 2, 4, 4, 0, 0},
    {"roundrect pen 3", kRoundRect, PS_SOLID, 3, 2, 2, 13, 10, 5, 5},
    {"roundrect corners past the box", kRoundRect, PS_SOLID, 1, 1, 1, 11, 9, 20, 14},
    {"line wide 3 45", kLine, PS_SOLID, 3, 2, 2, 10, 10, 0, 0},
    {"line wide 5 slant", kLine, PS_SOLID, 5, 3, 3, 11, 7, 0, 0},
};

static void Shapes(void) {
    static const POINT kZigzag[] = {{0, 8}, {3, 1}, {6, 8}, {9, 1}, {11, 4}};
    // The points are joined in an order that crosses itself, so the middle is enclosed twice and
    // the polygon fill rule decides whether it is painted.
    static const POINT kStar[] = {{6, 0}, {9, 9}, {1, 3}, {11, 3}, {3, 9}};
    for (int i = 0; i < (int)(sizeof kShapes / sizeof kShapes[0]); i++) {
        const ShapeCase& c = kShapes[i];
        // Lines and shapes longer than the usual canvas get their own size.
        int w = c.kind == kLine ? (c.c >= 16 ? c.c + 1 : 12) : (c.c > 12 ? c.c + 1 : 12);
        // Canvases are 10 rows high, or 5 for lines reaching column 16 or beyond. The dashed
        // rectangle ending at 40,12 gets 41 by 13, which leaves one column and one row outside the
        // shape to show any overrun.
        int h = c.kind == kLine ? (c.c >= 16 ? 5 : 10) : (c.d > 10 ? c.d + 1 : 10);
        Dib dst = MakeDib(w, h, 32);
        HDC dc = Hold(dst);
        RECT all = {0, 0, dst.width, dst.height};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        HPEN pen = CreatePen(c.penStyle, c.penWidth, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // The gaps of a dashed pen take the background colour, so they show as 'b' while the mode
        // is opaque, its default, and stay '.' when it is transparent.
        SetBkColor(dc, RGB(0, 0, 255));
        // kind is tested first because e is a corner width for rounded rectangles.
        if (c.kind == kLine && c.e) SetBkMode(dc, TRANSPARENT);
        BOOL ok = FALSE;
        switch (c.kind) {
        case kLine:
            MoveToEx(dc, c.a, c.b, NULL);
            // LineTo leaves out its end point: the line from 0,0 to 3,1 paints columns 0 to 2.
            ok = LineTo(dc, c.c, c.d);
            break;
        case kPolyline: ok = Polyline(dc, kZigzag, 5); break;
        case kPolygon: ok = Polygon(dc, kStar, 5); break;
        case kRectangle: ok = Rectangle(dc, c.a, c.b, c.c, c.d); break;
        case kEllipse: ok = Ellipse(dc, c.a, c.b, c.c, c.d); break;
        case kRoundRect: ok = RoundRect(dc, c.a, c.b, c.c, c.d, c.e, c.f); break;
        }
        Put("%s -> %d", c.name, ok);
        DumpShape(c.name, dst);
        // Pen and brush are taken out of the DC before they are deleted, since a selected pen or
        // brush should not be.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        Release(dc, dst);
    }
}

// The 16 binary raster operations: a line over four backgrounds; shapes
// XORed over each other; a focus rectangle; the current position.
static void RasterOperations(void) {
    // The R2_ codes run from 1 to 16 without gaps, so a counter reaches them all.
    for (int rop = R2_BLACK; rop <= R2_WHITE; rop++) {
        Dib dst = MakeDib(4, 1, 32);
        HDC dc = Hold(dst);
        static const COLORREF kBack[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA)};
        for (int x = 0; x < 4; x++) SetPixel(dc, x, 0, kBack[x]);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x66, 0xCC, 0x33));
        HGDIOBJ old = SelectObject(dc, pen);
        SetROP2(dc, rop);
        MoveToEx(dc, 0, 0, NULL);
        // The end at 4 is left out, so exactly the four prepared pixels are drawn. With R2_XORPEN
        // the pen 66CC33 turns 123456 into 74F865 and white into 9933CC.
        LineTo(dc, 4, 0);
        char name[16] = "rop2 ";
        // Writes the code as two digits over the end of the prefix, so 7 becomes "rop2 07".
        name[5] = (char)('0' + rop / 10);
        name[6] = (char)('0' + rop % 10);
        name[7] = 0;
        Dump(name, dst);
        SelectObject(dc, old);
        DeleteObject(pen);
        Release(dc, dst);
    }
    // A shape's brush through the raster operation too: XOR twice is nothing.
    Dib dst = MakeDib(12, 10, 32);
    HDC dc = Hold(dst);
    RECT all = {0, 0, 12, 10};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // No pen or brush is selected here, so the shapes use the DC's defaults, a black pen and a
    // white brush. XOR with white turns the white canvas black inside a shape, XOR with black
    // leaves the outline as it was, and where two interiors overlap the canvas is white again.
    SetROP2(dc, R2_XORPEN);
    Ellipse(dc, 1, 1, 9, 8);
    Ellipse(dc, 3, 2, 11, 9);
    DumpShape("xor ellipses", dst);
    // FillRect does not go through the ROP2 mode, so it can reset the canvas while XOR is still
    // set.
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 1, 1, 9, 8);
    RoundRect(dc, 3, 2, 11, 9, 4, 4);
    DumpShape("xor rectangle and round rectangle", dst);
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    static const POINT kTriangle[] = {{1, 1}, {10, 2}, {4, 8}};
    Polygon(dc, kTriangle, 3);
    DumpShape("xor polygon", dst);
    // A focus rectangle, over white and over a colour, and gone when drawn again.
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    RECT colour = {0, 5, 12, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &colour, red);
    DeleteObject(red);
    SetROP2(dc, R2_COPYPEN);
    RECT focus = {1, 1, 11, 8};
    Put("DrawFocusRect %d", DrawFocusRect(dc, &focus));
    DumpShape("focus rectangle", dst);
    // The same rectangle drawn over itself undoes the inversion, and the white and red should be
    // back as they were.
    DrawFocusRect(dc, &focus);
    DumpShape("focus rectangle twice", dst);
    RECT shifted = {2, 1, 9, 9};
    DrawFocusRect(dc, &shifted);
    DumpShape("focus rectangle from 2,1", dst);
    // MoveToEx gives back the current position LineTo left.
    POINT was;
    // The shapes drawn so far do not use the current position, so this reads what the DC began
    // with. LineTo does move it, to its end point 5,6, even though that pixel is not painted.
    MoveToEx(dc, 0, 0, &was);
    Put("position after the ellipses %d,%d", (int)was.x, (int)was.y);
    LineTo(dc, 5, 6);
    MoveToEx(dc, 0, 0, &was);
    Put("position after LineTo %d,%d", (int)was.x, (int)was.y);
    Release(dc, dst);
}

// BitBlt within one bitmap (as scrolling does), both ways, and a source
// reaching past its bitmap's edge.
static void Overlaps(void) {
    static const struct {
        const char* name;
        int x, y, w, h, sx, sy;
    } kCases[] = {{"down right", 1, 1, 4, 3, 0, 0}, {"up left", 0, 0, 4, 3, 1, 1}, {"left", 0, 0, 5, 4, 1, 0},
                  {"past the edge", 0, 0, 6, 4, 2, 1}, {"from outside", 0, 0, 3, 3, -2, -1}};
    for (int i = 0; i < (int)(sizeof kCases / sizeof kCases[0]); i++) {
        Dib d;
        HDC dc = Source(d, 6, 4);
        // Black and grey marks in opposite corners make the shift visible where the plain quarters
        // would hide it. Copying down right, black lands on 1,1 and also stays at 0,0.
        SetPixel(dc, 0, 0, RGB(0, 0, 0));
        SetPixel(dc, 5, 3, RGB(0x80, 0x80, 0x80));
        const char* name = kCases[i].name;
        // Source and destination are the same DC, so the copy has to act as if the source had been
        // read in full before anything was written. "past the edge" asks for columns 2 to 7 of a
        // bitmap 6 wide, and "from outside" starts at -2,-1.
        BOOL ok = BitBlt(dc, kCases[i].x, kCases[i].y, kCases[i].w, kCases[i].h, dc, kCases[i].sx, kCases[i].sy, SRCCOPY);
        Put("overlap %s -> %d", name, ok);
        Dump(name, d);
        Release(dc, d);
    }
    // The same between two 16-bit bitmaps, with a clip of two rectangles.
    Dib a = MakeDib(6, 3, 16, BI_BITFIELDS), b = MakeDib(6, 3, 16, BI_BITFIELDS);
    HDC adc = Hold(a), bdc = Hold(b);
    PaintSource(adc, 6, 3);
    // Cuts columns 2 and 3 of row 1 out of the clip. The copy must split around them, and those
    // two pixels keep the zeros a new DIB section starts with.
    ExcludeClipRect(bdc, 2, 1, 4, 2);
    BitBlt(bdc, 0, 0, 6, 3, adc, 0, 0, SRCCOPY);
    Dump("16-bit copy round a hole", b);
    Release(adc, a);
    Release(bdc, b);
}

// Which source pixel each destination pixel takes when stretching by
// ratios that are not whole: a source whose pixels say their column and
// row, read back along the first row and the first column.
static void AppendSmall(char* line, int& n, int v) {
    // Handles 0 to 99, which covers the columns and rows of a 16 by 16 source: 15 gives two
    // digits, 7 gives one.
    if (v >= 10) line[n++] = (char)('0' + v / 10);
    line[n++] = (char)('0' + v % 10);
    line[n++] = ' ';
}

static void StretchSteps(void) {
    Dib src = MakeDib(16, 16, 32);
    // The value is x * 16 + y, so the column sits in the upper four bits and the row in the lower
    // four: column 3, row 5 is 35 in hex. This holds only while both stay below 16.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) ((DWORD*)src.bits)[y * 16 + x] = (DWORD)(x * 16 + y);
    HDC sdc = Hold(src);
    // Destination width and height, then source width and height. The entry 3, 5, 8, 3 shrinks
    // across and grows down in one call.
    static const int kSizes[][4] = {{3, 3, 4, 4},   {5, 5, 7, 7}, {7, 7, 5, 5},
                                    {10, 10, 16, 16}, {3, 5, 8, 3}, {11, 11, 4, 4}};
    for (int i = 0; i < (int)(sizeof kSizes / sizeof kSizes[0]); i++) {
        Dib dst = MakeDib(16, 16, 32);
        HDC ddc = Hold(dst);
        // This mode keeps source pixels whole; one that combined them would yield values that are
        // no longer coordinates.
        SetStretchBltMode(ddc, COLORONCOLOR);
        StretchBlt(ddc, 0, 0, kSizes[i][0], kSizes[i][1], sdc, 0, 0, kSizes[i][2], kSizes[i][3], SRCCOPY);
        char line[128];
        int n = 0;
        for (int x = 0; x < kSizes[i][0]; x++) AppendSmall(line, n, (int)(((DWORD*)dst.bits)[x] >> 4));
        line[n] = 0;
        Put("%d x %d from %d x %d, columns: %s", kSizes[i][0], kSizes[i][1], kSizes[i][2], kSizes[i][3], line);
        n = 0;
        // The first pixel of each row is enough here, because the row number does not change along
        // a row.
        for (int y = 0; y < kSizes[i][1]; y++) AppendSmall(line, n, (int)(((DWORD*)dst.bits)[y * 16] & 15));
        line[n] = 0;
        Put("  rows: %s", line);
        Release(ddc, dst);
    }
    Release(sdc, src);
}

static void Stretch(void) {
    Dib src;
    HDC sdc = Source(src, 4, 4);
    static const struct {
        const char* name;
        int w, h, sw, sh;
    } kCases[] = {{"2x", 8, 4, 4, 2}, {"half", 2, 2, 4, 4}, {"mirrored", -4, 2, 4, 2}};
    for (int i = 0; i < (int)(sizeof kCases / sizeof kCases[0]); i++) {
        Dib dst = MakeDib(8, 4, 32);
        HDC ddc = Hold(dst);
        SetStretchBltMode(ddc, COLORONCOLOR);
        // A negative width draws leftwards from x, so the mirrored case starts at 4 instead of 0
        // to stay on the canvas.
        int x = kCases[i].w < 0 ? 4 : 0;
        // The first and last cases read only the upper two source rows, so just red and green
        // appear, with green on the left once mirrored. "half" reads the whole source.
        BOOL ok = StretchBlt(ddc, x, 0, kCases[i].w, kCases[i].h, sdc, 0, 0, kCases[i].sw, kCases[i].sh, SRCCOPY);
        Put("stretch %s -> %d", kCases[i].name, ok);
        Dump(kCases[i].name, dst);
        Release(ddc, dst);
    }
    // Shrinking by each mode: AND, OR or a pixel kept of each pair.
    static const int kModes[] = {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR};
    static const char* const kModeNames[] = {"BLACKONWHITE", "WHITEONBLACK", "COLORONCOLOR"};
    Dib stripes = MakeDib(4, 2, 32);
    static const DWORD kStripes[] = {0x00F0F0F0, 0x000F0F0F, 0x00FF0000, 0x000000FF,
                                     0x00123456, 0x00654321, 0x00000000, 0x00FFFFFF};
    for (int i = 0; i < 8; i++) ((DWORD*)stripes.bits)[i] = kStripes[i];
    HDC stripesDc = Hold(stripes);
    for (int m = 0; m < 3; m++) {
        Dib dst = MakeDib(2, 1, 32);
        HDC ddc = Hold(dst);
        SetStretchBltMode(ddc, kModes[m]);
        // Each result pixel stands for a block of 2 by 2. For the left block, ANDing the four
        // values gives 000000 and ORing them gives FFFFFF.
        StretchBlt(ddc, 0, 0, 2, 1, stripesDc, 0, 0, 4, 2, SRCCOPY);
        Dump(kModeNames[m], dst);
        Release(ddc, dst);
        // Down a column only.
        Dib column = MakeDib(4, 1, 32);
        HDC cdc = Hold(column);
        SetStretchBltMode(cdc, kModes[m]);
        // Here the width is unchanged and two rows become one. In the first column F0F0F0 AND
        // 123456 gives 103050, and OR gives F2F4F6.
        StretchBlt(cdc, 0, 0, 4, 1, stripesDc, 0, 0, 4, 2, SRCCOPY);
        Dump(kModeNames[m], column);
        Release(cdc, column);
    }
    Release(stripesDc, stripes);
    Release(sdc, src);
}

static void MaskAndTransparent(void) {
    Dib src;
    HDC sdc = Source(src, 4, 2);
    Dib dst = MakeDib(4, 2, 32);
    HDC ddc = Hold(dst);
    RECT all = {0, 0, 4, 2};
    FillRect(ddc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    static const BYTE kMask[] = {0x90, 0, 0x60, 0};
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, kMask);
    // Where the mask is 1 the source is copied; where it is 0 the second operation leaves the
    // destination as it is. The mask rows are 1001 and 0110, so on black the top row shows red and
    // green at its ends and the lower one blue and white in its middle.
    BOOL ok = MaskBlt(ddc, 0, 0, 4, 2, sdc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
    Put("MaskBlt -> %d", ok);
    Dump("masked", dst);
    DeleteObject(mask);
    Release(ddc, dst);

    Dib dst2 = MakeDib(8, 4, 32);
    HDC d2 = Hold(dst2);
    RECT all2 = {0, 0, 8, 4};
    FillRect(d2, &all2, (HBRUSH)GetStockObject(GRAY_BRUSH));
    // Green pixels are skipped, so the upper right quarter of the copy stays grey.
    ok = TransparentImage(d2, 0, 0, 4, 2, sdc, 0, 0, 4, 2, RGB(0, 255, 0));
    Put("TransparentImage -> %d", ok);
    // Stretches only the top source row, two red and two green pixels, to 8 by 2. Red is skipped
    // this time: the left four columns stay grey and the right four turn green.
    ok = TransparentImage(d2, 0, 2, 8, 2, sdc, 0, 0, 4, 1, RGB(255, 0, 0));
    Put("TransparentImage stretched -> %d", ok);
    Dump("transparent", dst2);
    Release(d2, dst2);
    Release(sdc, src);
}

static void Gradients(void) {
    Dib dst = MakeDib(8, 2, 32);
    HDC ddc = Hold(dst);
    // Vertex colours have 16 bits a channel, so FF00 stands for a full 255. The two vertices are
    // the corners of the rectangle, which covers row 0 alone; gr holds their indexes and is used
    // again for the other fills.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0x0000, 0x0000, 0}, {8, 1, 0x0000, 0x8000, 0xFF00, 0}};
    GRADIENT_RECT gr = {0, 1};
    BOOL ok = GradientFill(ddc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    Put("GradientFill H -> %d", ok);
    TRIVERTEX w[2] = {{0, 1, 0x0000, 0x0000, 0x0000, 0}, {8, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0}};
    ok = GradientFill(ddc, w, 2, &gr, 1, GRADIENT_FILL_RECT_V);
    Put("GradientFill V -> %d", ok);
    Dump("gradient", dst);
    Dib tall = MakeDib(1, 6, 32);
    HDC tdc = Hold(tall);
    // Over six rows the colour changes by a sixth of the difference a row: 2A80 for red, 1000 for
    // green and 800 for blue.
    TRIVERTEX t[2] = {{0, 0, 0x0000, 0x0000, 0x0000, 0}, {1, 6, 0xFF00, 0x6000, 0x3000, 0}};
    GradientFill(tdc, t, 2, &gr, 1, GRADIENT_FILL_RECT_V);
    Dump("gradient V", tall);
    Release(tdc, tall);
    Release(ddc, dst);
}

static void Clipping(void) {
    Dib dst = MakeDib(8, 6, 32);
    HDC ddc = Hold(dst);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT box;
    Put("clip box %d", GetClipBox(ddc, &box));
    // The box is printed by a separate call, so GetClipBox has filled it in before its fields are
    // read.
    Put("  %d,%d %d,%d", box.left, box.top, box.right, box.bottom);
    // GetClipRgn copies into a region that must exist already, hence this empty one. It answers 0
    // when the DC has no clip and 1 when it has.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    Put("GetClipRgn without a clip %d", GetClipRgn(ddc, probe));
    Put("IntersectClipRect %d", IntersectClipRect(ddc, 1, 1, 7, 5));
    // Leaves a ring: the box is still 1,1 to 7,5, but the region is now complex, and row 2 is
    // painted only in columns 1, 2, 5 and 6.
    Put("ExcludeClipRect %d", ExcludeClipRect(ddc, 3, 2, 5, 4));
    Put("clip box %d", GetClipBox(ddc, &box));
    Put("  %d,%d %d,%d", box.left, box.top, box.right, box.bottom);
    RECT all = {0, 0, 8, 6};
    FillRect(ddc, &all, red);
    Dump("clipped fill", dst);
    Put("GetClipRgn %d", GetClipRgn(ddc, probe));
    Put("  box %d", GetRgnBox(probe, &box));
    Put("  %d,%d %d,%d", box.left, box.top, box.right, box.bottom);
    // A region in device coordinates, while the origin moves drawing.
    HRGN rgn = CreateRectRgn(0, 0, 4, 3);
    // The DC takes a copy of the region, so rgn can be used again below and is still ours to
    // delete.
    Put("SelectClipRgn %d", SelectClipRgn(ddc, rgn));
    SetViewportOrgEx(ddc, 2, 1, NULL);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(ddc, &all, blue);
    // The clip stays at 0,0 to 4,3 on the device, but the box is given in logical coordinates, so
    // the origin at 2,1 makes it -2,-1 to 2,2. The blue fill, moved by the same origin, reaches
    // only device pixels 2,1 to 4,3.
    Put("clip box with origin %d", GetClipBox(ddc, &box));
    Put("  %d,%d %d,%d", box.left, box.top, box.right, box.bottom);
    Dump("region clip, origin 2,1", dst);
    SetViewportOrgEx(ddc, 0, 0, NULL);
    Put("SelectClipRgn(NULL) %d", SelectClipRgn(ddc, NULL));
    Put("ExtSelectClipRgn AND %d", ExtSelectClipRgn(ddc, rgn, RGN_AND));
    // probe still holds the ring copied earlier, so this combines it with the 4 by 3 rectangle.
    Put("ExtSelectClipRgn XOR %d", ExtSelectClipRgn(ddc, probe, RGN_XOR));
    // A NULL region is accepted only with RGN_COPY, so this call reports an error.
    Put("ExtSelectClipRgn(NULL, AND) %d", ExtSelectClipRgn(ddc, NULL, RGN_AND));
    // SaveDC keeps the clip; RestoreDC brings it back.
    int level = SaveDC(ddc);
    Put("SaveDC %d", level);
    SelectClipRgn(ddc, NULL);
    Put("RestoreDC %d", RestoreDC(ddc, -1));
    // The single saved state was used up by the call above, so there is nothing left to restore.
    Put("RestoreDC again %d", RestoreDC(ddc, -1));
    Put("clip box after restore %d", GetClipBox(ddc, &box));
    Put("  %d,%d %d,%d", box.left, box.top, box.right, box.bottom);
    DeleteObject(blue);
    DeleteObject(red);
    DeleteObject(rgn);
    DeleteObject(probe);
    Release(ddc, dst);
}

static void Regions(void) {
    // Indexed by the mode itself. The modes start at RGN_AND = 1, so the first name is a filler.
    static const char* const kModes[] = {"", "AND", "OR", "XOR", "DIFF", "COPY"};
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN apart = CreateRectRgn(20, 20, 30, 30);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    for (int mode = RGN_AND; mode <= RGN_COPY; mode++) {
        // The squares share 5,5 to 10,10. AND gives just that, while OR is not a rectangle
        // although its box, 0,0 to 15,15, is one; the return value tells the two kinds apart.
        int r = CombineRgn(out, a, b, mode);
        GetRgnBox(out, &box);
        // Without a buffer GetRegionData returns the size it needs, which grows with the number of
        // rectangles: a 32-byte header and 16 for each. OR splits into three bands, so 80 bytes.
        Put("CombineRgn %s -> %d box %d,%d %d,%d, data %u", kModes[mode], r, box.left, box.top, box.right, box.bottom,
            (unsigned)GetRegionData(out, 0, NULL));
    }
    Put("CombineRgn AND apart -> %d", CombineRgn(out, a, apart, RGN_AND));
    Put("CombineRgn DIFF itself -> %d", CombineRgn(out, a, a, RGN_DIFF));
    Put("CombineRgn bad mode -> %d", CombineRgn(out, a, b, 9));
    // Builds the union anew, because the calls above left out empty.
    CombineRgn(out, a, b, RGN_OR);
    // Both points lie in the union's box, but 12,2 is in the empty corner outside both squares.
    // The rectangle tested next lies in that same corner.
    Put("PtInRegion 12,12 %d 12,2 %d", PtInRegion(out, 12, 12), PtInRegion(out, 12, 2));
    RECT in = {11, 0, 14, 4};
    Put("RectInRegion %d", RectInRegion(out, &in));
    Put("OffsetRgn %d", OffsetRgn(out, 3, -2));
    GetRgnBox(out, &box);
    Put("  box %d,%d %d,%d", box.left, box.top, box.right, box.bottom);
    Put("SetRectRgn %d", SetRectRgn(out, 0, 0, 10, 10));
    Put("EqualRgn %d", EqualRgn(out, a));
    Put("EqualRgn apart %d", EqualRgn(out, apart));
    // FillRgn in a DC: a region of two rectangles.
    Dib dst = MakeDib(6, 3, 32);
    HDC ddc = Hold(dst);
    HRGN l = CreateRectRgn(0, 0, 2, 2);
    HRGN r2 = CreateRectRgn(3, 1, 6, 3);
    // The result may replace one of its own sources, so l becomes the union of both.
    CombineRgn(l, l, r2, RGN_OR);
    Put("FillRgn %d", FillRgn(ddc, l, (HBRUSH)GetStockObject(BLACK_BRUSH)));
    Dump("filled region", dst);
    Release(ddc, dst);
    DeleteObject(l);
    DeleteObject(r2);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(apart);
    DeleteObject(out);
}

static void Objects(void) {
    HDC mem = CreateCompatibleDC(gDc);
    BITMAP bm;
    // A new memory DC holds a 1 by 1 monochrome bitmap until another is selected. That is why the
    // bitmap made compatible with it next is monochrome too, whatever the screen's format.
    HGDIOBJ first = GetCurrentObject(mem, OBJ_BITMAP);
    Put("memory DC's bitmap %d bytes", GetObjectW(first, sizeof bm, &bm));
    Put("  %dx%d, %d bits, %d a row", (int)bm.bmWidth, (int)bm.bmHeight, bm.bmBitsPixel, (int)bm.bmWidthBytes);
    HBITMAP compat = CreateCompatibleBitmap(mem, 5, 3);
    GetObjectW(compat, sizeof bm, &bm);
    Put("compatible with it: %dx%d, %d bits, %d a row", (int)bm.bmWidth, (int)bm.bmHeight, bm.bmBitsPixel, (int)bm.bmWidthBytes);
    Put("GetObjectType bitmap %d, DC %d", (int)GetObjectType(compat), (int)GetObjectType(mem));
    HGDIOBJ old = SelectObject(mem, compat);
    Put("the first bitmap given back %d", old == first);
    // Gives 1 only if the call reports success and the handle no longer names an object; the type
    // is not asked for if the deletion is refused.
    Put("DeleteObject of a selected bitmap %d", DeleteObject(compat) != 0 && GetObjectType(compat) == 0);
    // Puts the first bitmap back and deletes once more, for the case where the selected bitmap was
    // still alive.
    SelectObject(mem, old);
    DeleteObject(compat);
    Dib dib = MakeDib(5, 3, 16, BI_BITFIELDS, false);
    DIBSECTION ds;
    // The size passed decides how much comes back: a DIBSECTION includes the header and colour
    // masks, while the later call with a BITMAP's size gets only the first part, whose bmBits is
    // compared with the pointer MakeDib received.
    Put("DIB section %d bytes", GetObjectW(dib.bmp, sizeof ds, &ds));
    Put("  %dx%d, %d bits, %d a row, height %d, masks %x %x %x", (int)ds.dsBm.bmWidth, (int)ds.dsBm.bmHeight,
        ds.dsBm.bmBitsPixel, (int)ds.dsBm.bmWidthBytes, (int)ds.dsBmih.biHeight, (unsigned)ds.dsBitfields[0],
        (unsigned)ds.dsBitfields[1], (unsigned)ds.dsBitfields[2]);
    int got = GetObjectW(dib.bmp, sizeof bm, &bm);
    Put("  as BITMAP %d bytes, bits %d", got, bm.bmBits == dib.bits);
    DeleteObject(dib.bmp);
    LOGPEN lp;
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    got = GetObjectW(pen, sizeof lp, &lp);
    // The colour prints as 30201, since RGB puts red, here 1, in the lowest byte.
    Put("pen %d bytes: style %u width %d colour %x", got, lp.lopnStyle, (int)lp.lopnWidth.x,
        (unsigned)lp.lopnColor);
    Put("GetObjectType pen %d", (int)GetObjectType(pen));
    DeleteObject(pen);
    LOGBRUSH lb;
    got = GetObjectW(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
    Put("stock brush %d bytes: style %u colour %x", got, lb.lbStyle,
        (unsigned)lb.lbColor);
    Put("DeleteObject of a stock object %d", DeleteObject(GetStockObject(BLACK_PEN)));
    // Asks for the stock pen again, to show whether it outlived the attempt to delete it.
    Put("GetObjectType of a stock pen after it %d", (int)GetObjectType(GetStockObject(BLACK_PEN)));
    Put("default pen is BLACK_PEN %d, brush WHITE_BRUSH %d", GetCurrentObject(mem, OBJ_PEN) == GetStockObject(BLACK_PEN),
        GetCurrentObject(mem, OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
    // SetROP2 returns the mode it replaces, so the default is printed first and the XOR mode read
    // back second.
    int was = SetROP2(mem, R2_XORPEN);
    Put("SetROP2 %d then %d", was, GetROP2(mem));
    DeleteDC(mem);
}

// The groups make and delete their own DCs and bitmaps, so their order matters only to the order
// of the transcript, which has to be open before the first and closed after the last.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\gdi.txt"));
    Rops();
    Formats();
    Patterns();
    Shapes();
    RasterOperations();
    Stretch();
    StretchSteps();
    Overlaps();
    MaskAndTransparent();
    Gradients();
    Clipping();
    Regions();
    Objects();
    CloseTranscript();
    return 0;
}
