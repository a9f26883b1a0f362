/*
 * Pins the texts and colours that list rows show: avatar initials, parsed hex colours, presence
 * names and role badges. Tables pair each input with its expected result, including the fallback
 * for input that is malformed or unknown.
 */
#include "ui/rows/row_text.hpp"

#include <gtest/gtest.h>

namespace ui = quorvane::ui;

TEST(RowText, Initials) {
    EXPECT_EQ(ui::avatar_initial(""), "?");
    EXPECT_EQ(ui::avatar_initial("anna"), "A");
    // Upper-casing can lengthen a letter: one ß becomes two.
    EXPECT_EQ(ui::avatar_initial("ßen"), "SS");
    EXPECT_EQ(ui::avatar_initial("ébène"), "É");
    EXPECT_EQ(ui::first_upper("", u"#"), "#");
}

TEST(RowText, HexColours) {
    struct Case {
        const char* text;
        QRgb rgb;
    };
    // A bad pair of digits replaces its own channel alone: ZZB884 keeps B8 and 84 and takes 3D for
    // red. A wrong length gives the whole fallback 3D946B, and so does the é case, though it is
    // six bytes long.
    for (const Case& c : {Case{"#4DB884", 0x4DB884}, Case{"##4db884", 0x4DB884}, Case{"4DB884", 0x4DB884},
                          Case{"#abc", 0x3D946B}, Case{"4DB88", 0x3D946B}, Case{"", 0x3D946B},
                          Case{"ZZB884", 0x3DB884}, Case{"4DZZ84", 0x4D9484}, Case{"4DB8ZZ", 0x4DB86B},
                          Case{"a\xc3\xa9" "bcd", 0x3D946B}, Case{"#4DB8841", 0x3D946B}}) {
        const QColor color = ui::parse_hex_color(c.text);
        EXPECT_EQ(color.rgb() & 0xFFFFFF, c.rgb) << c.text;
        EXPECT_EQ(color.alpha(), 255) << c.text;
    }
}

TEST(RowText, PresenceAndRoleLabels) {
    EXPECT_EQ(ui::presence_label("dnd"), "Do not disturb");
    EXPECT_EQ(ui::presence_label("idle"), "Idle");
    EXPECT_EQ(ui::presence_label("online"), "Online");
    EXPECT_EQ(ui::presence_label("invisible"), "Invisible");
    // The match is case-sensitive.
    EXPECT_EQ(ui::presence_label("Online"), "Offline");
    EXPECT_EQ(ui::presence_label(""), "Offline");

    struct Case {
        const char* role;
        const char* text;
        QRgb fill;
        QRgb fg;
    };
    for (const Case& c : {Case{"owner", "OWNER", 0xE0B347, 0x0D0A00}, Case{"admin", "STAFF", 0xD16647, 0xFFFFFF},
                          Case{"moderator", "MOD", 0x408CF2, 0xFFFFFF}, Case{"Admin", "", 0, 0},
                          Case{"user", "", 0, 0}}) {
        const auto badge = ui::role_badge_label(c.role);
        EXPECT_EQ(badge.text, c.text) << c.role;
        EXPECT_EQ(badge.fill.rgb() & 0xFFFFFF, c.fill) << c.role;
        EXPECT_EQ(badge.text_color.rgb() & 0xFFFFFF, c.fg) << c.role;
        EXPECT_EQ(badge.fill.alpha(), 255);
    }
}
