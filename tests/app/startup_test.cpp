#include "app/startup.hpp"

#include "crypto/stores/local_settings.hpp"
#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "platform/data_dir.hpp"
#include "platform/single_instance.hpp"
#include "util/news_version.hpp"
#include "util/private_home.hpp"
#include "util/raw_file.hpp"
#include "wait_until.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace app = quorvane::app;
namespace fs = std::filesystem;

namespace {
// Starts the program of `argv` with its standard error written to `err`; -1 when it cannot start.
pid_t spawn_with_stderr(char* const argv[], const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The files the process maps, as /proc lists them.
std::string mapped_files(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The real program's surroundings: a home and a runtime folder of the test's own, no session
// bus, no xdg-mime (registering the link handler says why and goes on).
struct ProgramHome : PrivateHome {
    PrivateRuntime run{path()};
    EnvGuard no_tools{"PATH", "/nonexistent"};
};

// The first-screen tests' surroundings: that home and the software renderer.
struct QuietDesktop {
    ProgramHome home;
    EnvGuard renderer{"QUORVANE_RENDERER", "software"};
    // No sound server can be reached: Qt's device layer says so on standard error when it comes up.
    EnvGuard pulse{"PULSE_SERVER", nullptr};
};
constexpr std::string_view device_layer_up = "PulseAudioService: pa_context_connect() failed";

// The real program, started in `home` (its standard error in "stderr.txt" there), until it says
// `line` (30 s at most), then killed: whether it said it, what it had mapped then, all it said.
struct ProgramRun {
    bool reached = false;
    std::string maps;
    std::string said;
};
ProgramRun run_program_until(const fs::path& home, std::string_view line) {
    std::string program = QUORVANE_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    const auto err = home / "stderr.txt";
    ProgramRun run;
    const pid_t pid = spawn_with_stderr(argv, err);
    if (pid <= 0) return run;
    const auto said = [&] {
        std::ifstream in(err);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (int i = 0; i < 600 && !(run.reached = said().find(line) != std::string::npos); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.maps = mapped_files(pid);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.said = said();
    return run;
}
}  // namespace

TEST(DeepLinkArg, FirstArgumentWithTheSchemeAsWritten) {
    struct Case {
        std::vector<const char*> args;
        std::optional<std::string> link;
    } cases[] = {
        {{"--x", "ozmira://join/a", "ozmira://join/b"}, "ozmira://join/a"},
        {{"ozmira://"}, "ozmira://"},
        {{"OZMIRA://join/a"}, std::nullopt},
        {{" ozmira://join/a"}, std::nullopt},
        {{"ozmira://join/a "}, "ozmira://join/a "},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(app::deep_link_arg(c.args), c.link);
}

TEST(ApiUrl, HttpsAnywhereHttpOnlyToThisMachine) {
    const std::string https_reason = "URL must start with https:// (local dev defaults to http://127.0.0.1:3210)";
    struct Case {
        std::string_view raw;
        std::expected<std::string, std::string> result;
    } cases[] = {
        {"http://localhost:3210", "http://localhost:3210"},
        {"http://127.0.0.1:8080/api", "http://127.0.0.1:8080/api"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"  https://backend.example  \n", "https://backend.example"},
        {"https://", std::unexpected(std::string("invalid URL"))},
        {"http://localhost:@evil.example/", std::unexpected(https_reason)},
        {"http://user:pw@localhost:1/", std::unexpected(https_reason)},
        {"http://localhost.evil.example/", std::unexpected(https_reason)},
        {"http://127.0.0.1.evil.example:1/", std::unexpected(std::string("invalid URL"))},
        {"http://backend.example", std::unexpected(https_reason)},
        {"ftp://backend.example", std::unexpected(https_reason)},
        {"not a url", std::unexpected(std::string("invalid URL"))},
        {"", "http://127.0.0.1:3210"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::check_api_url(c.raw), c.result) << c.raw;
}

TEST(EnvFiles, RealEnvironmentThenLocalThenPlain) {
    TempDir tmp;
    write_raw(tmp.path() / ".env.local", "QV_A=local\n# comment\nexport QV_B=\"quoted\"\n");
    write_raw(tmp.path() / ".env", "QV_A=plain\nQV_C=plain\nQV_D=plain\nbroken line\n");
    EnvGuard a("QV_A", nullptr), b("QV_B", nullptr), c("QV_C", nullptr), d("QV_D", "real");
    app::load_env_files({tmp.path() / ".env.local", tmp.path() / ".env", tmp.path() / "missing" / ".env"});
    EXPECT_STREQ(std::getenv("QV_A"), "local");
    EXPECT_STREQ(std::getenv("QV_B"), "quoted");
    EXPECT_STREQ(std::getenv("QV_C"), "plain");
    EXPECT_STREQ(std::getenv("QV_D"), "real");
}

// Which file's API_URL a start takes: the one beside the program, the folder QUORVANE_ENV_DIR
// names, the user's data folder, the site's file for every user, in that order, the
// environment over them all. A variable the user's file does not set still comes from the
// site's file.
TEST(EnvFiles, TheUsersOwnFileWinsOverTheSitesAndTheSitesOverTheBuiltIn) {
    struct Case {
        const char* name;
        std::vector<std::string_view> setting;  // the files that set API_URL, each to its own name
        const char* environment;                 // API_URL in the environment, or none
        const char* taken;                       // the API_URL the start has, or none
    } cases[] = {
        {"no file sets it", {}, nullptr, nullptr},
        {"the site's only", {"site"}, nullptr, "site"},
        {"the user's only", {"user"}, nullptr, "user"},
        {"the user's and the site's", {"user", "site"}, nullptr, "user"},
        {"the user's local file and the site's", {"user-local", "site"}, nullptr, "user-local"},
        {"the folder named and the site's", {"named", "site"}, nullptr, "named"},
        {"beside the program and the site's", {"beside", "site"}, nullptr, "beside"},
        {"every file", {"beside", "named", "user", "user-local", "site"}, nullptr, "beside"},
        {"the environment over every file", {"beside", "user", "site"}, "environment", "environment"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        const auto exe = tmp.path() / "bin" / "quorvane";
        const auto named = tmp.path() / "named";
        const auto data = tmp.path() / "config" / "Quorvane";
        const auto site = tmp.path() / "etc" / "quorvane" / "env";
        const std::map<std::string_view, fs::path> file_of = {{"beside", exe.parent_path() / ".env"},
                                                             {"named", named / ".env"},
                                                             {"user", data / ".env"},
                                                             {"user-local", data / ".env.local"},
                                                             {"site", site}};
        for (const auto& [name, file] : file_of) fs::create_directories(file.parent_path());
        for (const auto which : c.setting) write_raw(file_of.at(which), "API_URL=" + std::string(which) + "\n");
        // The relay only the site names.
        write_raw(site, read_raw(site) + "TESSALOY_RELAY=wss://relay.site.example\n");
        EnvGuard api("API_URL", c.environment), relay("TESSALOY_RELAY", nullptr);
        app::load_env_files(app::env_files(exe, named.string(), data, site));
        const char* taken = std::getenv("API_URL");
        EXPECT_EQ(taken != nullptr ? std::optional<std::string>(taken) : std::nullopt,
                  c.taken != nullptr ? std::optional<std::string>(c.taken) : std::nullopt)
            << c.name;
        EXPECT_STREQ(std::getenv("TESSALOY_RELAY"), "wss://relay.site.example") << c.name;
    }
}

// What a start reads, as shipped: the site's file is /etc/quorvane/env, read last; without
// QUORVANE_ENV_DIR no folder stands in for it.
TEST(EnvFiles, AnInstalledCopyReadsTheUsersFilesThenTheSitesFile) {
    const std::vector<fs::path> files = {"/usr/bin/.env.local", "/usr/bin/.env", "/home/ann/.config/Quorvane/.env.local",
                                         "/home/ann/.config/Quorvane/.env", "/etc/quorvane/env"};
    EXPECT_EQ(app::env_files("/usr/bin/quorvane", "", "/home/ann/.config/Quorvane"), files);
}

TEST(Migration, MergesOnceAndNeverOverwrites) {
    TempDir tmp;
    const auto current = tmp.path() / "Quorvane";
    const auto legacy = tmp.path() / "Vendrel";
    write_raw(legacy / "session.txt", "old");
    write_raw(legacy / "only-old.txt", "legacy");
    write_raw(legacy / "trust" / "peer.json", "{}");
    fs::create_symlink("/etc/passwd", legacy / "link");
    write_raw(current / "session.txt", "new");
    app::migrate_data_folder(current);
    EXPECT_EQ(read_raw(current / "session.txt"), "new");
    EXPECT_EQ(read_raw(current / "only-old.txt"), "legacy");
    EXPECT_EQ(read_raw(current / "trust" / "peer.json"), "{}");
    EXPECT_FALSE(fs::exists(fs::symlink_status(current / "link")));
    EXPECT_TRUE(fs::exists(legacy));

    // Deleted after the move: a later start does not bring it back.
    fs::remove(current / "only-old.txt");
    app::migrate_data_folder(current);
    EXPECT_FALSE(fs::exists(current / "only-old.txt"));
}

TEST(Migration, RenamesWhenThereIsNoCurrentFolder) {
    TempDir tmp;
    write_raw(tmp.path() / "Vendrel" / "settings.json", "{}");
    // An older client left its folder open to other users.
    fs::permissions(tmp.path() / "Vendrel", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    app::migrate_data_folder(tmp.path() / "Quorvane");
    EXPECT_EQ(read_raw(tmp.path() / "Quorvane" / "settings.json"), "{}");
    EXPECT_FALSE(fs::exists(tmp.path() / "Vendrel"));
    EXPECT_EQ(fs::status(tmp.path() / "Quorvane").permissions(), fs::perms::owner_all);
}

// The real program started a second time: it hands its link to the running instance (here the
// test holds the first instance's place) and ends with status 0 without a window.
TEST(SecondStart, HandsItsLinkToTheFirstAndExits) {
    ProgramHome home;
    auto first = quorvane::platform::claim_single_instance(quorvane::platform::instance_dir());
    ASSERT_TRUE(first && *first);
    std::string received;
    std::thread serving([&] { (*first)->serve([&](std::string l) { received = l; (*first)->stop(); }); });

    std::string program = QUORVANE_EXECUTABLE;
    std::string arg = "ozmira://join/handed-over";
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    serving.join();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received, "ozmira://join/handed-over");
}

// A link the running instance cannot take is not lost without a word: the second start says so
// on standard error and fails.
TEST(SecondStart, ALinkThatCannotBeHandedOverFailsAndSaysWhy) {
    ProgramHome home;
    auto first = quorvane::platform::claim_single_instance(quorvane::platform::instance_dir());
    ASSERT_TRUE(first && *first);
    std::vector<std::string> received;
    std::thread serving([&] { (*first)->serve([&](std::string l) { received.push_back(std::move(l)); }); });

    std::string program = QUORVANE_EXECUTABLE;
    std::string arg = "ozmira://join/" + std::string(100 * 1024, 'a');
    char* argv[] = {program.data(), arg.data(), nullptr};
    const auto err = home.path() / "stderr.txt";
    const pid_t pid = spawn_with_stderr(argv, err);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    (*first)->stop();
    serving.join();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("error: the link could not be handed to the running Quorvane: the link is 102414 bytes long"),
              std::string::npos)
        << said;
    EXPECT_TRUE(received.empty());
}

// --help and --version print and end at once: no window (there is no display to open one on),
// no instance claimed, nothing handed to a running one, even with a link beside them.
TEST(CommandLine, HelpAndVersionPrintAndEndWithoutAWindow) {
    ProgramHome home;
    EnvGuard display("DISPLAY", nullptr);
    EnvGuard wayland("WAYLAND_DISPLAY", nullptr);
    EnvGuard platform("QT_QPA_PLATFORM", "xcb");
    auto first = quorvane::platform::claim_single_instance(quorvane::platform::instance_dir());
    ASSERT_TRUE(first && *first);
    std::vector<std::string> received;
    std::thread serving([&] { (*first)->serve([&](std::string l) { received.push_back(l); }); });
    struct Case {
        std::string option;
        std::string starts;
        std::vector<std::string> names{};  // words the text must hold
    } cases[] = {
        // The version NEWS names as its newest.
        {"--version", "Quorvane " + news_version() + "\n"},
        // The help names every place the backend's address is read from.
        {"--help", "Usage: quorvane [ozmira://join/CODE]\n",
         {"API_URL", ".env.local", "QUORVANE_ENV_DIR", "~/.config/Quorvane", "/etc/quorvane/env", "http://127.0.0.1:3210"}},
        {"-h", "Usage: quorvane [ozmira://join/CODE]\n"},
    };
    for (auto& c : cases) {
        std::string program = QUORVANE_EXECUTABLE;
        std::string link = "ozmira://join/not-handed";
        char* argv[] = {program.data(), link.data(), c.option.data(), nullptr};
        const auto out = home.path() / "stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.option;
        std::ifstream in(out);
        const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(printed.starts_with(c.starts)) << printed;
        for (const auto& name : c.names) EXPECT_NE(printed.find(name), std::string::npos) << name << " in\n" << printed;
    }
    (*first)->stop();
    serving.join();
    EXPECT_TRUE(received.empty());
}

namespace {
// The program run to its end with `args`: its exit status and what it wrote on each stream.
struct Ended {
    int status = -1;
    std::string out, err;
};
Ended run_to_the_end(const fs::path& home, std::vector<std::string> args) {
    std::string program = QUORVANE_EXECUTABLE;
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto out = home / "stdout.txt", err = home / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    Ended ended;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return ended;
    ::waitpid(pid, &ended.status, 0);
    const auto text = [](const fs::path& f) {
        std::ifstream in(f);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ended.out = text(out);
    ended.err = text(err);
    return ended;
}
}  // namespace

// An option it does not know is a mistake of whoever started it: the usage on standard error and
// status 2, before any window (there is no display here to open one on) or hand-over to a running
// copy, wherever the option stands and whatever stands beside it.
TEST(CommandLine, AnUnknownOptionPrintsTheUsageAndEndsWith2) {
    ProgramHome home;
    EnvGuard display("DISPLAY", nullptr);
    EnvGuard wayland("WAYLAND_DISPLAY", nullptr);
    EnvGuard platform("QT_QPA_PLATFORM", "xcb");
    auto first = quorvane::platform::claim_single_instance(quorvane::platform::instance_dir());
    ASSERT_TRUE(first && *first);
    std::vector<std::string> received;
    std::thread serving([&] { (*first)->serve([&](std::string l) { received.push_back(l); }); });
    struct Case {
        std::vector<std::string> args;
        std::string option;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"ozmira://join/not-handed", "-x"}, "-x"},
    };
    for (auto& c : cases) {
        const Ended ended = run_to_the_end(home.path(), c.args);
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 2) << c.option << ": " << ended.status;
        EXPECT_TRUE(ended.err.starts_with("quorvane: unknown option " + c.option + "\nUsage: quorvane [ozmira://join/CODE]\n"))
            << ended.err;
        EXPECT_EQ(ended.out, "");
    }
    (*first)->stop();
    serving.join();
    EXPECT_TRUE(received.empty());
}

// Without a display to open, it says so in one line and ends with 1, rather than Qt aborting:
// no display named, an X display nobody serves, a Wayland compositor that is not there.
TEST(CommandLine, WithoutADisplayItSaysSoAndEndsWith1) {
    ProgramHome home;
    struct Case {
        const char* tag;
        const char *platform, *x, *wayland;
    } cases[] = {
        {"none named", nullptr, nullptr, nullptr},
        {"X named, nobody serves it", "xcb", ":9997", nullptr},
        {"Wayland named, no compositor", "wayland", nullptr, "wayland-none"},
    };
    for (const auto& c : cases) {
        EnvGuard platform("QT_QPA_PLATFORM", c.platform);
        EnvGuard display("DISPLAY", c.x);
        EnvGuard wayland("WAYLAND_DISPLAY", c.wayland);
        const Ended ended = run_to_the_end(home.path(), {});
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 1) << c.tag << ": " << ended.status;
        EXPECT_EQ(ended.err,
                  "Quorvane needs a graphical session: no display could be opened (DISPLAY / WAYLAND_DISPLAY)\n")
            << c.tag;
    }
}

// An installed copy has nothing beside it to read: the environment files in the user's data
// folder (in the config folder) count too, and a variable of the real environment still wins.
TEST(EnvFiles, TheDataFolderSFilesAreRead) {
    ProgramHome home;
    EnvGuard api("API_URL", nullptr);
    EnvGuard source("QUORVANE_ENV_DIR", nullptr);
    fs::create_directories(home.data_dir());
    write_raw(home.data_dir() / ".env", "API_URL=ftp://from-the-data-folder.example\n");
    std::string program = QUORVANE_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    const auto err = home.path() / "stderr.txt";
    const pid_t pid = spawn_with_stderr(argv, err);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("Bad API_URL: URL must start with https://"), std::string::npos) << said;
}

namespace {
bool software_only(std::string_view) { return true; }
bool with_gpu(std::string_view) { return false; }
}  // namespace

TEST(ChooseRenderer, EnvironmentThenSettingThenQtThenTheProbe) {
    using R = app::Renderer;
    struct Case {
        std::string_view env, setting;
        bool qt_named;
        bool (*probe)(std::string_view);
        R expected;
    } cases[] = {
        {"gpu", "software", true, software_only, R::Gpu},  // the environment wins over everything
        {"software", "gpu", false, with_gpu, R::Software},
        {"", "software", true, with_gpu, R::Software},  // then the user's setting
        {"", "gpu", false, software_only, R::Gpu},
        {"Software", "", true, software_only, R::QtChoice},  // unknown words count as unset
        {"", "fast", false, software_only, R::Software},
        {"", "", false, with_gpu, R::Gpu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::choose_renderer(c.env, c.setting, c.qt_named, c.probe, ":0"), c.expected)
            << c.env << "/" << c.setting << "/" << c.qt_named;
    }
}

// The real program on the sign-in screen, past its first frame (the tray's set-up, which follows
// it, says so on standard error): Qt's device layer has not come up (nothing asked for the sound
// server) and GStreamer is not mapped; they come up when first needed.
TEST(FirstScreen, TheSignInScreenBringsNoDeviceUpAndMapsNoGStreamer) {
    QuietDesktop desktop;
    EnvGuard api("API_URL", "http://127.0.0.1:9");  // nobody answers: the sign-in screen stays

    const auto run = run_program_until(desktop.home.path(), "[tray] thread started");
    ASSERT_TRUE(run.reached) << run.said;
    const std::string& maps = run.maps;
    ASSERT_NE(maps.find("libQt6Quick"), std::string::npos);
    for (const char* library : {"/plugins/multimedia/", "libgstreamer", "libgstwebrtc"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
    EXPECT_EQ(run.said.find(device_layer_up), std::string::npos) << run.said;
}

// The faces are found through fontconfig, wherever the font configuration has them: a
// configuration that lists only a folder of the test's own gives the program those files.
TEST(FirstScreen, TheFacesComeFromTheFontConfiguration) {
    QuietDesktop desktop;
    EnvGuard api("API_URL", "http://127.0.0.1:9");
    const auto faces = desktop.home.path() / "faces";
    fs::create_directories(faces);
    for (const char* face : {"Roboto-Regular.ttf", "Roboto-Medium.ttf"})
        fs::copy_file(fs::path("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF") / face, faces / face);
    const auto conf = desktop.home.path() / "fonts.conf";
    write_raw(conf, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + faces.string() + "</dir><cachedir>" +
                        (desktop.home.path() / "font-cache").string() + "</cachedir></fontconfig>\n");
    EnvGuard fontconfig("FONTCONFIG_FILE", conf.c_str());

    const auto run = run_program_until(desktop.home.path(), "[tray] thread started");
    ASSERT_TRUE(run.reached) << run.said;
    const std::string& maps = run.maps;
    EXPECT_NE(maps.find((faces / "Roboto-Regular.ttf").string()), std::string::npos) << maps;
    EXPECT_NE(maps.find((faces / "Roboto-Medium.ttf").string()), std::string::npos);
    EXPECT_EQ(maps.find("/usr/share/fonts/truetype/roboto"), std::string::npos);
}

// Signed in from a saved session, the program opens the home view and then brings Qt's device
// layer up: it asks for the sound server.
TEST(FirstScreen, PastTheSignInScreensTheDeviceLayerComesUp) {
    QuietDesktop desktop;
    quorvane::fixtures::LoopbackBackend backend;
    quorvane::fixtures::add_every_route(backend);
    quorvane::fixtures::add_signed_in_user(backend, "u-ann", "ann", "token-ann");
    EnvGuard api("API_URL", backend.base_url().c_str());
    ASSERT_TRUE(quorvane::crypto::save_session_file(quorvane::platform::app_data_folder(), "token-ann"));

    const auto run = run_program_until(desktop.home.path(), device_layer_up);
    std::string asked;
    for (const auto& r : backend.requests()) asked += r.method + " " + r.target + "\n";
    EXPECT_TRUE(run.reached) << run.said << asked;
}

// The real program started before its backend: it says which address it cannot reach (the
// transport's detail only in the log), and asks again by itself until the backend, started
// later on that address, answers. A copy with no API_URL is told where the address is set.
TEST(FirstScreen, TheProgramAsksABackendStartedLaterAgain) {
    QuietDesktop desktop;
    quorvane::fixtures::LoopbackBackend later;
    later.go_away();
    EnvGuard api("API_URL", later.base_url().c_str());
    std::string program = QUORVANE_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    const auto err = desktop.home.path() / "stderr.txt";
    const pid_t pid = spawn_with_stderr(argv, err);
    ASSERT_GT(pid, 0);
    const auto said = [&] {
        std::ifstream in(err);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    using quorvane::testing::wait_until;
    constexpr std::chrono::seconds limit(30);
    const std::string unreachable = "Quorvane: cannot reach the server at " + later.base_url() + ": ";
    EXPECT_TRUE(wait_until([&] { return said().find(unreachable) != std::string::npos; }, limit)) << said();
    later.come_back();
    EXPECT_TRUE(wait_until([&] {
        for (const auto& r : later.requests())
            if (r.method == "GET" && r.target == "/") return true;
        return false;
    }, limit)) << said();
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(BuiltInAddress, ACopyWithoutApiUrlIsToldWhereItIsSet) {
    EXPECT_EQ(app::builtin_address_hint("", "/home/ann/.config/Quorvane"),
              "No API_URL is set, so the built-in address is tried: set API_URL in /home/ann/.config/Quorvane/.env");
    EXPECT_EQ(app::builtin_address_hint("http://127.0.0.1:9", "/home/ann/.config/Quorvane"), std::nullopt);
}
