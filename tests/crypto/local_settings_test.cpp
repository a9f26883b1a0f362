/*
 * Checks the reading and writing of what a client keeps in its data folder: settings as JSON, a
 * session token, and two panel widths as short text. Parsing is checked on tables of strings,
 * while the load and save calls run against a folder from PrivateHome, with read_raw and write_raw
 * used to look at or plant exact bytes. Tests share no state, but inside one the steps build on
 * each other: a later load reads what an earlier save or write_raw left.
 */
#include "crypto/stores/local_settings.hpp"
#include "crypto/stores/protected_file.hpp"

#include "util/private_home.hpp"
#include "util/raw_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace crypto = quorvane::crypto;
namespace fs = std::filesystem;

// Here the result is empty as a whole, with no partial settings: no text, a byte order mark before
// the object, an array as root, text after the closing brace, a trailing comma, or a key given
// twice. The nested case shows that a duplicate counts even inside an unknown key.
TEST(SettingsFile, TextThatIsNoObjectIsUnusable) {
    const std::string_view unusable[] = {
        "",
        "\xEF\xBB\xBF{}",
        "[]",
        "{\"ui_scale\": 1.0} x",
        "{\"ui_scale\": 1.0, \"ui_scale\": 1.2}",
        "{\"x\": {\"a\": 1, \"a\": 2}}",
        "{\"ui_scale\": 1.0,}",
    };
    for (auto text : unusable) EXPECT_FALSE(crypto::parse_settings(text)) << text;
}

// One value of the wrong type costs that entry alone: the other settings, a disappearing-message
// timer among them, are kept.
TEST(SettingsFile, AValueOfTheWrongTypeDropsThatEntryAlone) {
    // These entries stand after the bad one in the text, so a parser that stopped at the first bad
    // value would lose them.
    const std::string kept = R"("noise_gate": 0.02, "chat_ttl_seconds": {"c1": 3600}, "share_activity": false)";
    // Values are not converted: "1.0" in quotes is no number and 1 is no boolean. share_activity2
    // is an unknown key that merely begins like a known one, so it must not touch share_activity.
    const std::string_view bad_entries[] = {
        R"("ui_scale": "1.0")",
        R"("ui_scale": "big")",
        R"("voice_gains": null)",
        R"("share_activity2": 1, "input_device": 5)",
        R"("e2ee_pad_messages": 1)",
        R"("output_device": [])",
    };
    for (auto bad : bad_entries) {
        auto s = crypto::parse_settings("{" + std::string(bad) + ", " + kept + "}");
        ASSERT_TRUE(s) << bad;
        EXPECT_EQ(s->noise_gate, 0.02f) << bad;
        EXPECT_EQ(s->chat_ttl_seconds, (std::unordered_map<std::string, std::int64_t>{{"c1", 3600}})) << bad;
        EXPECT_EQ(s->share_activity, false) << bad;
        EXPECT_EQ(s->ui_scale, std::nullopt) << bad;
        EXPECT_EQ(s->input_device, std::nullopt) << bad;
    }
    // Inside a map, the one bad item goes.
    auto s = crypto::parse_settings(R"({"voice_gains": {"u1": null, "u2": "2", "u3": 1.5},
        "chat_ttl_seconds": {"a": 3600.0, "b": 36e2, "c": 9223372036854775808, "d": 86400}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->voice_gains, (std::unordered_map<std::string, float>{{"u3", 1.5f}}));
    // 3600.0 and 36e2 are whole in value but written as floating-point numbers, so they are
    // dropped; 9223372036854775808 is one more than INT64_MAX. That leaves "d".
    EXPECT_EQ(s->chat_ttl_seconds, (std::unordered_map<std::string, std::int64_t>{{"d", 86400}}));
}

// A settings file that cannot be read is kept aside before the defaults can be saved over it.
TEST(SettingsFile, AnUnreadableFileIsKeptAsideAndSaid) {
    // An object cut off midway, a string holding a byte that is not UTF-8, and an empty file,
    // which counts as unreadable and not as missing.
    for (std::string_view content : {std::string_view("{\"ui_scale\": 1.2,"), std::string_view("{\"a\": \"\xff\"}"),
                                     std::string_view("")}) {
        PrivateHome home;
        const fs::path file = home.data_dir() / "settings.json";
        write_raw(file, content);
        std::vector<std::string> notices;
        EXPECT_EQ(crypto::load_settings(home.data_dir(), &notices), crypto::PersistedSettings{});
        ASSERT_EQ(notices.size(), 1u);
        ASSERT_TRUE(crypto::save_settings(home.data_dir(), crypto::PersistedSettings{}));
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(home.data_dir()))
            if (entry.path().filename().string().starts_with("settings.json.unreadable-")) kept.push_back(entry.path());
        // One copy after both the load and the save: saving must not set a second one aside.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_raw(kept[0]), content);
        // The notice dates from the load, before the save, so the name of the kept copy is settled
        // by then and the user can be told where to look.
        EXPECT_NE(notices[0].find(kept[0].filename().string()), std::string::npos) << notices[0];
        notices.clear();
        crypto::load_settings(home.data_dir(), &notices);
        EXPECT_TRUE(notices.empty());  // told once
    }
}

TEST(SettingsFile, AFailedSaveIsReturned) {
    PrivateHome home;
    // A folder in the way also makes the write fail when the tests run as root, where permission
    // bits would not.
    fs::create_directories(home.data_dir() / "settings.json.tmp");  // a folder where the writer's file goes
    const auto saved = crypto::save_settings(home.data_dir(), crypto::PersistedSettings{});
    EXPECT_FALSE(saved);
    fs::create_directories(home.data_dir() / "panel_prefs.txt.tmp");
    EXPECT_FALSE(crypto::save_panel_prefs(home.data_dir(), 200, 200));
}

TEST(SettingsFile, ReadsEachFieldAndSkipsUnknownKeys) {
    // Whole numbers are accepted for float settings (ui_scale 2, a gain of 0), and null leaves an
    // optional one unset.
    auto s = crypto::parse_settings(R"( {
        "input_device": "USB Mic", "output_device": null, "noise_gate": 0.02, "ui_scale": 2, "renderer": "software",
        "voice_gains": {"*": 1.5, "u2": 0}, "share_activity": false, "e2ee_pad_messages": null,
        "chat_ttl_seconds": {"c1": 3600, "c2": -5, "c3": 9223372036854775807},
        "unknown": {"nested": [1, {"deep": null}]}
    } )");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->input_device, "USB Mic");
    EXPECT_EQ(s->output_device, std::nullopt);
    EXPECT_EQ(s->noise_gate, 0.02f);
    EXPECT_EQ(s->ui_scale, 2.0f);
    EXPECT_EQ(s->renderer, "software");
    EXPECT_EQ(s->voice_gains, (std::unordered_map<std::string, float>{{"*", 1.5f}, {"u2", 0.0f}}));
    EXPECT_EQ(s->share_activity, false);
    EXPECT_EQ(s->e2ee_pad_messages, std::nullopt);
    // INT64_MAX must come back exactly; a detour through double would round it up to 2^63, which
    // no longer fits.
    EXPECT_EQ(s->chat_ttl_seconds.at("c3"), INT64_MAX);
    // A negative lifetime is passed on as read: the parser does not judge its meaning.
    EXPECT_EQ(s->chat_ttl_seconds.at("c2"), -5);
}

TEST(SettingsFile, WritesTheFixedLayoutAndReadsItBack) {
    PrivateHome home;
    crypto::PersistedSettings s;
    s.output_device = "Speakers \"2\"";
    s.noise_gate = 0.008f;
    s.ui_scale = 1.1f;
    // With a single gain the exact text below does not depend on the order of an unordered map.
    s.voice_gains = {{"*", 0.75f}};
    s.share_activity = true;
    s.e2ee_pad_messages = false;
    crypto::save_settings(home.data_dir(), s);
    const fs::path file = home.data_dir() / "settings.json";
    // The layout is compared byte for byte: fixed key order, unset values as null, an empty map on
    // one line, no newline at the end. Floats take their short form, so 0.008f is not written as
    // the longer digits of its double value.
    EXPECT_EQ(read_raw(file),
              "{\n"
              "  \"input_device\": null,\n"
              "  \"output_device\": \"Speakers \\\"2\\\"\",\n"
              "  \"noise_gate\": 0.008,\n"
              "  \"ui_scale\": 1.1,\n"
              "  \"voice_gains\": {\n"
              "    \"*\": 0.75\n"
              "  },\n"
              "  \"share_activity\": true,\n"
              "  \"e2ee_pad_messages\": false,\n"
              "  \"chat_ttl_seconds\": {}\n"
              "}");
    EXPECT_EQ(crypto::load_settings(home.data_dir()), s);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    // JSON has no number for infinity, so this value cannot survive, but the file must stay
    // readable and the lifetimes beside it intact.
    s.noise_gate = std::numeric_limits<float>::infinity();
    s.chat_ttl_seconds = {{"c1", 3600}, {"c2", 86400}};
    crypto::save_settings(home.data_dir(), s);
    auto back = crypto::load_settings(home.data_dir());
    EXPECT_EQ(back.noise_gate, std::nullopt);  // not finite: written as null
    EXPECT_EQ(back.chat_ttl_seconds, s.chat_ttl_seconds);

    // The bad scale goes alone; the lifetimes stay and the next save keeps them.
    write_raw(file, "{\"ui_scale\": \"big\", \"chat_ttl_seconds\": {\"c1\": 3600}}");
    auto loaded = crypto::load_settings(home.data_dir());
    EXPECT_EQ(loaded.ui_scale, std::nullopt);
    EXPECT_EQ(loaded.chat_ttl_seconds.at("c1"), 3600);

    // A chosen renderer is written after the scale and read back; a save from the running
    // client, which never holds it, keeps it; with none chosen the key is absent.
    loaded.renderer = "software";
    crypto::save_settings(home.data_dir(), loaded);
    EXPECT_NE(read_raw(file).find("  \"ui_scale\": null,\n  \"renderer\": \"software\",\n"), std::string::npos);
    loaded.renderer.reset();
    // The changed scale proves that the next save really wrote, so the renderer found afterwards
    // was carried over from the file and not left by a skipped write.
    loaded.ui_scale = 1.2f;
    crypto::save_settings(home.data_dir(), loaded);
    EXPECT_EQ(crypto::load_settings(home.data_dir()).renderer, "software");
    EXPECT_EQ(crypto::load_settings(home.data_dir()).ui_scale, 1.2f);
    // With the file gone there is no earlier renderer to carry over.
    fs::remove(file);
    crypto::save_settings(home.data_dir(), loaded);
    EXPECT_EQ(read_raw(file).find("renderer"), std::string::npos);
}

TEST(SessionFile, TrimmedTokenProtectedOnDisk) {
    PrivateHome home;
    const fs::path file = home.data_dir() / "session.txt";
    EXPECT_EQ(crypto::load_session_file(home.data_dir()), std::nullopt);
    crypto::save_session_file(home.data_dir(), "tok-1");
    EXPECT_EQ(read_raw(file).substr(0, 5), "VKDP1");
    EXPECT_EQ(crypto::load_session_file(home.data_dir()), "tok-1");

    // A token that trims to nothing counts as no token, as does one that is not UTF-8.
    struct Case {
        std::string_view content;
        std::optional<std::string> token;
    } cases[] = {
        {"tok-2\n  ", "tok-2"},
        {" \t\n", std::nullopt},
        {"\xE2\x80\x83tok-3\xE2\x80\x83", "tok-3"},  // Unicode white space
        {"tok\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        // A load can seal a plain file, so the content is planted afresh for each case.
        write_raw(file, c.content);  // a plain file is read as it stands
        EXPECT_EQ(crypto::load_session_file(home.data_dir()), c.token) << c.content;
    }
    crypto::delete_session_file(home.data_dir());
    EXPECT_FALSE(fs::exists(file));
    crypto::delete_session_file(home.data_dir());  // a missing file is no error
}

// A sign-in an older install left in clear, readable by everyone in a folder everyone may list,
// is sealed at its first use and its folder made the user's alone, as a new sign-in is saved.
TEST(SessionFile, AnOldPlainFileIsSealedAtItsFirstUse) {
    PrivateHome home;
    const fs::path dir = home.data_dir();
    const fs::path file = dir / "session.txt";
    write_raw(file, "tok-old\n");
    // Modes are set outright after writing, so neither the umask nor the helper decides the
    // starting state.
    fs::permissions(dir, fs::perms(0755), fs::perm_options::replace);
    fs::permissions(file, fs::perms(0644), fs::perm_options::replace);

    // This load does more than read: it returns the trimmed token and also rewrites the file and
    // tightens the modes checked below.
    EXPECT_EQ(crypto::load_session_file(dir), "tok-old");
    EXPECT_TRUE(crypto::is_protected_blob(*crypto::read_file(file)));
    EXPECT_EQ(read_raw(file).find("tok-old"), std::string::npos);
    // The mask drops bits above 0777, such as a set-group-ID bit a folder may inherit.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms(0700));
    // Sealed, it reads the same at the next start.
    EXPECT_EQ(crypto::load_session_file(dir), "tok-old");
}

TEST(PanelPrefs, ParsesTwoWidthsOrFallsBackWhole) {
    const crypto::PanelWidths defaults{260.0f, 220.0f};
    // One bad width discards both: "300,abc" gives 260 and 220, not 300 and 220. A third field is
    // ignored, and white space is allowed around the text but not after the comma. Parsing sets no
    // limits, so 50 and 900 pass unchanged.
    struct Case {
        std::string_view text;
        crypto::PanelWidths widths;
    } cases[] = {
        {"300,250,10", {300.0f, 250.0f}},
        {"  300,250 \n", {300.0f, 250.0f}},
        {"300, 250", defaults},
        {"300,abc", defaults},
        {"300", defaults},
        {"", defaults},
        {"50,900", {50.0f, 900.0f}},
        {"+1.5e2,-3", {150.0f, -3.0f}},
        {"inf,nan", defaults},
        {"260.5,.5", {260.5f, 0.5f}},
    };
    for (const auto& c : cases) EXPECT_EQ(crypto::parse_panel_prefs(c.text), c.widths) << c.text;
}

TEST(PanelPrefs, WritesShortestPlainDigits) {
    PrivateHome home;
    EXPECT_EQ(crypto::load_panel_prefs(home.data_dir()), (crypto::PanelWidths{260.0f, 220.0f}));
    crypto::save_panel_prefs(home.data_dir(), 260.0f, 220.5f);
    EXPECT_EQ(read_raw(home.data_dir() / "panel_prefs.txt"), "260,220.5");
    // No exponent is written even for 1e7, and 0.1f gets the fewest digits that read back as the
    // same float.
    EXPECT_EQ(crypto::render_panel_prefs(0.1f, 1e7f), "0.1,10000000");
    // Both widths lie just inside the limits that loading applies, so they must return unchanged.
    crypto::save_panel_prefs(home.data_dir(), 181.25f, 359.9f);
    EXPECT_EQ(crypto::load_panel_prefs(home.data_dir()), (crypto::PanelWidths{181.25f, 359.9f}));
}

// Widths outside the drag limits would hide the rail or the side panel for good: they are held
// within the limits on reading as they are while dragging.
TEST(PanelPrefs, ReadWidthsAreHeldWithinTheDragLimits) {
    PrivateHome home;
    // The limits differ by side: 180 to 420 for the first width, 180 to 360 for the second. So
    // 5000 becomes 420 in first place but 360 in second.
    struct Case {
        std::string_view text;
        crypto::PanelWidths widths;
    } cases[] = {
        {"-300,5000", {180.0f, 360.0f}},
        {"5000,-300", {420.0f, 180.0f}},
        {"300,250", {300.0f, 250.0f}},
    };
    for (const auto& c : cases) {
        // The check goes through the file because the limits belong to load_panel_prefs;
        // parse_panel_prefs alone would return -300 and 5000.
        write_raw(home.data_dir() / "panel_prefs.txt", c.text);
        EXPECT_EQ(crypto::load_panel_prefs(home.data_dir()), c.widths) << c.text;
    }
}
