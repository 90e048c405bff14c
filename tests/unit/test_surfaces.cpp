// The device's surfaces as a reader follows them: the whole surface first,
// then only the rectangles reported since, the whole again for a reader too
// far behind, nothing for a hidden window; and the page's binary message
// of them, read back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>
#include <cstring>
#include "device/surfaces.h"
#include "device/webserver/pixelfeed.h"
#include "device/wintree.h"

namespace {

using namespace dev;

// The same process id must create the window, attach the surface and report the drawing.
constexpr uint32_t kPid = 7;
constexpr int kW = 20, kH = 10;

struct SurfaceFixture : ::testing::Test {
    // The order of these members matters: surfaces is built from tree and its callback counts in
    // changes, so both must be declared before it.
    WindowTree tree{{[](const char*, const Window&) {}}};
    int changes = 0;
    Surfaces surfaces{tree, {[this] { ++changes; }}};
    uint32_t hwnd = 0;
    uint32_t* pixels = nullptr;  // the program's side of the surface

    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs;
    // pixels therefore stays null until the mapping is known to be good.
    void SetUp() override {
        tree.configure(dev::Rect{0, 0, 240, 320}, false);
        surfaces.configure(240, 320);
        proto::CreateWindowReq r;
        r.className = u"Painter";
        r.width = kW;
        r.height = kH;
        uint32_t error = 0;
        hwnd = tree.create(kPid, r, error);
        ASSERT_NE(hwnd, 0u) << error;
        bool was = false;
        tree.show(hwnd, 5, was);
        // Without MFD_ALLOW_SEALING the F_ADD_SEALS below would be refused.
        int fd = memfd_create("test-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        // The size, 20 * 10 * 4 = 800 bytes, has to be set before the seals, since F_SEAL_GROW
        // forbids growing the file from empty.
        ASSERT_EQ(ftruncate(fd, kW * kH * 4), 0);
        ASSERT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
        // MAP_SHARED makes what paint() writes visible through other mappings of the same file; a
        // private mapping would keep it to itself.
        void* p = mmap(nullptr, kW * kH * 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(p, MAP_FAILED);
        pixels = static_cast<uint32_t*>(p);
        std::string why;
        // Zero means success; otherwise why holds the reason. The last figure is the bytes in a
        // row.
        ASSERT_EQ(surfaces.attach(kPid, hwnd, fd, {hwnd, kW, kH, kW * 4}, why), 0u) << why;
    }
    void TearDown() override {
        if (pixels) munmap(pixels, kW * kH * 4);
    }
    // The program paints a rectangle and reports it.
    void paint(int l, int t, int r, int b, uint32_t rgb) {
        // Right and bottom are exclusive: (2, 3, 5, 4) is three pixels of row 3, at indexes 62 to
        // 64. The pixels are written before the report, so they are in place when it is handled.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) pixels[y * kW + x] = rgb;
        std::string why;
        ASSERT_TRUE(surfaces.drawn(kPid, hwnd, {proto::Rect{l, t, r, b}}, why)) << why;
    }
    // The marks are the reader's own memory of how far it has got, updated by each call; an empty
    // map is a new reader.
    std::vector<std::pair<uint32_t, SurfaceUpdate>> follow(std::map<uint32_t, SurfaceMark>& marks) {
        return surfaces.shownUpdates(marks);
    }
};

TEST_F(SurfaceFixture, AReaderGetsTheWholeFirstThenOnlyWhatChanged) {
    std::map<uint32_t, SurfaceMark> marks;
    EXPECT_TRUE(follow(marks).empty()) << "nothing drawn yet";
    EXPECT_EQ(changes, 0);
    // One pixel is reported, yet a new reader gets all 200.
    paint(0, 0, 1, 1, 0x000000);
    auto first = follow(marks);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].second.whole);
    EXPECT_EQ(first[0].second.pixels.size(), size_t(kW * kH));
    EXPECT_TRUE(follow(marks).empty()) << "nothing changed";

    // Two reports between reads arrive as one update with two rectangles: 3 * 1 and 2 * 2 pixels,
    // seven in all, row by row in the order reported.
    paint(2, 3, 5, 4, 0x112233);
    paint(10, 0, 12, 2, 0x445566);
    auto next = follow(marks);
    ASSERT_EQ(next.size(), 1u);
    const SurfaceUpdate& u = next[0].second;
    EXPECT_FALSE(u.whole);
    ASSERT_EQ(u.rects.size(), 2u);
    EXPECT_EQ(u.pixels, (std::vector<uint32_t>{0x112233, 0x112233, 0x112233, 0x445566, 0x445566, 0x445566, 0x445566}));
    EXPECT_EQ(changes, 3) << "each report wakes the page";
}

TEST_F(SurfaceFixture, AReaderTooFarBehindGetsTheWholeAgain) {
    std::map<uint32_t, SurfaceMark> marks;
    paint(0, 0, 1, 1, 0x000000);
    ASSERT_EQ(follow(marks).size(), 1u);
    // The <= makes one report more than are kept, so the reader's next one is already gone and
    // parts alone could not bring it up to date.
    for (size_t i = 0; i <= Surfaces::kKeptReports; ++i) paint(0, 0, 1, 1, uint32_t(i));
    auto u = follow(marks);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_TRUE(u[0].second.whole);
    // One report behind: that report alone.
    paint(1, 1, 2, 2, 0xABCDEF);
    u = follow(marks);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].second.pixels, std::vector<uint32_t>{0xABCDEF});
}

TEST_F(SurfaceFixture, AHiddenWindowSendsNothingUntilItShows) {
    std::map<uint32_t, SurfaceMark> marks;
    paint(0, 0, 1, 1, 0x000000);
    ASSERT_EQ(follow(marks).size(), 1u);
    bool was = false;
    tree.show(hwnd, 0, was);
    // Counted after the hiding, so that a wake caused by hiding itself would not matter.
    int before = changes;
    paint(0, 0, 2, 2, 0xFF0000);
    EXPECT_EQ(changes, before) << "the page is not woken for a window it does not show";
    // The empty answer must not move the mark on, or the 2 * 2 rectangle would be lost when the
    // window shows again.
    EXPECT_TRUE(follow(marks).empty());
    tree.show(hwnd, 5, was);
    auto u = follow(marks);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].second.pixels.size(), 4u) << "only what changed while it was hidden";
}

TEST_F(SurfaceFixture, ThePagesMessageCarriesTheRectanglesAndTheirRgba) {
    std::map<uint32_t, SurfaceMark> marks;
    paint(0, 0, 1, 1, 0x000000);
    ASSERT_EQ(follow(marks).size(), 1u);
    paint(3, 4, 5, 5, 0x0080FF);
    auto u = follow(marks);
    ASSERT_EQ(u.size(), 1u);
    std::string m = pixelMessage(hwnd, u[0].second);
    ASSERT_GT(m.size(), kPixelHeaderBytes + 8);
    // Reads n bytes, lowest first. The cast to uint8_t keeps bytes from 0x80 up from being
    // sign-extended over the higher ones.
    auto le = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(uint8_t(m[at + size_t(i)])) << (8 * i);
        return v;
    };
    EXPECT_EQ(le(0, 4), hwnd);
    EXPECT_EQ(le(8, 2), uint64_t(kW));
    EXPECT_EQ(le(10, 2), uint64_t(kH));
    EXPECT_EQ(le(12, 2), 1u);
    EXPECT_EQ(uint8_t(m[14]), 0) << "a part, not the whole";
    // One rectangle takes four 16-bit values, left, top, right, bottom, so the compressed pixels
    // start at 16 + 8 = 24.
    EXPECT_EQ((std::vector<uint64_t>{le(16, 2), le(18, 2), le(20, 2), le(22, 2)}), (std::vector<uint64_t>{3, 4, 5, 5}));
    // Larger than the 8 bytes expected, so surplus pixels would show up in the comparison;
    // uncompress sets n to the real length.
    std::vector<uint8_t> rgba(64);
    uLongf n = rgba.size();
    ASSERT_EQ(uncompress(rgba.data(), &n, reinterpret_cast<const Bytef*>(m.data() + 24), uLong(m.size() - 24)), Z_OK);
    rgba.resize(n);
    // 0x0080FF becomes red 00, green 80, blue FF, with alpha filled in as FF, for each of the two
    // pixels.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0x00, 0x80, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF}));
}

}  // namespace
