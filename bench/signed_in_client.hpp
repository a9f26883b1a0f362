#pragma once
// What the benchmarks that start the release client as a process of its own share: the loopback
// backend of the benchmark's process, a client that starts signed in against it, offscreen with
// the software renderer, the requests that tell how far it came, and their options.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/stores/local_settings.hpp"
#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "util/private_home.hpp"

extern char** environ;

namespace quorvane::bench {

//! Whether the client has asked the backend for `target`.
inline bool asked(const fixtures::LoopbackBackend& backend, std::string_view target) {
    const auto requests = backend.requests();
    return std::ranges::any_of(requests, [&](const fixtures::RecordedRequest& r) { return r.target == target; });
}

//! The backend the client starts against: every route group, its writes announced to the
//! client's sockets as the real backend announces them (unless told not to), and Ada signed in
//! under `token`.
class SignedInBackend : public fixtures::LoopbackBackend {
public:
    enum class Writes { Announced, Unannounced };
    explicit SignedInBackend(std::string_view token, Writes writes = Writes::Announced)
        : LoopbackBackend(announcing(writes == Writes::Announced)) {
        fixtures::add_every_route(*this);
        fixtures::add_signed_in_user(*this, "u-ada", "ada", std::string(token));
    }
    //! Whether the client has come to its home view: it asked for its friend suggestions and its
    //! servers.
    bool home_view_asked() const { return asked(*this, "/friends/suggestions") && asked(*this, "/servers"); }

private:
    static Options announcing(bool announce) {
        Options options;
        options.announce_writes = announce;
        return options;
    }
};

//! The value of --NAME=VALUE among the arguments; none without one.
inline std::optional<std::string> option(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--") && arg.substr(2).starts_with(name) && arg.substr(2 + name.size()).starts_with("="))
            return std::string(arg.substr(3 + name.size()));
    }
    return std::nullopt;
}

//! The client's environment: `home`'s data folder holds the saved session of `token`, so it
//! starts signed in against the backend on `port`; the rest of this process's environment goes
//! on, but for the relay it must not reach. None when the session cannot be saved.
inline std::optional<std::vector<std::string>> signed_in_client_env(const PrivateHome& home, std::uint16_t port,
                                                                    std::string_view token) {
    const auto runtime_dir = home.path() / "run";
    std::filesystem::create_directories(runtime_dir);
    std::filesystem::permissions(runtime_dir, std::filesystem::perms::owner_all);
    if (!crypto::save_session_file(home.data_dir(), token)) return std::nullopt;
    std::vector<std::string> texts{"API_URL=http://127.0.0.1:" + std::to_string(port),
                                   "XDG_RUNTIME_DIR=" + runtime_dir.string(), "QUORVANE_ENV_DIR=" + home.path().string(),
                                   "QT_QPA_PLATFORM=offscreen", "QUORVANE_RENDERER=software"};
    constexpr std::string_view replaced[] = {"API_URL",         "XDG_RUNTIME_DIR",   "QUORVANE_ENV_DIR",
                                             "QT_QPA_PLATFORM", "QUORVANE_RENDERER", "TESSALOY_RELAY"};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        if (std::ranges::find(replaced, entry.substr(0, entry.find('='))) == std::end(replaced))
            texts.emplace_back(entry);
    }
    return texts;
}

//! `texts` as posix_spawn takes an environment: pointers into them, ended by a null.
inline std::vector<char*> env_block(std::vector<std::string>& texts) {
    std::vector<char*> env;
    for (auto& e : texts) env.push_back(e.data());
    env.push_back(nullptr);
    return env;
}

}  // namespace quorvane::bench
