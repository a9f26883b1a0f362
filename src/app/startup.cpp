/*
 * Turns the process's arguments, environment and disk state into the values a start needs, with no
 * state kept in between: what lasts is the process environment and the files on disk. env_files()
 * lists paths by priority and load_env_files() fills in only variables still unset, so code that
 * reads those variables has to run afterwards. check_api_url() and builtin_address_hint() must get
 * the same raw address to agree on whether the built-in one is in use. migrate_data_folder()
 * relies on copy_dir_recursive() wherever a plain rename will not do.
 */
#include "app/startup.hpp"

#include <cstdlib>
#include <fstream>

#include <boost/url/parse.hpp>

#include "net/http/url_policy.hpp"
#include "platform/data_dir.hpp"
#include "platform/launch_feedback.hpp"
#include "platform/single_instance.hpp"
#include "util/log.hpp"
#include "util/text.hpp"

namespace quorvane::app {

namespace fs = std::filesystem;

namespace {

// Only the existence of this file in the data folder counts; it is written empty and never read.
constexpr std::string_view migration_marker = "legacy_migrated";

// One "NAME=value" line of an environment file; "export " and matching quotes are allowed.
std::optional<std::pair<std::string, std::string>> env_line(std::string_view line) {
    line = text::trim(line);
    if (line.empty() || line.starts_with('#')) return std::nullopt;
    if (line.starts_with("export ")) line = text::trim(line.substr(7));
    // The first "=" splits the line, so A=b=c gives the name A and the value b=c.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = text::trim(line.substr(0, eq));
    std::string_view value = text::trim(line.substr(eq + 1));
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
    // One outer pair is removed and nothing is unescaped: '"a" b' in single quotes becomes "a" b.
    // The size test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::pair{std::string(name), std::string(value)};
}

}  // namespace

// The scheme is compared case-sensitively, and null entries are passed over.
std::optional<std::string> deep_link_arg(std::span<const char* const> args) {
    for (const char* a : args) {
        if (a != nullptr && std::string_view(a).starts_with("ozmira://")) return std::string(a);
    }
    return std::nullopt;
}

std::expected<std::string, std::string> check_api_url(std::string_view raw, std::string_view fallback) {
    // Only an empty `raw` takes the fallback. One made of blanks is trimmed to nothing, fails to
    // parse and is refused as invalid.
    const std::string url(text::trim(raw.empty() ? fallback : raw));
    const auto parsed = boost::urls::parse_absolute_uri(url);
    // Boost.URL 1.81 takes "http://127.0.0.1.evil.example:1/" as host 127.0.0.1 followed by a
    // path without its "/": a path after an authority must start with "/".
    if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty() ||
        (!parsed->encoded_path().empty() && !parsed->encoded_path().starts_with('/'))) {
        return std::unexpected(std::string("invalid URL"));
    }
    if (!client::https_or_loopback(url)) {
        return std::unexpected("URL must start with https:// (local dev defaults to " + std::string(fallback) + ")");
    }
    return url;
}

// Tests `raw` just as check_api_url() does, untrimmed, so the hint appears only when the fallback
// was taken.
std::optional<std::string> builtin_address_hint(std::string_view raw, const std::filesystem::path& data_dir) {
    if (!raw.empty()) return std::nullopt;
    return "No API_URL is set, so the built-in address is tried: set API_URL in " + (data_dir / ".env").string();
}

int hand_to_running_instance(const fs::path& instance_dir, const std::optional<std::string>& link) {
    // The launcher's busy cursor ends here: the running window shows itself.
    platform::end_launch_feedback();
    if (!link) {
        if (auto shown = platform::ask_to_show(instance_dir); !shown)
            log::line("warning: the running Quorvane did not bring its window forward: " + shown.error());
        return 0;
    }
    if (auto handed = platform::hand_over_link(instance_dir, *link); !handed) {
        log::line("error: the link could not be handed to the running Quorvane: " + handed.error());
        return 1;
    }
    return 0;
}

std::vector<fs::path> env_files(const fs::path& exe, std::string_view env_dir, const fs::path& data_dir,
                                const fs::path& site_file) {
    std::vector<fs::path> dirs;
    // An empty folder must be left out: joined with ".env" it would give a relative path, read
    // from the working directory.
    if (!exe.empty()) dirs.push_back(exe.parent_path());
    if (!env_dir.empty()) dirs.emplace_back(env_dir);
    dirs.push_back(data_dir);  // an installed copy's: nothing is written beside /usr/bin
    std::vector<fs::path> files;
    for (const auto& dir : dirs) {
        // Comes before ".env" because the first file to set a variable wins.
        files.push_back(dir / ".env.local");
        files.push_back(dir / ".env");
    }
    // Last: whatever a user sets in their own file wins over the site's choice.
    files.push_back(site_file);
    return files;
}

void load_env_files(const std::vector<fs::path>& files) {
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            // An empty value still defines the variable, so NAME= in an earlier file keeps a later
            // file from setting it. setenv() must not run while other threads read the
            // environment, so this belongs before they start.
            if (auto kv = env_line(line)) ::setenv(kv->first.c_str(), kv->second.c_str(), /*overwrite=*/0);
        }
    }
}

void copy_dir_recursive(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    platform::create_private_folders(to);
    fs::directory_iterator it(from, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // symlink_status() does not follow links, so a link to a folder is seen as a link and
        // skipped; the recursion can neither leave the tree nor run in a circle.
        const auto status = it->symlink_status(ec);
        if (ec) {
            ec.clear();
            continue;
        }
        const auto target = to / it->path().filename();
        if (fs::is_symlink(status)) continue;
        if (fs::is_directory(status)) {
            copy_dir_recursive(it->path(), target);
        } else if (fs::is_regular_file(status) && !fs::exists(fs::symlink_status(target, ec))) {
            fs::copy_file(it->path(), target, ec);
            ec.clear();
        }
    }
}

// The legacy folder is looked up beside `data_dir`, which must not end in a slash, or
// parent_path() would give the data folder itself.
void migrate_data_folder(const fs::path& data_dir) {
    std::error_code ec;
    const auto legacy = data_dir.parent_path() / "Vendrel";
    if (!fs::is_directory(legacy, ec) || fs::exists(data_dir / migration_marker, ec)) return;
    if (!fs::exists(data_dir, ec)) {
        fs::rename(legacy, data_dir, ec);
        // When the rename is refused the tree is copied instead and the legacy folder stays where
        // it was; the marker then keeps later starts from copying it again.
        if (ec) copy_dir_recursive(legacy, data_dir);
        // The legacy folder may have been open to other users; the data folder never is.
        fs::permissions(data_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    } else {
        copy_dir_recursive(legacy, data_dir);
    }
    // Written last: a start that ends midway leaves no marker, so the next one merges again and
    // skips the names already present.
    std::ofstream(data_dir / migration_marker) << "";
}

namespace {

// Matches exactly: "GPU" or "gpu " gives nothing, and the next source is asked.
std::optional<Renderer> named_renderer(std::string_view name) {
    if (name == "software") return Renderer::Software;
    if (name == "gpu") return Renderer::Gpu;
    return std::nullopt;
}

}  // namespace

Renderer choose_renderer(std::string_view env_choice, std::string_view setting, bool qt_backend_named,
                         bool (*only_software_opengl)(std::string_view display), std::string_view display) {
    if (auto r = named_renderer(env_choice)) return *r;
    if (auto r = named_renderer(setting)) return *r;
    if (qt_backend_named) return Renderer::QtChoice;
    // The probe is called only when nothing before it decided, so it costs nothing otherwise; it
    // must not be null here.
    return only_software_opengl(display) ? Renderer::Software : Renderer::Gpu;
}

}  // namespace quorvane::app
