#pragma once
// Over-long texts of a JSON reply cut while the reply streams in, before anything holds them
// whole: a friend's name of megabytes costs the client the length of the cut, not its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::api {

//! The longest string, in bytes of its JSON text, that the client keeps of a backend's reply.
//! The longest text the client reads is an encrypted message (4,000 characters with their
//! padding, under 60 KB as ciphertext); the names and about texts it keeps are far shorter.
inline constexpr std::size_t reply_string_limit = std::size_t{256} << 10;

//! Cuts every string of a JSON text (keys included) after its first `limit` bytes as the text
//! comes in piece by piece: the rest of a longer string is left out up to its closing quote.
//! A cut falls between characters and between escapes, never inside one, and keeps the two
//! escapes of a surrogate pair together, so a string is at most 6 bytes over the limit and the
//! text stays as readable as it came. Everything outside strings passes unchanged, and so does
//! text that is no JSON, but for its quoted parts.
class JsonTextCut {
public:
    explicit JsonTextCut(std::size_t limit = reply_string_limit) : limit_(limit) {}

    //! Appends to `kept` what is kept of `piece`, the text's next bytes.
    void feed(std::string_view piece, std::string& kept);

private:
    enum class At : std::uint8_t { Outside, Inside, Escape, Unicode };

    //! Passes the plain bytes of a string from `i` on that the limit lets it keep, counting them,
    //! and gives where it stopped: at a quote, an escape or the byte the cut begins at.
    std::size_t pass_run(std::string_view piece, std::size_t i);
    //! Keeps or drops the escape `escape_` holds, now whole.
    void end_escape(std::string& kept);

    std::size_t limit_;
    At at_ = At::Outside;
    //! Bytes of the current string's text kept so far.
    std::size_t length_ = 0;
    //! The rest of the current string is left out.
    bool cutting_ = false;
    //! The last escape kept was the first half of a surrogate pair.
    bool high_surrogate_ = false;
    //! The escape being read ("\" and up to five more bytes); held until it is whole, since
    //! whether it may go depends on all of it.
    std::string escape_;
};

}  // namespace quorvane::api
