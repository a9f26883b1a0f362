#include "platform/single_instance.hpp"
#include "platform/launch_feedback.hpp"
#include "platform/process.hpp"
#include "platform/url_scheme.hpp"

#include "util/private_home.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace platform = quorvane::platform;
namespace fs = std::filesystem;

namespace {

// A listener serving on its own thread, collecting the links it receives.
struct Serving {
    explicit Serving(platform::InstanceListener& l, std::chrono::milliseconds limit = platform::instance_read_limit)
        : listener(l), thread([this, limit] {
              listener.serve(
                  [this](std::string link) {
                      std::lock_guard lock(m);
                      links.push_back(std::move(link));
                      got.notify_all();
                  },
                  limit);
          }) {}
    ~Serving() {
        listener.stop();
        thread.join();
    }
    bool wait_for_count(std::size_t n) {
        std::unique_lock lock(m);
        return got.wait_for(lock, std::chrono::seconds(5), [&] { return links.size() >= n; });
    }
    platform::InstanceListener& listener;
    std::mutex m;
    std::condition_variable got;
    std::vector<std::string> links;
    std::thread thread;
};

// Sends raw bytes as a local client would; the connection stays open when `hold` is set.
int send_raw(const fs::path& dir, std::string_view bytes, bool hold = false) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = (dir / "instance.sock").string();
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    if (hold) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

TEST(SingleInstance, OneFirstStartPerFolderAndItsFolderIsPrivate) {
    TempDir tmp;
    const auto dir = tmp.path() / "run";
    auto first = platform::claim_single_instance(dir);
    ASSERT_TRUE(first && *first);
    struct stat st{};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto second = platform::claim_single_instance(dir);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);  // another instance runs
    first->reset();
    auto again = platform::claim_single_instance(dir);
    ASSERT_TRUE(again && *again);  // a stale socket is no obstacle

    // A folder and lock file of this user's left open to others (0777 and 0666) are closed to
    // them as they are taken; a link in the folder's place is refused.
    const auto open_dir = tmp.path() / "open";
    fs::create_directories(open_dir);
    fs::permissions(open_dir, fs::perms::all);
    const auto lock = open_dir / "instance.lock";
    std::ofstream(lock).put('\n');
    fs::permissions(lock, fs::perms(0666));
    auto taken = platform::claim_single_instance(open_dir);
    ASSERT_TRUE(taken && *taken) << (taken ? "" : taken.error());
    EXPECT_EQ(fs::status(open_dir).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(lock).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const auto link = tmp.path() / "link";
    fs::create_directory_symlink(open_dir, link);
    EXPECT_FALSE(platform::claim_single_instance(link));
}

TEST(SingleInstance, TheFirstLineTrimmedReachesTheFirstInstance) {
    TempDir tmp;
    auto listener = platform::claim_single_instance(tmp.path() / "run");
    ASSERT_TRUE(listener && *listener);
    Serving s(**listener, std::chrono::milliseconds(300));
    const auto dir = tmp.path() / "run";

    EXPECT_TRUE(platform::hand_over_link(dir, "ozmira://join/abc"));
    ASSERT_TRUE(s.wait_for_count(1));
    send_raw(dir, "  \t\n");                                     // blanks only: nothing
    send_raw(dir, "");                                           // nothing at all
    send_raw(dir, std::string(platform::instance_line_cap + 10, 'x') + "\n");  // too long
    send_raw(dir, "bad \xff utf8\n");
    const int held = send_raw(dir, "ozmira://join/slow", true);  // no line end, kept open: times out
    send_raw(dir, "  ozmira://join/second \nmore text\n");
    ASSERT_TRUE(s.wait_for_count(2));
    ::close(held);
    EXPECT_EQ(s.links, (std::vector<std::string>{"ozmira://join/abc", "ozmira://join/second"}));
    EXPECT_EQ(platform::instance_read_limit, std::chrono::seconds(2));
}

TEST(SingleInstance, NoListenerNoHandOver) {
    TempDir tmp;
    const auto handed = platform::hand_over_link(tmp.path(), "ozmira://join/abc");
    ASSERT_FALSE(handed);
    EXPECT_TRUE(handed.error().starts_with("no running Quorvane answered: ")) << handed.error();
}

// The second start learns whether its link was taken: one over the size limit never leaves, and
// one the running instance drops is reported as refused, not as handed over.
TEST(SingleInstance, ALinkNotTakenIsReported) {
    TempDir tmp;
    auto listener = platform::claim_single_instance(tmp.path() / "run");
    ASSERT_TRUE(listener && *listener);
    Serving s(**listener, std::chrono::milliseconds(300));
    const auto dir = tmp.path() / "run";

    const std::string longest = "ozmira://join/" + std::string(platform::instance_line_cap - 14, 'a');
    EXPECT_TRUE(platform::hand_over_link(dir, longest));
    ASSERT_TRUE(s.wait_for_count(1));

    const auto too_long = platform::hand_over_link(dir, std::string(100 * 1024, 'x'));
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error(), "the link is 102400 bytes long, more than the 8192 a running Quorvane takes");
    const auto blank = platform::hand_over_link(dir, "   ");
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(), "the running Quorvane did not take the link");
    const auto broken = platform::hand_over_link(dir, "bad \xff utf8");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "the running Quorvane did not take the link");

    EXPECT_TRUE(platform::hand_over_link(dir, "ozmira://join/next"));
    ASSERT_TRUE(s.wait_for_count(2));
    EXPECT_EQ(s.links, (std::vector<std::string>{longest, "ozmira://join/next"}));
    EXPECT_EQ(platform::hand_over_answer_limit, std::chrono::seconds(5));
}

// Every second start, with a link or without, asks the running window forward first; one
// without a link hears that it was heard, and with no instance it learns that none answered.
TEST(SingleInstance, EveryStartAsksTheWindowForward) {
    TempDir tmp;
    const auto dir = tmp.path() / "run";
    EXPECT_FALSE(platform::ask_to_show(dir));
    auto listener = platform::claim_single_instance(dir);
    ASSERT_TRUE(listener && *listener);
    std::mutex m;
    std::vector<std::string> heard;  // "show", or the link
    std::thread serving([&] {
        (*listener)->serve(
            [&](std::string link) {
                std::lock_guard lock(m);
                heard.push_back(std::move(link));
            },
            std::chrono::milliseconds(300),
            [&] {
                std::lock_guard lock(m);
                heard.push_back("show");
            });
    });
    EXPECT_TRUE(platform::ask_to_show(dir));
    EXPECT_TRUE(platform::hand_over_link(dir, "ozmira://join/abc"));
    EXPECT_TRUE(platform::ask_to_show(dir));
    (*listener)->stop();
    serving.join();
    EXPECT_EQ(heard, (std::vector<std::string>{"show", "show", "ozmira://join/abc", "show"}));
}

// The launch feedback's "remove" message quotes a value with a blank, a quote or a backslash,
// and escapes those two.
TEST(LaunchFeedback, TheRemoveMessageQuotesWhereItMust) {
    const std::pair<const char*, const char*> cases[] = {
        {"quorvane-1-host-42_TIME123", "remove: ID=quorvane-1-host-42_TIME123"},
        {"a b", "remove: ID=\"a b\""},
        {"say \"hi\"", "remove: ID=\"say \\\"hi\\\"\""},
        {"back\\slash", "remove: ID=\"back\\\\slash\""},
    };
    for (const auto& [id, message] : cases) EXPECT_EQ(platform::launch_remove_message(id), message) << id;
}

TEST(UrlScheme, ExecQuotesThePathOnlyWhereItMust) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        // As it stands: what Debian's xdg-open needs outside a known desktop.
        {"/srv/checkout/build/release/quorvane", "Exec=/srv/checkout/build/release/quorvane %u\n"},
        {"/opt/q-1.2/bin/quorvane", "Exec=/opt/q-1.2/bin/quorvane %u\n"},
        {"/opt/100%/quorvane", "Exec=/opt/100%%/quorvane %u\n"},
        // Quoted, with the entry format's escapes and the string value's on top.
        {"/opt/Quor vane/100%/a\"b$c`d\\e", "Exec=\"/opt/Quor vane/100%%/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e\" %u\n"},
        {"/opt/it's/quorvane", "Exec=\"/opt/it's/quorvane\" %u\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::url_scheme_desktop_entry(c.path),
                  std::string("[Desktop Entry]\nType=Application\nName=Quorvane\nNoDisplay=true\n") + c.exec +
                      "MimeType=x-scheme-handler/ozmira;\n")
            << c.path;
    }
}

// Against the real xdg-mime, in a home of the test's own with no system handlers and no known
// desktop: a build tree's copy becomes the handler only where there is none (or its own), and an
// installed copy writes nothing.
struct PrivateMimeHome {
    PrivateHome home;
    BareDesktop desktop{home.path()};
    fs::path applications = home.path() / "data" / "applications";

    std::string handler() const {
        auto out = platform::program_output({"xdg-mime", "query", "default", "x-scheme-handler/ozmira"});
        EXPECT_TRUE(out) << out.error();
        return out ? out->substr(0, out->find_last_not_of('\n') + 1) : "";
    }
    std::string own_entry() const {
        std::ifstream in(applications / "quorvane-ozmira.desktop");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST(UrlScheme, ABuildTreeCopyRegistersOnlyWhereNoOtherHandlerIsSet) {
    PrivateMimeHome mime;
    using R = platform::UrlSchemeRegistration;
    ASSERT_EQ(mime.handler(), "");
    EXPECT_EQ(platform::register_url_scheme("/srv/a/build/quorvane"), R::Registered);
    EXPECT_EQ(mime.handler(), "quorvane-ozmira.desktop");
    EXPECT_EQ(mime.own_entry(), platform::url_scheme_desktop_entry("/srv/a/build/quorvane"));

    // Its own earlier entry is no one else's choice: a copy from another tree takes it over.
    EXPECT_EQ(platform::register_url_scheme("/srv/b/build/quorvane"), R::Registered);
    EXPECT_EQ(mime.handler(), "quorvane-ozmira.desktop");
    EXPECT_EQ(mime.own_entry(), platform::url_scheme_desktop_entry("/srv/b/build/quorvane"));

    // The user chooses another handler: it stays, and the entry is left as it was.
    {
        std::ofstream other(mime.applications / "other-chat.desktop");
        other << "[Desktop Entry]\nType=Application\nName=Other\nExec=other-chat %u\n"
                 "MimeType=x-scheme-handler/ozmira;\n";
    }
    ASSERT_EQ(platform::wait_program(*platform::spawn_program(
                  {"xdg-mime", "default", "other-chat.desktop", "x-scheme-handler/ozmira"})),
              0);
    ASSERT_EQ(mime.handler(), "other-chat.desktop");
    EXPECT_EQ(platform::register_url_scheme("/srv/c/build/quorvane"), R::OtherHandler);
    EXPECT_EQ(mime.handler(), "other-chat.desktop");
    EXPECT_EQ(mime.own_entry(), platform::url_scheme_desktop_entry("/srv/b/build/quorvane"));

    // A path no desktop entry could carry is refused; it lies under the test's home, where no
    // installed package puts an entry beside it (as /usr/bin would have).
    EXPECT_FALSE(platform::register_url_scheme(mime.home.path() / "build" / "quor\nvane"));
}

TEST(UrlScheme, AnInstalledCopyReliesOnItsDesktopEntry) {
    PrivateMimeHome mime;
    const fs::path prefix = mime.home.path() / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "applications");
    std::ofstream(prefix / "share" / "applications" / "quorvane.desktop") << "[Desktop Entry]\n";
    EXPECT_TRUE(platform::installed_with_desktop_entry(prefix / "bin" / "quorvane"));
    EXPECT_EQ(platform::register_url_scheme(prefix / "bin" / "quorvane"), platform::UrlSchemeRegistration::Installed);
    EXPECT_FALSE(fs::exists(mime.applications / "quorvane-ozmira.desktop"));
    EXPECT_EQ(mime.handler(), "");
    EXPECT_FALSE(fs::exists(mime.home.path() / "config" / "mimeapps.list"));

    // Without xdg-mime a build tree's copy says why it could not register.
    EnvGuard path("PATH", "/nonexistent");
    const auto failed = platform::register_url_scheme(mime.home.path() / "build" / "quorvane");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "No such file or directory");
}

// An installed copy as a package puts it: the program under `prefix`/bin and its desktop entry
// in `entries` (a share/applications folder), which xdg-mime takes only when its program exists.
void install_copy(const fs::path& prefix, const fs::path& entries) {
    fs::create_directories(prefix / "bin");
    fs::create_directories(entries);
    std::ofstream(prefix / "bin" / "quorvane") << "#!/bin/sh\n";
    fs::permissions(prefix / "bin" / "quorvane", fs::perms::owner_all);
    std::ofstream(entries / "quorvane.desktop") << "[Desktop Entry]\nType=Application\nName=Quorvane\nExec="
                                                << (prefix / "bin" / "quorvane").string()
                                                << " %u\nMimeType=x-scheme-handler/ozmira;\n";
}

// An installed entry on the system (a package's, or one installed under the user's data home)
// takes the links from a build tree's copy at that copy's next start: its entry goes and the
// installed entry becomes the default it was. Later starts change nothing.
TEST(UrlScheme, ABuildTreeCopyGivesTheLinksToAnInstalledEntryOnceOneExists) {
    struct Place {
        const char* what;
        bool system_folders;  // XDG_DATA_DIRS names two folders under the home, "empty" and "system"
        const char* entries;  // the installed entry's folder, under the home
    } places[] = {
        {"a package's, in a later folder of XDG_DATA_DIRS", true, "system/applications"},
        {"one installed for the user alone", false, "data/applications"},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        PrivateMimeHome mime;
        std::optional<EnvGuard> data_dirs;
        if (place.system_folders) {
            std::string dirs;
            for (const char* dir : {"empty", "system"}) dirs += (dirs.empty() ? "" : ":") + (mime.home.path() / dir).string();
            data_dirs.emplace("XDG_DATA_DIRS", dirs.c_str());
        }
        using R = platform::UrlSchemeRegistration;
        ASSERT_EQ(platform::register_url_scheme("/srv/a/build/quorvane"), R::Registered);
        ASSERT_EQ(mime.handler(), "quorvane-ozmira.desktop");
        EXPECT_FALSE(platform::installed_entry_found());

        install_copy(mime.home.path() / "prefix", mime.home.path() / place.entries);
        EXPECT_TRUE(platform::installed_entry_found());
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(platform::register_url_scheme("/srv/a/build/quorvane"), R::Installed) << "start " << start;
            EXPECT_FALSE(fs::exists(mime.applications / "quorvane-ozmira.desktop")) << "start " << start;
            EXPECT_EQ(mime.handler(), "quorvane.desktop") << "start " << start;
        }
    }
}

// The installed copy's first start takes the links back from a build tree's copy whose tree is
// gone (a link would reach nothing), but never from a handler the user chose.
TEST(UrlScheme, AnInstalledCopyTakesTheLinksBackFromABuildTreeCopy) {
    PrivateMimeHome mime;
    const fs::path prefix = mime.home.path() / "usr";
    EnvGuard data_dirs("XDG_DATA_DIRS", (prefix / "share").c_str());
    install_copy(prefix, prefix / "share" / "applications");
    const fs::path tree = mime.home.path() / "checkout" / "build";
    fs::create_directories(tree);
    std::ofstream(tree / "quorvane") << "#!/bin/sh\n";
    fs::permissions(tree / "quorvane", fs::perms::owner_all);
    using R = platform::UrlSchemeRegistration;
    // Registered before the package came.
    {
        EnvGuard no_package("XDG_DATA_DIRS", (mime.home.path() / "empty").c_str());
        ASSERT_EQ(platform::register_url_scheme(tree / "quorvane"), R::Registered);
        ASSERT_EQ(mime.handler(), "quorvane-ozmira.desktop");
    }
    fs::remove_all(mime.home.path() / "checkout");
    EXPECT_EQ(platform::register_url_scheme(prefix / "bin" / "quorvane"), R::Installed);
    EXPECT_FALSE(fs::exists(mime.applications / "quorvane-ozmira.desktop"));
    EXPECT_EQ(mime.handler(), "quorvane.desktop");

    // A build copy's entry left behind while the user's own handler is the default: the entry
    // goes, the handler stays.
    {
        std::ofstream(mime.applications / "quorvane-ozmira.desktop") << platform::url_scheme_desktop_entry(tree / "quorvane");
        std::ofstream other(mime.applications / "other-chat.desktop");
        other << "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                 "MimeType=x-scheme-handler/ozmira;\n";
    }
    ASSERT_EQ(platform::wait_program(*platform::spawn_program(
                  {"xdg-mime", "default", "other-chat.desktop", "x-scheme-handler/ozmira"})),
              0);
    ASSERT_EQ(mime.handler(), "other-chat.desktop");
    EXPECT_EQ(platform::register_url_scheme(prefix / "bin" / "quorvane"), R::Installed);
    EXPECT_FALSE(fs::exists(mime.applications / "quorvane-ozmira.desktop"));
    EXPECT_EQ(mime.handler(), "other-chat.desktop");
}
