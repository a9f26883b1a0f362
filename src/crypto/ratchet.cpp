/*
 * Runs a two-way symmetric ratchet between two users: a shared X25519 secret gives two chain keys,
 * one for each direction, and each message takes its own key from a step along its chain.
 * open_ratchet_session loads the stored session or derives a fresh one, and encrypt and decrypt
 * then advance that session and save it. Incoming messages are worked out on a ReceivePlan, which
 * commit applies only after the message has opened, so a bad message leaves the state alone. Keys
 * of numbers jumped over wait in `skipped` for late arrivals. The rest turns sessions into JSON
 * and back, and recognises the wire format.
 */
#include "crypto/ratchet.hpp"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"
#include "crypto/labels.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

constexpr std::uint32_t counter_max = 0xFFFFFFFFu;

// Stays at the maximum instead of wrapping to 0, so a counter never moves backwards: 7 gives 8,
// 0xFFFFFFFF gives itself.
std::uint32_t saturating_next(std::uint32_t n) { return n == counter_max ? n : n + 1; }

std::filesystem::path session_path(const std::filesystem::path& data_dir, std::string_view mine,
                                   std::string_view peer, std::string_view prefix) {
    // An empty path means "no file" to the callers: remove_quietly skips it, save succeeds without
    // writing, and the session lives in memory only.
    if (!id_fits_path(mine) || !id_fits_path(peer)) return {};
    return data_dir / (std::string(prefix) + std::string(mine) + "_" + std::string(peer) + ".json");
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

// Lowest byte first, as get_u32_le reads it: 0x01020304 goes out as 04 03 02 01.
void put_u32_le(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads four bytes without a bounds check, so the caller must have checked the length.
std::uint32_t get_u32_le(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void add_notice(std::vector<std::string>* notices, std::string line) {
    if (notices) notices->push_back(std::move(line));
}

// Both users reach the same two chains, because X25519 gives both the same shared secret. Nothing
// comes back when the peer key is not base64 of 32 bytes or X25519 refuses it.
std::optional<RatchetSession> fresh_session(std::string_view my_user_id, std::string_view peer_user_id,
                                            const Key32& my_secret, std::string_view peer_key_b64) {
    auto peer_key = base64_decode_exact<32>(peer_key_b64);
    if (!peer_key) return std::nullopt;
    auto shared = x25519(my_secret, *peer_key);
    if (!shared) return std::nullopt;
    Key32 root = hkdf_sha256_32(*shared, labels::ratchet_root);
    Key32 chain0 = hkdf_sha256_32(root, labels::ratchet_chain0);
    Key32 chain1 = hkdf_sha256_32(root, labels::ratchet_chain1);
    wipe(*shared);
    wipe(root);

    RatchetSession s;
    s.peer_user_id = std::string(peer_user_id);
    s.peer_public_key = *peer_key;
    // Comparing the ids gives the two sides opposite roles without any negotiation. For users "a"
    // and "b", "a" sends on chain0 with id 0 while "b" receives on chain0 and sends on chain1 with
    // id 1.
    const bool mine_lower = my_user_id < peer_user_id;
    s.my_chain_id = mine_lower ? 0 : 1;
    s.send_ck = mine_lower ? chain0 : chain1;
    s.recv_ck = mine_lower ? chain1 : chain0;
    wipe(chain0);
    wipe(chain1);
    return s;
}

}  // namespace

// One 64-byte HKDF output is split in two: the first half replaces the chain key, the second half
// encrypts one message. The derivation is one-way, so a later chain key does not give back earlier
// message keys.
ChainStep chain_step(const Key32& chain_key) {
    std::array<std::uint8_t, 64> out{};
    if (!hkdf_sha256(chain_key, labels::ratchet_step, out))
        throw std::logic_error("64 bytes is a valid HKDF-SHA256 output length");
    ChainStep step;
    std::copy_n(out.begin(), 32, step.next_chain.begin());
    std::copy_n(out.begin() + 32, 32, step.message_key.begin());
    wipe(out);
    return step;
}

std::expected<std::string, std::string> RatchetSession::encrypt(std::string_view plaintext,
                                                                 std::string_view associated_data) {
    ChainStep step = chain_step(send_ck);
    const Nonce12 nonce = random_array<12>();
    auto sealed = aes_gcm_seal(step.message_key, nonce, as_bytes(plaintext), as_bytes(associated_data));
    wipe(step.message_key);
    if (!sealed) return std::unexpected(std::string("Could not encrypt message"));
    const std::uint32_t n = send_n;
    Key32 saved_ck = send_ck;
    // The state moves on and is saved before the ciphertext is handed out. Otherwise a restart
    // could load the old chain key and use this message's key and number again.
    send_ck = step.next_chain;
    send_n = saturating_next(n);
    auto saved = save();
    // Back to what the file still holds. The sealed message is dropped, so its number is free for
    // the next attempt.
    if (!saved) {
        send_ck = saved_ck;
        send_n = n;
    }
    wipe(saved_ck);
    if (!saved) return std::unexpected("Could not save the encryption state: " + saved.error());

    Bytes wire;
    // The header takes 21 bytes: tag 4, chain id 1, message number 4, nonce 12. The ciphertext
    // with its GCM tag follows.
    wire.reserve(21 + sealed->size());
    wire.insert(wire.end(), {'V', 'K', 'R', '3'});
    wire.push_back(my_chain_id);
    put_u32_le(wire, n);
    wire.insert(wire.end(), nonce.begin(), nonce.end());
    wire.insert(wire.end(), sealed->begin(), sealed->end());
    return base64_encode(wire);
}

// Steps a copy of the receive chain up to `n` and leaves the session unchanged. With recv_n 5 and
// n 8 it collects the keys of 5, 6 and 7 and ends with the chain key that yields message 8. For n
// at or below recv_n the plan has no steps.
std::optional<RatchetSession::ReceivePlan> RatchetSession::plan_advance(std::uint32_t n) const {
    const std::uint32_t gap = n > recv_n ? n - recv_n : 0;
    // The number comes from the wire and is not yet authenticated, so this limits how many
    // derivations one message can cause.
    if (gap > max_skip) return std::nullopt;
    ReceivePlan plan{recv_ck, recv_n, {}};
    plan.stepped.reserve(gap);
    while (plan.next_n < n) {
        ChainStep step = chain_step(plan.chain_key);
        plan.stepped.emplace_back(plan.next_n, step.message_key);
        plan.chain_key = step.next_chain;
        ++plan.next_n;
    }
    return plan;
}

// Takes over a plan's chain key, counter and passed-over keys, then wipes the plan's own copies,
// so a plan can be committed only once.
void RatchetSession::commit(ReceivePlan& plan) {
    for (auto& [number, key] : plan.stepped) skipped[number] = key;
    recv_ck = plan.chain_key;
    recv_n = plan.next_n;
    if (skipped.size() > max_skip) {
        // The map is ordered by number: drop the lowest, keep the newest 256.
        auto keep_from = std::next(skipped.begin(), static_cast<std::ptrdiff_t>(skipped.size() - skipped_kept));
        // A message whose key is dropped here can no longer be opened, since its number is already
        // below recv_n.
        for (auto it = skipped.begin(); it != keep_from; ++it) wipe(it->second);
        skipped.erase(skipped.begin(), keep_from);
    }
    for (auto& entry : plan.stepped) wipe(entry.second);
}

// Moves the receive chain on without opening a message, keeping the passed-over keys. A number at
// or below recv_n succeeds and leaves chain key and counter as they are.
bool RatchetSession::advance_to(std::uint32_t n) {
    auto plan = plan_advance(n);
    if (!plan) return false;
    commit(*plan);
    return true;
}

std::optional<std::string> RatchetSession::decrypt(std::string_view wire, std::string_view associated_data) {
    if (path.empty()) return decrypt_unsaved(wire, associated_data);  // nothing to save or roll back
    // A whole copy, because opening a message can change the chain key, the counter and the
    // skipped keys together.
    RatchetSession before = *this;
    auto text = decrypt_unsaved(wire, associated_data);
    if (text) {
        if (auto saved = save(); !saved) {
            // As saved: the message can still be read from the file.
            *this = std::move(before);
            // Set after the assignment above, which replaces the whole object and would overwrite
            // it. The caller still receives the text.
            last_save_error = saved.error();
        }
    }
    // Needed after a rollback too: moving a fixed-size key copies its bytes and leaves the source
    // filled.
    wipe(before.send_ck);
    wipe(before.recv_ck);
    for (auto& entry : before.skipped) wipe(entry.second);
    return text;
}

std::optional<std::string> RatchetSession::decrypt_unsaved(std::string_view wire, std::string_view associated_data) {
    // The wire bytes of every message a thread decrypts pass through one buffer: a page of
    // messages allocates none. They are ciphertext, so nothing is wiped.
    thread_local Bytes buffer;
    if (!base64_decode_into(wire, buffer)) return std::nullopt;
    return decrypt_wire_unsaved(buffer, associated_data);
}

std::optional<std::string> RatchetSession::decrypt_wire_unsaved(ByteView bytes, std::string_view associated_data) {
    std::string text;
    if (!decrypt_wire_unsaved_onto(bytes, associated_data, text)) return std::nullopt;
    return text;
}

bool RatchetSession::decrypt_wire_unsaved_onto(ByteView bytes, std::string_view associated_data, std::string& out) {
    if (bytes.size() < vkr3_min_size || !std::equal(bytes.begin(), bytes.begin() + 4, "VKR3")) return false;
    // Only the peer's chain is accepted: with my id 0 the byte must be 1. One's own message sent
    // back is refused here.
    if (bytes[4] != 1 - my_chain_id) return false;
    const std::uint32_t n = get_u32_le(bytes.data() + 5);
    Nonce12 nonce{};
    std::copy_n(bytes.begin() + 9, 12, nonce.begin());
    const ByteView sealed = bytes.subspan(21);
    const ByteView ad = as_bytes(associated_data);

    // This lookup comes before the recv_n check, because passed-over numbers lie below recv_n and
    // open only with their stored key.
    if (auto it = skipped.find(n); it != skipped.end()) {
        // A message that does not open leaves the key for the genuine one.
        if (!aes_gcm_open_text_onto(it->second, nonce, sealed, ad, out)) return false;
        wipe(it->second);
        // Each key opens one message; a repeat of it finds no key and fails the check below.
        skipped.erase(it);
        return true;
    }
    if (n < recv_n) return false;

    auto plan = plan_advance(n);
    if (!plan) return false;
    // The plan now stands at `n`, so one more step gives this message's key and the chain key
    // after it.
    ChainStep step = chain_step(plan->chain_key);
    const bool opened = aes_gcm_open_text_onto(step.message_key, nonce, sealed, ad, out);
    wipe(step.message_key);
    if (!opened) {
        for (auto& entry : plan->stepped) wipe(entry.second);
        return false;
    }
    // Moves the plan past `n` itself before committing. With recv_n 5 and message 8, keys 5 to 7
    // go into `skipped` and recv_n becomes 9.
    plan->chain_key = step.next_chain;
    plan->next_n = saturating_next(plan->next_n);
    commit(*plan);
    return true;
}

std::expected<void, std::string> RatchetSession::save() const {
    if (path.empty()) return {};
    std::string json = session_json(*this);
    auto written = write_protected_file(path, as_bytes(json));
    // The JSON text holds the chain and message keys in base64, so it is wiped whether or not the
    // write succeeded.
    wipe(std::span(reinterpret_cast<std::uint8_t*>(json.data()), json.size()));
    return written;
}

std::string session_json(const RatchetSession& s) {
    nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
    for (const auto& [n, key] : s.skipped) skipped.push_back({{"n", n}, {"mk", base64_encode(key)}});
    nlohmann::ordered_json doc = {
        {"version", 3},
        {"peer_user_id", s.peer_user_id},
        {"peer_public_key", base64_encode(s.peer_public_key)},
        {"my_chain_id", s.my_chain_id},
        {"send_ck", base64_encode(s.send_ck)},
        {"send_n", s.send_n},
        {"recv_ck", base64_encode(s.recv_ck)},
        {"recv_n", s.recv_n},
        {"skipped", std::move(skipped)},
    };
    // Invalid UTF-8 in a string is replaced; the library's default handler would throw.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// All or nothing: one missing, mistyped or out-of-range member, or a key that is not 32 bytes,
// rejects the whole text. The ranges given to json_integer make the narrowing casts below
// lossless.
std::optional<RatchetSession> parse_session_json(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    const auto version = json_integer(*doc, "version", 0, counter_max);
    const auto chain = json_integer(*doc, "my_chain_id", 0, 255);
    const auto send_n = json_integer(*doc, "send_n", 0, counter_max);
    const auto recv_n = json_integer(*doc, "recv_n", 0, counter_max);
    const std::string* peer = json_string(*doc, "peer_user_id");
    const std::string* peer_key = json_string(*doc, "peer_public_key");
    const std::string* send_ck = json_string(*doc, "send_ck");
    const std::string* recv_ck = json_string(*doc, "recv_ck");
    auto skipped = doc->find("skipped");
    if (!version || *version != 3 || !chain || !send_n || !recv_n || !peer || !peer_key || !send_ck || !recv_ck ||
        skipped == doc->end() || !skipped->is_array())
        return std::nullopt;

    RatchetSession s;
    for (const auto& entry : *skipped) {
        if (!entry.is_object()) return std::nullopt;
        const auto n = json_integer(entry, "n", 0, counter_max);
        const std::string* mk = json_string(entry, "mk");
        if (!n || !mk) return std::nullopt;
        auto key = base64_decode_exact<32>(*mk);
        if (!key) return std::nullopt;
        s.skipped[static_cast<std::uint32_t>(*n)] = *key;
    }
    auto pk = base64_decode_exact<32>(*peer_key);
    auto sck = base64_decode_exact<32>(*send_ck);
    auto rck = base64_decode_exact<32>(*recv_ck);
    if (!pk || !sck || !rck) return std::nullopt;
    s.peer_user_id = *peer;
    s.peer_public_key = *pk;
    s.my_chain_id = static_cast<std::uint8_t>(*chain);
    s.send_ck = *sck;
    s.recv_ck = *rck;
    s.send_n = static_cast<std::uint32_t>(*send_n);
    s.recv_n = static_cast<std::uint32_t>(*recv_n);
    return s;
}

std::optional<RatchetSession> open_ratchet_session(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                                   std::string_view peer_user_id, const Key32& my_secret,
                                                   std::string_view peer_key_b64, std::vector<std::string>* notices) {
    const auto path = session_path(data_dir, my_user_id, peer_user_id, "ratchet_v3_");
    remove_quietly(session_path(data_dir, my_user_id, peer_user_id, "ratchet_"));
    if (!path.empty()) {
        auto file = read_store_file(path);
        std::optional<RatchetSession> stored;
        if (file.state == StoreFileState::Read) {
            stored = parse_session_json(as_text(file.content));
            wipe(file.content);
            // Content that was read but does not parse is handled as unreadable, so it is set
            // aside below and not overwritten.
            if (!stored) file.state = StoreFileState::Unreadable;
        }
        // The stored key is encoded again and compared as text, so a session is reused only while
        // the peer's key is the same.
        if (stored && base64_encode(stored->peer_public_key) == peer_key_b64) {
            stored->path = path;
            return stored;
        }
        if (stored) remove_quietly(path);  // derived from a key the peer no longer has
        // Giving up here keeps the locked file: a fresh session would be saved to the same path
        // and restart both chains.
        if (file.state == StoreFileState::Locked) {
            add_notice(notices, std::string(file.notice));
            return std::nullopt;
        }
        if (file.state == StoreFileState::Unreadable) {
            auto aside = set_aside_unreadable(path);
            add_notice(notices, aside ? std::move(*aside) : std::move(aside.error()));
            // If the file could not be set aside, stop, because the save below would write over
            // it.
            if (!aside) return std::nullopt;
        }
    }
    auto fresh = fresh_session(my_user_id, peer_user_id, my_secret, peer_key_b64);
    if (!fresh) return std::nullopt;
    fresh->path = path;
    (void)fresh->save();
    return fresh;
}

void delete_ratchet_session_files(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                  std::string_view peer_user_id) {
    remove_quietly(session_path(data_dir, my_user_id, peer_user_id, "ratchet_v3_"));
    remove_quietly(session_path(data_dir, my_user_id, peer_user_id, "ratchet_"));
}

// Putting the ids in order gives both users the same bytes, which GCM needs to verify: "a" and "b"
// in conversation "c" give the label followed by "|c|a|b" on either side.
std::string direct_associated_data(std::string_view conversation_id, std::string_view my_user_id,
                                   std::string_view peer_user_id) {
    const bool mine_lower = my_user_id < peer_user_id;
    const std::string_view lower = mine_lower ? my_user_id : peer_user_id;
    const std::string_view higher = mine_lower ? peer_user_id : my_user_id;
    std::string out(labels::direct_associated_data);
    for (std::string_view part : {conversation_id, lower, higher}) {
        out += '|';
        out += part;
    }
    return out;
}

bool is_direct_ciphertext(std::string_view text) {
    // Every body of a page is asked this: the text is checked whole, but only its first group
    // of eight digits (six bytes) is decoded for the tag.
    const auto size = base64_decoded_size(text);
    if (!size || *size <= 20) return false;
    const auto head = base64_decode_exact<6>(text.substr(0, 8));
    if (!head) return false;
    const std::string_view tag(reinterpret_cast<const char*>(head->data()), 4);
    // VKR2 is recognised as direct ciphertext too, although decrypt_wire_unsaved_onto opens only
    // VKR3.
    return tag == "VKR3" || tag == "VKR2";
}

bool direct_ciphertext_bytes_onto(std::string_view text, Bytes& out) {
    const std::size_t start = out.size();
    if (!base64_decode_onto(text, out)) return false;
    // The view is taken after decoding, since growing `out` may move its memory. It covers only
    // the new bytes, which are cut off again when they carry neither tag.
    const ByteView bytes = ByteView(out).subspan(start);
    if (bytes.size() > 20) {
        const std::string_view tag(reinterpret_cast<const char*>(bytes.data()), 4);
        if (tag == "VKR3" || tag == "VKR2") return true;
    }
    out.resize(start);
    return false;
}

}  // namespace quorvane::crypto
