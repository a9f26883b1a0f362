/*
 * Turns the recorded causes of update and tray events into English texts. An update line is worded
 * by its cause, and two of the causes append the words of a more detailed failure record, so those
 * phrases also have to read well after a prefix. Nothing is stored here and the state is only
 * read: a text depends on the argument and, for some update failures, on the program's own
 * version.
 */
#include "state/window_lines.hpp"

#include "state/app_state.hpp"
#include "util/program_version.hpp"

namespace quorvane::status {

// Which fields count depends on the kind; a text that does not use `version` or `detail` ignores
// them. With own version 1.4.0 and `version` 1.5.0, NoPackage names
// deltas/Quorvane-1.4.0-1.5.0.delta: the own version stands first, the offered one second.
std::string update_failure_words(const api::UpdateFailure& failure) {
    using K = api::UpdateFailure::Kind;
    const std::string& v = failure.version;
    const std::string own(util::program_version);
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a new kind that has no words yet.
    switch (failure.kind) {
        case K::NoServer: return "Couldn't check for updates: no update server is configured";
        case K::VersionNotRead: return "Couldn't check for updates: " + failure.detail;
        case K::NoVersion: return "Couldn't check for updates: the server gave no version";
        case K::NoExecutable: return "couldn't locate the running executable";
        case K::CannotReplace:
            return "Update v" + v +
                   " is available. This copy of Quorvane can't replace itself; update it the way it was installed.";
        case K::NoPackage:
            return "Update v" + v + " is advertised, but no package for your build (v" + own +
                   ") is on the server. Need deltas/Quorvane-" + own + "-" + v + ".delta or Quorvane.exe (404).";
        case K::DownloadFailed:
            return "No usable delta for " + own + "\u2192" + v + ", and full download failed: " + failure.detail;
        case K::NoSignature:
            return "Refusing update v" + v + ": no valid signature file on the server and this build requires signed releases";
        case K::BadSignature: return "Refusing update v" + v + ": " + failure.detail;
        case K::NotSaved: return "couldn't save downloaded update: " + failure.detail;
        case K::SignatureNotSaved: return "couldn't save update signature: " + failure.detail;
    }
    // Reached only by a value that no case names; without this return the function would run off
    // its end, which is undefined.
    return {};
}

std::string install_failure_words(const api::InstallFailure& failure) {
    using K = api::InstallFailure::Kind;
    switch (failure.kind) {
        case K::NotUpdatable: return "this copy cannot be updated";
        case K::Moved: return "the update is not where it was saved";
        case K::Unreadable: return "the downloaded file cannot be read";
        case K::SignatureMissing: return "its signature file is missing";
        // The detail is the whole text here, without words around it.
        case K::BadSignature: return failure.detail;
    }
    return {};
}

// Each cause reads only its own field: Downloaded the version, CheckFailed the failure,
// NotInstalled the install failure. The others are fixed texts, so whatever those fields hold does
// not show.
std::string update_text(const UpdateLine& line) {
    using C = UpdateLine::Cause;
    switch (line.cause) {
        case C::Checking: return "Checking...";
        case C::UpToDate: return "You're up to date.";
        case C::Downloaded: return "Update to v" + line.version + " downloaded \u2014 installs next time Quorvane restarts.";
        case C::Ready: return "Update ready. Press Restart & install.";
        case C::CheckFailed: return "Update check failed: " + update_failure_words(line.failure);
        case C::Verifying: return "Checking the update before the restart...";
        case C::NotInstalled: return "Update not installed: " + install_failure_words(line.not_installed);
    }
    return {};
}

std::optional<std::string> update_text(const AppState& state) {
    const auto& line = state.window.update_line;
    // No line gives no value rather than an empty text, so a caller can tell the two apart.
    if (!line) return std::nullopt;
    return update_text(*line);
}

std::string tray_failure_words(const tray_event::Failed& failure) {
    using K = tray_event::Failed::Kind;
    switch (failure.kind) {
        case K::NoSystemTray: return "tray icon registration failed: the desktop has no system tray";
        case K::Crashed: return "tray thread panicked: " + failure.detail;
    }
    return {};
}

}  // namespace quorvane::status
