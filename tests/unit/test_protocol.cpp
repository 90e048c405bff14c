// The protocol's payload reader and frame parser: whole round trips, and
// refusal of short, long and oversized input without reading past it.
#include <gtest/gtest.h>
#include <cstring>
#include <winreg.rh>
#include "protocol/frame.h"
#include "protocol/protocol.h"

namespace {

TEST(Protocol, EmptyVectorsAndStringsRoundTrip) {
    // Empty byte vectors are the common case (a registry value without data,
    // a control without a picture); reading one copies nothing.
    proto::RegValueReq req;
    req.key = HKEY_LOCAL_MACHINE_NUMBER;
    req.type = 3;
    std::vector<uint8_t> payload = proto::encode(req);
    proto::RegValueReq back;
    back.data = {1, 2, 3};
    back.name = u"old";
    ASSERT_TRUE(proto::decode(payload, back));
    EXPECT_TRUE(back.data.empty());
    EXPECT_TRUE(back.name.empty());
    EXPECT_EQ(back.key, HKEY_LOCAL_MACHINE_NUMBER);
    EXPECT_EQ(back.type, 3u);

    proto::SetStateReq state;
    state.hwnd = 7;
    state.state.value = proto::StaticIconState{};
    proto::SetStateReq stateBack;
    stateBack.state.value = proto::ButtonState{true, 1};
    ASSERT_TRUE(proto::decode(proto::encode(state), stateBack));
    const auto* icon = std::get_if<proto::StaticIconState>(&stateBack.state.value);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->hasIcon);
    EXPECT_TRUE(icon->rgba.empty());

    proto::Empty e;
    EXPECT_TRUE(proto::decode(std::vector<uint8_t>{}, e));
}

// A control's state arrives as the kind it was sent as, whatever the reader
// held before; a kind the reader does not know is refused.
TEST(Protocol, ControlStatesKeepTheirKind) {
    proto::TreeViewState tree;
    tree.indent = 12;
    tree.vscroll.shown = true;
    tree.vscroll.thumbHeight = 40;
    proto::TreeRowState row;
    row.rect = proto::Rect{12, 0, 100, 16};
    row.text = u"フォルダ";
    row.levels = u"10";
    row.last = true;
    tree.items.push_back(row);
    proto::SetStateReq req;
    req.hwnd = 9;
    req.state.value = tree;
    std::vector<uint8_t> payload = proto::encode(req);

    proto::SetStateReq back;  // holds a button until it reads
    ASSERT_TRUE(proto::decode(payload, back));
    const auto* t = std::get_if<proto::TreeViewState>(&back.state.value);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->indent, 12);
    EXPECT_TRUE(t->vscroll.shown);
    EXPECT_EQ(t->vscroll.thumbHeight, 40);
    ASSERT_EQ(t->items.size(), 1u);
    EXPECT_EQ(t->items[0].text, u"フォルダ");
    EXPECT_EQ(t->items[0].levels, u"10");
    EXPECT_EQ(t->items[0].rect.right, 100);
    EXPECT_TRUE(t->items[0].last);

    // The kind follows the window handle: one past the last kind is none.
    std::vector<uint8_t> unknown = payload;
    unknown[4] = static_cast<uint8_t>(std::variant_size_v<decltype(req.state.value)>);
    EXPECT_FALSE(proto::decode(unknown, back));
    for (size_t n = 0; n < payload.size(); ++n) {
        std::vector<uint8_t> cut(payload.begin(), payload.begin() + static_cast<long>(n));
        EXPECT_FALSE(proto::decode(cut, back)) << "decoded " << n << " of " << payload.size() << " bytes";
    }
}

TEST(Protocol, EveryTruncationAndAnyTrailingByteIsRefused) {
    proto::NotifyIconReq req;
    req.hwnd = 0x10002;
    req.tip = u"ヒント";
    req.iconWidth = req.iconHeight = 2;
    req.iconRgba.assign(16, 0xAB);
    std::vector<uint8_t> full = proto::encode(req);
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        proto::NotifyIconReq out;
        EXPECT_FALSE(proto::decode(cut, out)) << n;
    }
    std::vector<uint8_t> longer = full;
    longer.push_back(0);
    proto::NotifyIconReq out;
    EXPECT_FALSE(proto::decode(longer, out));
    ASSERT_TRUE(proto::decode(full, out));
    EXPECT_EQ(out.iconRgba, req.iconRgba);
}

TEST(Protocol, LengthsBeyondTheFrameOrTheLimitsAreRefused) {
    struct Case {
        const char* what;
        uint32_t count;
        size_t extra;
    } cases[] = {
        {"string longer than the frame", 10, 4},
        {"string over the limit", proto::kMaxString + 1, 0},
        {"string count near 2^32", 0xFFFFFFFFu, 8},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> p(4 + c.extra, 0);
        std::memcpy(p.data(), &c.count, 4);
        proto::SetTextReq out;  // hwnd then the text
        std::vector<uint8_t> withHwnd(4, 0);
        withHwnd.insert(withHwnd.end(), p.begin(), p.end());
        EXPECT_FALSE(proto::decode(withHwnd, out)) << c.what;
    }
    // A list whose count claims more elements than bytes remain.
    std::vector<uint8_t> list(4, 0);
    uint32_t n = 1000;
    std::memcpy(list.data(), &n, 4);
    proto::WindowList hl;
    EXPECT_FALSE(proto::decode(list, hl));
}

TEST(Protocol, FrameParserTakesWholeFramesAndRefusesOversizedOnes) {
    proto::FrameParser parser;
    std::vector<uint8_t> stream;
    auto frame = [&](uint32_t len, uint16_t op, uint32_t seq) {
        proto::FrameHeader h{len, op, 0, seq};
        auto p = reinterpret_cast<const uint8_t*>(&h);
        stream.insert(stream.end(), p, p + sizeof h);
        stream.insert(stream.end(), len, uint8_t(seq));
    };
    frame(0, 1, 1);
    frame(5, 2, 2);
    proto::FrameHeader h{};
    std::vector<uint8_t> payload;
    // Fed a byte at a time, frames come out whole and in order.
    std::vector<uint32_t> seqs;
    for (uint8_t b : stream) {
        parser.feed(&b, 1);
        while (parser.next(h, payload) == 1) {
            seqs.push_back(h.seq);
            EXPECT_EQ(payload.size(), h.length);
        }
    }
    EXPECT_EQ(seqs, (std::vector<uint32_t>{1, 2}));
    stream.clear();
    frame(0, 1, 3);
    proto::FrameHeader huge{proto::kMaxPayload + 1, 1, 0, 4};
    auto p = reinterpret_cast<const uint8_t*>(&huge);
    stream.insert(stream.end(), p, p + sizeof huge);
    parser.feed(stream.data(), stream.size());
    EXPECT_EQ(parser.next(h, payload), 1);
    EXPECT_EQ(parser.next(h, payload), -1);
}

}  // namespace
