/*
 * Scans the program's arguments for the few that are answered with text and an exit status instead
 * of a start. The answer goes to the streams the caller passes in, and an empty result tells the
 * caller to carry on.
 */
#include "app/command_line.hpp"

#include <string>
#include <string_view>

#include "app/startup.hpp"
#include "tasks/update_check.hpp"
#include "util/shell_text.hpp"

namespace quorvane::app {

namespace {

std::string help_text() {
    return "Usage: quorvane [ozmira://join/CODE]\n"
           "Quorvane, a desktop chat client.\n"
           "\n"
           "  ozmira://join/CODE  open a join link; a Quorvane already running takes it\n"
           "  -h, --help          show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "A start while Quorvane runs brings its window forward. The backend's address is API_URL,\n"
           "from the environment, else from \".env.local\" and \".env\" beside the program, in the\n"
           "folder QUORVANE_ENV_DIR names, or in the data folder ($XDG_CONFIG_HOME/Quorvane, else\n"
           "~/.config/Quorvane), else from " +
           std::string(site_env_file) + ", the site's for every user, in that\norder; without any, " +
           std::string(builtin_api_url) + ".\n";
}

}  // namespace

// The first help or version option ends the scan, even after an unknown one: "-x --version" prints
// the version and gives 0. "-x -y" names -x and gives 2, and "-- --help" gives none. Arguments
// without a leading dash, such as a join link, are passed over.
std::optional<int> answer_command_line(std::span<const char* const> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string_view> unknown;
    for (const char* a : args) {
        if (a == nullptr) continue;
        const std::string_view arg(a);
        if (arg == "--") break;  // what follows is not an option
        if (arg == "--help" || arg == "-h") {
            out << help_text();
            return 0;
        }
        if (arg == "--version") {
            out << "Quorvane " << update_check::program_version << '\n';
            return 0;
        }
        if (arg.starts_with('-') && !unknown) unknown = arg;
    }
    // Asked for help beside a wrong option, the help wins: it is what the user wants to read.
    if (unknown) {
        // The argument is echoed to a terminal, so its control characters are escaped first.
        err << "quorvane: unknown option " << util::escape_hidden_controls(*unknown) << '\n' << help_text();
        return 2;
    }
    return std::nullopt;
}

}  // namespace quorvane::app
