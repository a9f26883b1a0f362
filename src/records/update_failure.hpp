#pragma once
// Why the self-update did not come or cannot be installed, as the checker finds it: kinds, the
// version it is about and a lower layer's own words (a download's, a file write's, the signature
// check's), never a sentence. The state says it.
#include <cstdint>
#include <string>

namespace quorvane::api {

//! An update check or download that ended without a saved update.
struct UpdateFailure {
    enum class Kind : std::uint8_t {
        NoServer,           // no update server is configured
        VersionNotRead,     // `detail` why the version could not be fetched
        NoVersion,          // the server gave an empty version
        NoExecutable,       // the running executable could not be located
        CannotReplace,      // `version` is available, but this copy may not replace itself
        NoPackage,          // `version` is advertised, and neither its delta nor the program is there
        DownloadFailed,     // no usable delta to `version`, and the full download failed: `detail`
        NoSignature,        // `version` came without a valid signature file
        BadSignature,       // `version`'s signature does not hold: `detail`
        NotSaved,           // the downloaded program could not be written: `detail`
        SignatureNotSaved,  // its signature could not be written: `detail`
    };
    Kind kind = Kind::NoServer;
    std::string version{};
    std::string detail{};
    bool operator==(const UpdateFailure&) const = default;
};

//! Why the saved update is not installed at the restart; its files are removed.
struct InstallFailure {
    enum class Kind : std::uint8_t {
        NotUpdatable,      // this copy cannot be updated
        Moved,             // the file is not where it was saved
        Unreadable,        // the downloaded file cannot be read
        SignatureMissing,  // its signature file is missing
        BadSignature,      // `detail` why the signature does not hold
    };
    Kind kind = Kind::NotUpdatable;
    std::string detail{};
    bool operator==(const InstallFailure&) const = default;
};

}  // namespace quorvane::api
