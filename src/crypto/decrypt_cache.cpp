/*
 * Keeps plaintexts in memory under a 64-bit key taken from their ciphertext's SHA-256, and carries
 * them to and from one JSON file per pair of users. Nearly all rows live in the hash table; the
 * ordered map of "id:hash" rows holds just the answers that differ from it, and both look-up and
 * insert keep that split. Loading parses the hash rows before the id rows, because an id row is
 * judged against them, and saving applies the same test again. Files set aside when they could not
 * be read are merged back later through the same parser and writer.
 */
#include "crypto/decrypt_cache.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "crypto/primitives.hpp"
#include "crypto/sha256_pair.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

// Four bits to a digit, so 16 digits spell the whole 64-bit key.
constexpr std::size_t key_digits = 16;

// The path is empty when either id may not be part of a file name; load, save and delete test for
// that and then touch no file.
std::filesystem::path cache_path(const std::filesystem::path& data_dir, std::string_view mine, std::string_view peer) {
    if (!id_fits_path(mine) || !id_fits_path(peer)) return {};
    return data_dir / ("decrypt_cache_" + std::string(mine) + "_" + std::string(peer) + ".json");
}

//! The hash part of an "id:hash" row (ids may hold colons; the hash never does).
std::string_view hash_of_row(std::string_view row) {
    // The search runs from the right: "a:b:00000000000000ff" gives "00000000000000ff", where a
    // search from the left would give "b:00000000000000ff". A row with no colon is taken whole.
    const auto colon = row.rfind(':');
    return colon == std::string_view::npos ? row : row.substr(colon + 1);
}

//! An id row whose plaintext the ciphertext's row gives anyway adds nothing that get finds.
bool redundant(const DecryptCache& cache, std::string_view row, const std::string& plaintext) {
    // A row whose last part is not 16 lowercase hex digits has no hash row to compare with, so it
    // counts as not redundant and is kept.
    const auto key = ciphertext_key_from_hex(hash_of_row(row));
    if (!key) return false;
    const std::string* found = cache.find(*key);
    return found && *found == plaintext;
}

//! Writes the key's 16 digits at `out`.
void write_key_digits(CiphertextKey key, char* out) {
    static constexpr char digits[] = "0123456789abcdef";
    const auto value = static_cast<std::uint64_t>(key);
    // The highest four bits come first: i = 0 shifts by 60 and i = 15 by 0. Leading zeros are
    // written too, so the text has a fixed width and sorts as the number does.
    for (std::size_t i = 0; i < key_digits; ++i) out[i] = digits[(value >> (4 * (key_digits - 1 - i))) & 0xF];
}

//! "id:hash", on the stack where it fits (message ids are short).
class IdRow {
public:
    // The id, a colon and 16 digits make size = id length + 17, so ids of up to 79 characters fit
    // the 96-byte buffer; a longer one goes to the heap string. The view covers exactly the
    // characters written, with no terminating zero.
    IdRow(std::string_view id, CiphertextKey key) {
        const std::size_t size = id.size() + 1 + key_digits;
        char* out = local_.data();
        if (size > local_.size()) {
            heap_.resize(size);
            out = heap_.data();
        }
        char* end = std::copy(id.begin(), id.end(), out);
        *end++ = ':';
        write_key_digits(key, end);
        view_ = std::string_view(out, size);
    }
    // view_ points into this object's own buffer, so a copy would hold a view of the object it was
    // copied from. For the same reason a view taken from a temporary must be used within the same
    // expression, as the look-ups below do.
    IdRow(const IdRow&) = delete;
    IdRow& operator=(const IdRow&) = delete;
    std::string_view view() const { return view_; }

private:
    std::array<char, 96> local_;
    std::string heap_;
    std::string_view view_;
};

// Hands each text row of one member object to `take`. It gives false when the member is missing,
// is no object or holds a value that is not a string; rows before the bad one have been taken by
// then, so the caller must drop what it gathered.
bool read_text_rows(const Json& doc, std::string_view name, auto&& take) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_object()) return false;
    for (const auto& [row, plaintext] : it->items()) {
        if (!plaintext.is_string()) return false;
        take(row, plaintext.template get<std::string>());
    }
    return true;
}

}  // namespace

// Packs eight random bytes into one number. Each table draws its own, so the same keys fall into
// different buckets from table to table and their iteration order means nothing; code that needs
// an order has to sort.
std::uint64_t CiphertextKeyHash::random_table_secret() {
    const auto bytes = random_array<8>();
    std::uint64_t value = 0;
    for (std::uint8_t b : bytes) value = value << 8 | b;
    return value;
}

namespace {

// Digest bytes 01 23 45 67 89 ab cd ef become 0x0123456789abcdef. The other 24 bytes are dropped,
// so two ciphertexts can share a key, which is the case `insert` handles with an id row.
CiphertextKey key_of(const Sha256Digest& digest) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = value << 8 | digest[i];
    return CiphertextKey{value};
}

}  // namespace

CiphertextKey ciphertext_key(std::string_view ciphertext) { return key_of(sha256(as_bytes(ciphertext))); }

void ciphertext_keys(std::span<const std::string_view> ciphertexts, std::span<CiphertextKey> keys) {
    std::size_t i = 0;
    // Five ciphertexts are hashed as (0,1) and (2,3), and number 4 alone after the loop. Writing i
    // + 1 < size rather than i < size - 1 keeps an empty input from wrapping round to a huge
    // unsigned bound.
    for (; i + 1 < ciphertexts.size(); i += 2) {
        const auto digests = sha256_pair(as_bytes(ciphertexts[i]), as_bytes(ciphertexts[i + 1]));
        keys[i] = key_of(digests[0]);
        keys[i + 1] = key_of(digests[1]);
    }
    if (i < ciphertexts.size()) keys[i] = ciphertext_key(ciphertexts[i]);
}

std::string ciphertext_key_hex(CiphertextKey key) {
    std::string out(key_digits, '0');
    write_key_digits(key, out.data());
    return out;
}

std::optional<CiphertextKey> ciphertext_key_from_hex(std::string_view digits) {
    // The exact length also means the shifts below fill 64 bits and no more, so no digit is lost
    // off the top.
    if (digits.size() != key_digits) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        // Lowercase only: a look-up never built any other spelling, so no other finds a row.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return CiphertextKey{value};
}

std::string ciphertext_hash(std::string_view ciphertext) { return ciphertext_key_hex(ciphertext_key(ciphertext)); }

std::string decrypt_cache_key(std::string_view id, std::string_view ciphertext) {
    return std::string(id) + ":" + ciphertext_hash(ciphertext);
}

std::optional<std::string> DecryptCache::get_by_ciphertext(std::string_view ciphertext) const {
    const std::string* found = find(ciphertext_key(ciphertext));
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::optional<std::string> DecryptCache::get(std::string_view id, std::string_view ciphertext) const {
    const std::string* found = find(id, ciphertext_key(ciphertext));
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

bool DecryptCache::insert(std::string_view id, std::string_view ciphertext, std::string plaintext) {
    bool changed = false;
    insert(id, ciphertext_key(ciphertext), std::move(plaintext), changed);
    return changed;
}

const std::string* DecryptCache::find(CiphertextKey key) const {
    auto it = by_ciphertext.find(key);
    return it == by_ciphertext.end() ? nullptr : &it->second;
}

// The id's own row must be asked first: it exists because the hash row gives another plaintext for
// this message. The check for an empty map saves building the row text in the usual case.
const std::string* DecryptCache::find(std::string_view id, CiphertextKey key) const {
    if (!entries.empty()) {
        if (auto it = entries.find(IdRow(id, key).view()); it != entries.end()) return &it->second;
    }
    return find(key);
}

// Suppose key K holds "a". Storing "b" for message m1 adds the row "m1:K" with "b"; storing "a"
// for m1 later removes that row again, as the hash row then answers rightly. `changed` is set but
// never cleared here, so one flag can gather the result of many calls.
const std::string& DecryptCache::insert(std::string_view id, CiphertextKey key, std::string plaintext, bool& changed) {
    // The ciphertext's row is written once: a second plaintext under a key already taken (only
    // a hash collision gives one) becomes the id's own row, so no message's answer moves.
    auto [row, added] = by_ciphertext.try_emplace(key, std::move(plaintext));
    // try_emplace leaves its argument unmoved when the key is already there, so `plaintext` still
    // holds its text for this comparison; plain emplace would not promise that. The same holds for
    // the id row below.
    if (!added && row->second != plaintext) {
        auto [own, fresh] = entries.try_emplace(std::string(IdRow(id, key).view()), std::move(plaintext));
        if (!fresh && own->second != plaintext) {
            own->second = std::move(plaintext);
            fresh = true;
        }
        changed = changed || fresh;
        return own->second;
    }
    changed = changed || added;
    // The id's own row, where one says otherwise, gives way to the ciphertext's.
    if (!entries.empty()) {
        if (auto own = entries.find(IdRow(id, key).view()); own != entries.end()) {
            entries.erase(own);
            changed = true;
        }
    }
    return row->second;
}

void DecryptCache::make_room(std::size_t more) {
    // The standard `reserve` also shrinks a table larger than asked, which would rehash a large
    // cache on every page: it is called only when the rows would not fit.
    const std::size_t wanted = by_ciphertext.size() + more;
    // With 1000 buckets and a load factor of 1, 900 rows and 50 more fit and nothing happens; 900
    // and 200 more make 1100 and the table is rehashed once, up front.
    if (static_cast<float>(wanted) > static_cast<float>(by_ciphertext.bucket_count()) * by_ciphertext.max_load_factor())
        by_ciphertext.reserve(wanted);
}

bool DecryptCache::operator==(const DecryptCache& other) const {
    if (entries != other.entries || unkeyed != other.unkeyed || by_ciphertext.size() != other.by_ciphertext.size())
        return false;
    // Keys are unique and the sizes are equal by now, so finding each row of this table in the
    // other one proves that neither holds an extra row.
    return std::all_of(by_ciphertext.begin(), by_ciphertext.end(), [&](const auto& row) {
        const std::string* found = other.find(row.first);
        return found && *found == row.second;
    });
}

std::string decrypt_cache_json(const DecryptCache& cache) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (const auto& [row, plaintext] : cache.entries)
        if (!redundant(cache, row, plaintext)) entries[row] = plaintext;
    // Hash rows and unkeyed rows together in the order of their keys' text, as files always had
    // (a key's digits sort as its number).
    std::vector<const std::pair<const CiphertextKey, std::string>*> sorted;
    sorted.reserve(cache.by_ciphertext.size());
    for (const auto& row : cache.by_ciphertext) sorted.push_back(&row);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    nlohmann::ordered_json by_ciphertext = nlohmann::ordered_json::object();
    // The ordered object is a vector underneath, and its usual insertion scans all earlier keys
    // for a duplicate. Appending straight to the vector avoids that scan for every row, and relies
    // on the two sources sharing no key: the parser puts a text that is a valid key in the hash
    // table and any other in `unkeyed`.
    auto& rows = by_ciphertext.get_ref<nlohmann::ordered_json::object_t&>();
    rows.reserve(cache.by_ciphertext.size() + cache.unkeyed.size());
    auto hashed = sorted.begin();
    auto other = cache.unkeyed.begin();
    // Merges two sorted sequences. An unkeyed "abc" goes before a hash row "abcd000000000000",
    // since a prefix sorts first. Once the hash rows run out `hex` is empty, so the end test, not
    // the text comparison, lets the remaining unkeyed rows through.
    while (hashed != sorted.end() || other != cache.unkeyed.end()) {
        std::string hex = hashed != sorted.end() ? ciphertext_key_hex((*hashed)->first) : std::string();
        if (other != cache.unkeyed.end() && (hashed == sorted.end() || other->first < hex)) {
            rows.emplace_back(other->first, other->second);
            ++other;
        } else {
            rows.emplace_back(std::move(hex), (*hashed)->second);
            ++hashed;
        }
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["entries"] = std::move(entries);
    doc["by_ciphertext"] = std::move(by_ciphertext);
    // The replace handler writes a substitute character for bytes that are not valid UTF-8; the
    // default handler would throw and the whole cache would go unsaved.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<DecryptCache> parse_decrypt_cache_json(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    DecryptCache cache;
    auto take_hashed = [&](const std::string& row, std::string plaintext) {
        if (auto key = ciphertext_key_from_hex(row))
            cache.by_ciphertext.emplace(*key, std::move(plaintext));
        else
            cache.unkeyed.emplace(row, std::move(plaintext));
    };
    // The reader returns false for a missing member as well as a malformed one, so `contains` is
    // asked first: missing is accepted, malformed refuses the file. This must run before
    // "entries", whose rows are compared with the table filled here.
    if (doc->contains("by_ciphertext") && !read_text_rows(*doc, "by_ciphertext", take_hashed)) return std::nullopt;
    // Earlier clients wrote every row under its id too; only the rows that say otherwise stay.
    auto take_id_row = [&](const std::string& row, std::string plaintext) {
        if (!redundant(cache, row, plaintext)) cache.entries.emplace(row, std::move(plaintext));
    };
    if (!read_text_rows(*doc, "entries", take_id_row)) return std::nullopt;
    return cache;
}

DecryptCache load_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                std::string_view peer_user_id, std::vector<std::string>* notices) {
    const auto path = cache_path(data_dir, my_user_id, peer_user_id);
    if (path.empty()) return {};
    auto file = read_store_file(path);
    std::optional<DecryptCache> cache;
    // A file that opened but holds no cache is damaged; one that did not open may be sealed
    // under a key that is gone, and comes back with that key (read_back_kept_caches).
    const bool opened = file.state == StoreFileState::Read;
    if (opened) {
        cache = parse_decrypt_cache_json(as_text(file.content));
        if (cache) return std::move(*cache);
        // From here a file that opened but did not parse takes the same path as one that could not
        // be opened; `opened` still tells them apart for the wording of the notice.
        file.state = StoreFileState::Unreadable;
    }
    std::optional<std::string> notice;
    if (file.state == StoreFileState::Locked) notice = std::move(file.notice);
    if (file.state == StoreFileState::Unreadable) {
        // The file is moved out of the way before an empty cache is returned, because the next
        // save for this pair writes to the same path.
        auto aside = set_aside_unreadable(path);
        notice = aside ? std::move(*aside) : std::move(aside.error());
        if (aside && !opened)
            *notice += " Its messages come back when the key it was saved under is back (the system keyring's, or "
                       "the key file from a backup) and you sign in again.";
    }
    if (notice && notices) notices->push_back(std::move(*notice));
    return {};
}

void read_back_kept_caches(const std::filesystem::path& data_dir, std::string_view my_user_id) {
    if (!id_fits_path(my_user_id)) return;
    const std::string prefix = "decrypt_cache_" + std::string(my_user_id) + "_";
    constexpr std::string_view kept_mark = ".json.unreadable-";
    std::vector<std::pair<std::string, std::filesystem::path>> kept;  // peer, kept file
    std::error_code ec;
    // Names are gathered first and handled afterwards, since the second loop writes and removes
    // files in this very directory. Errors land in `ec` and end the scan instead of throwing.
    for (std::filesystem::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto mark = name.find(kept_mark);
        if (!name.starts_with(prefix) || mark == std::string::npos || mark <= prefix.size()) continue;
        // For user "7", "decrypt_cache_7_12.json.unreadable-1" has a prefix of 16 characters and
        // its mark at 18, which leaves the peer "12".
        kept.emplace_back(name.substr(prefix.size(), mark - prefix.size()), it->path());
    }
    std::ranges::sort(kept);
    // The pair's file is read afresh for each kept file, so a second one for the same peer adds to
    // what the first has just saved. They come in path order, and the earlier one wins where both
    // hold a row.
    for (const auto& [peer, aside] : kept) {
        auto file = read_store_file(aside);
        if (file.state != StoreFileState::Read) continue;  // still not to be opened: left for a later key
        auto rows = parse_decrypt_cache_json(as_text(file.content));
        if (!rows) continue;
        const auto path = cache_path(data_dir, my_user_id, peer);
        auto current = read_store_file(path);
        std::optional<DecryptCache> cache;
        if (current.state == StoreFileState::Missing) cache.emplace();
        if (current.state == StoreFileState::Read) cache = parse_decrypt_cache_json(as_text(current.content));
        if (!cache) continue;  // the pair's own file is for load_decrypt_cache to deal with first
        // Rows the pair's cache holds already stay as they are.
        for (auto& [key, plain] : rows->by_ciphertext) cache->by_ciphertext.try_emplace(key, std::move(plain));
        for (auto& [row, plain] : rows->entries) cache->entries.try_emplace(row, std::move(plain));
        for (auto& [row, plain] : rows->unkeyed) cache->unkeyed.try_emplace(row, std::move(plain));
        // The kept file goes only once the save reports success. Otherwise it stays and a later
        // call merges it again, which changes nothing for rows already present.
        if (save_decrypt_cache(*cache, data_dir, my_user_id, peer)) std::filesystem::remove(aside, ec);
    }
}

std::expected<void, std::string> save_decrypt_cache(const DecryptCache& cache, const std::filesystem::path& data_dir,
                                                    std::string_view my_user_id, std::string_view peer_user_id) {
    const auto path = cache_path(data_dir, my_user_id, peer_user_id);
    if (path.empty()) return {};
    return write_protected_file(path, as_bytes(decrypt_cache_json(cache)));
}

void delete_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                          std::string_view peer_user_id) {
    const auto path = cache_path(data_dir, my_user_id, peer_user_id);
    std::error_code ec;
    // The error code form does not throw, and a file that is already gone is no error.
    if (!path.empty()) std::filesystem::remove(path, ec);
}

}  // namespace quorvane::crypto
