// The device's clipboard: one program has it open at a time, only it
// empties, fills and reads it, the window open when it is emptied owns it,
// and a program's end closes it without losing what it holds.
#include <gtest/gtest.h>
#include <winerror.h>
#include "device/clipboard.h"

namespace {

using dev::Clipboard;

constexpr uint32_t kText = 13;  // CF_UNICODETEXT
const std::vector<uint8_t> kHello = {'h', 0, 'i', 0, 0, 0};

TEST(Clipboard, OneProgramAtATimeAndOnlyItWrites) {
    Clipboard c;
    uint32_t error = 0;
    EXPECT_EQ(c.empty(1), uint32_t(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_EQ(c.set(1, kText, kHello), uint32_t(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_EQ(c.close(1), uint32_t(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_EQ(c.get(1, kText, error), nullptr);
    EXPECT_EQ(error, uint32_t(ERROR_CLIPBOARD_NOT_OPEN));

    ASSERT_EQ(c.open(1, 0x10), 0u);
    EXPECT_EQ(c.open(1, 0x14), 0u) << "its program may open it again, for another window";
    EXPECT_EQ(c.openWindow(), 0x14u);
    EXPECT_EQ(c.open(2, 0x20), uint32_t(ERROR_ACCESS_DENIED));
    EXPECT_EQ(c.empty(2), uint32_t(ERROR_CLIPBOARD_NOT_OPEN)) << "nor may another program write while it is open";
    ASSERT_EQ(c.empty(1), 0u);
    EXPECT_EQ(c.owner(), 0x14u);
    ASSERT_EQ(c.set(1, kText, kHello), 0u);
    ASSERT_EQ(c.set(1, 2, {1, 2}), 0u);
    ASSERT_EQ(c.set(1, kText, kHello), 0u) << "a format set again keeps its place";
    EXPECT_EQ(c.formats(), (std::vector<uint32_t>{kText, 2}));
    const std::vector<uint8_t>* got = c.get(1, kText, error);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, kHello);
    EXPECT_EQ(c.get(1, 8, error), nullptr);
    EXPECT_EQ(error, 0u) << "a format it does not hold is no error";
    ASSERT_EQ(c.close(1), 0u);

    // Another program reads what the first left.
    ASSERT_EQ(c.open(2, 0x20), 0u);
    got = c.get(2, kText, error);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, kHello);
    EXPECT_EQ(c.get(1, kText, error), nullptr) << "only the program that has it open reads it";
}

TEST(Clipboard, AProgramsEndClosesItAndKeepsTheData) {
    Clipboard c;
    ASSERT_EQ(c.open(3, 0x30), 0u);
    ASSERT_EQ(c.empty(3), 0u);
    ASSERT_EQ(c.set(3, kText, kHello), 0u);
    c.forgetProcess(3);
    EXPECT_EQ(c.openWindow(), 0u);
    EXPECT_EQ(c.owner(), 0u) << "its window owns nothing once gone";
    EXPECT_TRUE(c.has(kText));
    EXPECT_EQ(c.open(4, 0x40), 0u) << "the clipboard it held open is free";
    c.forgetProcess(5);  // another program's end changes nothing
    EXPECT_EQ(c.openWindow(), 0x40u);
}

}  // namespace
