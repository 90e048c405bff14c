// The one table of message names: a number in the WM_USER range takes the
// name its window's class gives it and no other, every name maps back to
// its own number, and numbers beyond the table are named by their range.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <winuser.rh>
#include <commctrl.rh>
#include "common/msgnames.h"

namespace {

TEST(MessageNames, ControlMessagesAreNamedOnlyForTheirOwnClass) {
    struct Case {
        unsigned message;
        const char* className;
        const char* want;
    };
    const Case cases[] = {
        {WM_COMMAND, nullptr, "WM_COMMAND"},
        {WM_COMMAND, "SysListView32", "WM_COMMAND"},
        {BM_CLICK, "Button", "BM_CLICK"},
        {LVM_INSERTITEMW, "SysListView32", "LVM_INSERTITEMW"},
        {LVM_INSERTITEMW, "sYsLiStViEw32", "LVM_INSERTITEMW"},  // classes compare without case
        {LVM_INSERTITEMW, "SysTreeView32", "WM_USER+3149"},
        {LVM_INSERTITEMW, nullptr, "WM_USER+3149"},
        {TVM_EXPAND, "SysTreeView32", "TVM_EXPAND"},
        {TVM_EXPAND, "#32770", "WM_USER+3330"},
        {DM_GETDEFID, "#32770", "DM_GETDEFID"},
        {DM_GETDEFID, "Dialog", "DM_GETDEFID"},  // the dialog class on Windows CE, and on the device
        {DM_GETDEFID, "NotesSample", "WM_USER+0"},
        {WM_APP + 7, "#32770", "WM_APP+7"},
        {0x0093, nullptr, "0x0093"},
        {0xC123, nullptr, "0xc123"},  // a registered message
    };
    for (const Case& c : cases) {
        char other[16];
        EXPECT_STREQ(MessageNameIn(c.message, MessageFamilyOf(c.className), other), c.want)
            << c.message << " " << (c.className ? c.className : "(no class)");
    }
    EXPECT_STREQ(MessageName(WM_LBUTTONUP), "WM_LBUTTONUP");
}

TEST(MessageNames, EveryNameStandsForOneNumberInItsFamily) {
    struct Family {
        CeMessageFamily family;
        std::vector<CeNamedNumber> names;
    };
    const Family families[] = {
        {CE_MESSAGES_ANY, {CE_MESSAGE_NAMES(CE_NAMED_NUMBER)}},
        {CE_MESSAGES_DIALOG, {CE_DIALOG_MESSAGE_NAMES(CE_NAMED_NUMBER)}},
        {CE_MESSAGES_LISTVIEW, {CE_LISTVIEW_MESSAGE_NAMES(CE_NAMED_NUMBER)}},
        {CE_MESSAGES_TREEVIEW, {CE_TREEVIEW_MESSAGE_NAMES(CE_NAMED_NUMBER)}},
    };
    for (const Family& f : families) {
        std::set<unsigned> seen;
        for (const CeNamedNumber& n : f.names) {
            EXPECT_TRUE(seen.insert(n.number).second) << n.name << " shares its number with another name";
            char other[16];
            EXPECT_STREQ(MessageNameIn(n.number, f.family, other), n.name);
        }
    }
}

TEST(MessageNames, NotifyCodes) {
    EXPECT_STREQ(NotifyName(TVN_SELCHANGEDW), "TVN_SELCHANGEDW");
    EXPECT_STREQ(NotifyName(LVN_ITEMCHANGED), "LVN_ITEMCHANGED");
    EXPECT_STREQ(NotifyName(NM_CLICK), "NM_CLICK");
    EXPECT_STREQ(NotifyName(12345), "notify");
}

}  // namespace
