/*
 * Keeps an account's group keys in a map and rewrites the whole protected file from it on each
 * change. Loading fills the map through `read_into`; a put changes the map first and then saves.
 * `file_unread` links the two: while it is set, a save must read the file before it may write, and
 * fails if it still can't.
 */
#include "crypto/stores/group_key_store.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

// Reads the file into the store; keys already in memory win over the file's.
void read_into(GroupKeyStore& store) {
    auto file = read_store_file(store.path);
    std::optional<std::map<std::string, HeldGroupKey, std::less<>>> keys;
    if (file.state == StoreFileState::Read) {
        keys = parse_group_key_store_json(as_text(file.content));
        wipe(file.content);
        // Content that opened but doesn't parse is treated like a file that wouldn't open: it is
        // set aside, not written over.
        if (!keys) file.state = StoreFileState::Unreadable;
    }
    store.file_unread = false;
    switch (file.state) {
        case StoreFileState::Missing: break;
        // `merge` moves over only conversations the map lacks. If epoch 5 was put while the file
        // was locked and the file holds epoch 4, 5 stays; the losing pair remains in `keys` and is
        // wiped below.
        case StoreFileState::Read: store.keys.merge(*keys); break;
        case StoreFileState::Locked:
            store.file_unread = true;
            store.notice = std::string(file.notice);
            break;
        case StoreFileState::Unreadable: {
            auto aside = set_aside_unreadable(store.path);
            // Once the file is moved aside its path is free for writing; if that failed, the old
            // file is still there and saves stay blocked.
            store.file_unread = !aside;
            store.notice = aside ? std::move(*aside) : std::move(aside.error());
            break;
        }
    }
    if (keys)
        for (auto& [conversation, held] : *keys) wipe(held.key);
}

}  // namespace

std::optional<HeldGroupKey> GroupKeyStore::get(std::string_view conversation_id) const {
    auto it = keys.find(conversation_id);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

std::expected<void, std::string> GroupKeyStore::put(std::string_view conversation_id, std::uint32_t epoch,
                                                    const Key32& key) {
    keys.insert_or_assign(std::string(conversation_id), HeldGroupKey{epoch, key});
    return save();
}

std::expected<void, std::string> GroupKeyStore::save() {
    if (path.empty()) return {};
    // Written over only once read: a file of keys held from before must not lose them.
    if (file_unread) read_into(*this);
    // Both outcomes that leave `file_unread` set also set `notice`, so there is a value to
    // dereference. Taking it out hands the text over as this error instead of leaving it in the
    // store as well.
    if (file_unread) return std::unexpected(*std::exchange(notice, std::nullopt));
    std::string json = group_key_store_json(*this);
    auto written = write_protected_file(path, as_bytes(json));
    wipe(std::span(reinterpret_cast<std::uint8_t*>(json.data()), json.size()));
    return written;
}

std::string group_key_store_json(const GroupKeyStore& store) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [conversation, held] : store.keys)
        doc[conversation] = {{"epoch", held.epoch}, {"key_b64", base64_encode(held.key)}};
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::map<std::string, HeldGroupKey, std::less<>>> parse_group_key_store_json(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    std::map<std::string, HeldGroupKey, std::less<>> keys;
    for (const auto& [conversation, entry] : doc->items()) {
        if (!entry.is_object()) return std::nullopt;
        // The upper bound keeps the cast below lossless: 4294967295 is accepted, while 4294967296
        // refuses the whole text.
        const auto epoch = json_integer(entry, "epoch", 0, 0xFFFFFFFFll);
        const std::string* key_b64 = json_string(entry, "key_b64");
        if (!epoch || !key_b64) return std::nullopt;
        // A bad key costs only its own entry, unlike a bad epoch, and the next save leaves that
        // entry out of the file.
        if (auto key = base64_decode_exact<32>(*key_b64))
            keys.emplace(conversation, HeldGroupKey{static_cast<std::uint32_t>(*epoch), *key});
    }
    return keys;
}

GroupKeyStore load_group_key_store(const std::filesystem::path& data_dir, std::string_view user_id) {
    GroupKeyStore store;
    if (!id_fits_path(user_id)) return store;
    store.path = data_dir / ("group_keys_" + std::string(user_id) + ".json");
    read_into(store);
    return store;
}

}  // namespace quorvane::crypto
