#pragma once
// When the account's published key was not this installation's, as far as it knows: kept beside
// its identity key as "tessaloy_{user id}.publication.json" (plain JSON; it holds the public key
// and times, nothing secret). A direct body this installation's session refuses that was sent in
// such a time was sealed for another key, and its row says so rather than "Unable to decrypt".
// Times are ms since the epoch by this computer's clock, held against the backend's message times.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/stores/store_file.hpp"

namespace quorvane::crypto {

//! A time the account's published key was another computer's: from when this computer first saw
//! that key, until this computer's key went out again (none while it has not).
struct ElsewhereSpan {
    std::int64_t from = 0;
    std::optional<std::int64_t> until;
    bool operator==(const ElsewhereSpan&) const = default;
};

struct KeyPublication {
    std::string public_key;  // the key the record is about
    //! When the key was made, with this record. A key made before records were kept has none and
    //! never takes a first publication: what it could open before is not known.
    std::optional<std::int64_t> made_at;
    //! When the call of the key's first publication that the backend took went out; a later
    //! publication of the same key never moves it.
    std::optional<std::int64_t> first_published_at;
    std::vector<ElsewhereSpan> elsewhere;
    bool operator==(const KeyPublication&) const = default;
};

//! A body sent at `sent_at` cannot have been sealed for this key: the key was made here and not
//! published before then (or not yet), or the account's key was another computer's then.
bool sent_for_another_key(const KeyPublication& record, std::int64_t sent_at);

//! What the state tells the record: this computer's key went out (a publication the backend took,
//! `at` when its call left), or the account's key is another computer's since `at`.
struct KeyNote {
    enum class Kind : std::uint8_t { Published, Elsewhere };
    Kind kind = Kind::Published;
    std::int64_t at = 0;
    bool operator==(const KeyNote&) const = default;
};
//! The note applied; false when it changes nothing. A publication closes a span still open and
//! is the first one only for a key made with its record; a span opens unless one is open.
bool apply_key_note(KeyPublication& record, const KeyNote& note);

std::filesystem::path key_publication_path(const std::filesystem::path& data_dir, std::string_view user_id);
std::string key_publication_json(const KeyPublication& record);
std::optional<KeyPublication> parse_key_publication_json(std::string_view text);

//! The record of `public_key`. None on disk, or one about another key (the key file was made
//! again), is a record of that key that knows nothing; a file that cannot be read is kept aside
//! (the line for the user goes to `notices`) and reads the same.
KeyPublication load_key_publication(const std::filesystem::path& data_dir, std::string_view user_id,
                                    std::string_view public_key, StoreNotices* notices = nullptr);
std::expected<void, std::string> save_key_publication(const std::filesystem::path& data_dir,
                                                      std::string_view user_id, const KeyPublication& record);
//! Loads the record of `public_key`, applies the note and writes it back when it changed.
std::expected<void, std::string> note_key_publication(const std::filesystem::path& data_dir,
                                                      std::string_view user_id, std::string_view public_key,
                                                      const KeyNote& note, StoreNotices* notices = nullptr);

}  // namespace quorvane::crypto
