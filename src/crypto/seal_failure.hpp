#pragma once
// Why a direct message could not be sealed for its peer, held apart from the history layer so
// that the messages which carry it need not parse that layer.
#include <cstdint>
#include <string>

namespace quorvane::crypto {

//! The two kinds the window tells in words of its own, and the words of the step that failed
//! (for the log, or after a line that frames them).
struct SealFailure {
    enum class Kind : std::uint8_t {
        PeerHasNoKey,  // the friend published no usable key, or this side's key could not be had
        KeyChanged,    // the friend is verified with another key than the published one
        Other,
    };
    Kind kind = Kind::Other;
    std::string why;
    bool operator==(const SealFailure&) const = default;
};

}  // namespace quorvane::crypto
