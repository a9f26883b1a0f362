#include "crypto/history.hpp"

#include <algorithm>

#include "crypto/group_key.hpp"
#include "crypto/payload_view.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/key_publication.hpp"
#include "util/text.hpp"

namespace quorvane::crypto {

namespace {

constexpr std::size_t snippet_limit = 80;

struct WipeSecret {
    IdentityKeys& identity;
    ~WipeSecret() { wipe(identity.secret); }
};

//! Encrypted, not deleted, not a call entry: only such bodies are ever decrypted.
bool decryptable(const api::Message& m) { return m.encrypted && !m.deleted && m.kind != "call"; }

void mark_undecryptable(api::Message& m, api::Unopened why = api::Unopened::Unreadable) {
    m.body = std::string(unable_to_decrypt);
    m.att_key.reset();
    m.att_nonce.reset();
    m.sealed = true;  // the line is this client's own word, not the backend's
    m.unopened = why;
}

//! A page's direct ciphertexts, read before any is opened: each text decoded once onto one
//! buffer, and its cache key, hashed two at a time (two hashes side by side take little longer
//! than one). Message i's quote is at 2i, its body at 2i + 1; a text that is no direct
//! ciphertext has no place.
struct PageCiphertexts {
    struct Place {
        std::size_t start = 0, size = 0;  // in `bytes`
        CiphertextKey key{};
    };
    Bytes bytes;
    std::vector<std::optional<Place>> places;

    ByteView bytes_at(const Place& place) const { return ByteView(bytes).subspan(place.start, place.size); }
};

PageCiphertexts page_ciphertexts(const std::vector<api::Message>& messages) {
    PageCiphertexts page;
    page.places.resize(2 * messages.size());
    std::size_t text_size = 0;
    for (const auto& m : messages) text_size += (m.reply_to ? m.reply_to->snippet.size() : 0) + m.body.size();
    page.bytes.reserve(text_size / 4 * 3 + 3);
    std::vector<std::string_view> texts;
    std::vector<std::size_t> slots;
    const auto add = [&](std::string_view text, std::size_t slot) {
        const std::size_t start = page.bytes.size();
        if (!direct_ciphertext_bytes_onto(text, page.bytes)) return;
        page.places[slot] = PageCiphertexts::Place{start, page.bytes.size() - start};
        texts.push_back(text);
        slots.push_back(slot);
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].reply_to) add(messages[i].reply_to->snippet, 2 * i);
        if (decryptable(messages[i])) add(messages[i].body, 2 * i + 1);
    }
    std::vector<CiphertextKey> keys(texts.size());
    ciphertext_keys(texts, keys);
    for (std::size_t k = 0; k < keys.size(); ++k) page.places[slots[k]]->key = keys[k];
    return page;
}

// Sent at or after `from`, when there is one.
auto since(std::optional<std::int64_t> from) {
    return [from](std::int64_t sent_at) { return from && sent_at >= *from; };
}

void tell(const HistoryContext& context, std::string line) {
    if (context.notices) context.notices->push_back(std::move(line));
}

}  // namespace

HistoryContext history_context(const DirectHistory& direct, StoreNotices* notices) {
    HistoryContext context;
    context.data_dir = direct.data_dir;
    context.my_user_id = direct.my_user_id;
    context.conversation_id = direct.conversation_id;
    context.conversation_kind = "direct";
    context.peer_user_id = direct.peer_user_id;
    context.friends = direct.peer_friend;
    context.verified_peers = &direct.verified_peers;
    context.pad_messages = direct.pad_messages;
    context.load_identity = identity_loader(direct.data_dir);
    context.notices = notices;
    context.key_elsewhere_since = direct.key_elsewhere_since;
    return context;
}

void payload_text_or_raw(api::Message& message, std::string_view plaintext) {
    // The shape every client writes is copied into the message's own strings: the body's memory,
    // which held the longer ciphertext, takes the text without a new allocation.
    if (PayloadView plain; read_plain_payload(plaintext, plain)) {
        const auto put = [](std::optional<std::string>& into, std::optional<std::string_view> value) {
            if (!value) {
                into.reset();
            } else if (into) {
                into->assign(*value);
            } else {
                into.emplace(*value);
            }
        };
        message.body.assign(plain.text);
        put(message.att_key, plain.att_key);
        put(message.att_nonce, plain.att_nonce);
        put(message.copy_id, plain.copy_id);
        put(message.seen_mark, plain.seen_mark);
        message.written_at.reset();
        message.seen_at.reset();
    } else if (auto payload = decode_payload(plaintext)) {
        message.body = std::move(payload->text);
        message.att_key = std::move(payload->att_key);
        message.att_nonce = std::move(payload->att_nonce);
        message.copy_id = std::move(payload->copy_id);
        message.seen_mark = std::move(payload->seen_mark);
        message.written_at = payload->sent_at;
        message.seen_at = payload->seen_at;
    } else {
        message.body.assign(plaintext);
        message.att_key.reset();
        message.att_nonce.reset();
        message.copy_id.reset();
        message.seen_mark.reset();
        message.written_at.reset();
        message.seen_at.reset();
    }
    message.sealed = true;
    message.unopened = api::Unopened::No;
}

std::string reply_snippet(std::string_view plaintext) {
    auto payload = decode_payload(plaintext);
    const std::string_view text = payload ? std::string_view(payload->text) : plaintext;
    std::size_t pos = 0;
    for (std::size_t count = 0; count < snippet_limit && pos < text.size(); ++count) text::next_scalar(text, pos);
    if (pos >= text.size()) return std::string(text);
    return std::string(text.substr(0, pos)) + "…";
}

std::expected<RatchetSession, SealFailure> open_dm_session_for(const HistoryContext& context,
                                                               std::string_view peer_user_id) {
    const auto no_key = [](std::string_view why) {
        return std::unexpected(SealFailure{SealFailure::Kind::PeerHasNoKey, std::string(why)});
    };
    constexpr std::string_view none_published = "the other side has no encryption key yet";
    if (context.my_user_id.empty() || context.friends.empty()) return no_key(none_published);
    auto friend_it = std::find_if(context.friends.begin(), context.friends.end(),
                                  [&](const api::Friend& f) { return f.user_id == peer_user_id; });
    if (friend_it == context.friends.end() || friend_it->public_key.size() != 44) return no_key(none_published);
    // A verified peer whose published key changed is refused, never used silently.
    if (context.verified_peers) {
        auto trusted = context.verified_peers->check_backend_key(peer_user_id, friend_it->public_key);
        if (!trusted) return std::unexpected(SealFailure{SealFailure::Kind::KeyChanged, std::move(trusted.error())});
    }
    if (!context.load_identity) return no_key("no key for secure links here");
    auto identity = context.load_identity(context.my_user_id);
    if (!identity) return no_key("key for secure links: " + identity.error());
    WipeSecret wipe_secret{*identity};
    StoreNotices notices;
    auto session = open_ratchet_session(context.data_dir, context.my_user_id, peer_user_id, identity->secret,
                                        friend_it->public_key, &notices);
    for (const auto& line : notices) tell(context, line);
    // A session file that cannot be opened for now (a locked keyring) has told the user already.
    if (!session) {
        if (notices.empty()) return no_key(none_published);
        return std::unexpected(SealFailure{SealFailure::Kind::Other, notices.back()});
    }
    return std::move(*session);
}

std::expected<std::string, SealFailure> encrypt_history_copy(const HistoryContext& context,
                                                             std::string_view conversation_id,
                                                             std::string_view peer_user_id,
                                                             const MessagePayload& payload) {
    const auto failed = [](std::string why) {
        return std::unexpected(SealFailure{SealFailure::Kind::Other, std::move(why)});
    };
    if (context.my_user_id.empty()) return failed("Not signed in");
    auto session = open_dm_session_for(context, peer_user_id);
    if (!session) return std::unexpected(std::move(session.error()));
    const std::string ad = direct_associated_data(conversation_id, context.my_user_id, peer_user_id);
    const std::string own_copy = encode_payload(payload);
    const std::string plaintext = context.pad_messages ? encode_payload_padded(payload) : own_copy;
    auto wire = session->encrypt(plaintext, ad);
    if (!wire) return failed(std::move(wire.error()));
    // The sender can never decrypt its own message: without this copy on disk the message would
    // be unreadable to its sender, so it does not go out.
    DecryptCache cache = load_decrypt_cache(context.data_dir, context.my_user_id, peer_user_id, context.notices);
    cache.insert("", *wire, own_copy);
    auto saved = save_decrypt_cache(cache, context.data_dir, context.my_user_id, peer_user_id);
    if (!saved) return failed("Could not save your copy of this message: " + saved.error());
    return std::move(*wire);
}

std::expected<std::string, std::string> encrypt_group_payload(const GroupKeyStore* store,
                                                              std::string_view conversation_id,
                                                              const MessagePayload& payload, bool pad) {
    std::optional<HeldGroupKey> held;
    if (store) held = store->get(conversation_id);
    if (!held) return std::unexpected(std::string(group_key_not_ready));
    auto wire = encrypt_group_message(held->key, held->epoch, conversation_id,
                                      pad ? encode_payload_padded(payload) : encode_payload(payload));
    if (!wire) return std::unexpected("Could not encrypt message");
    return std::move(*wire);
}

bool decrypt_dm_messages(std::vector<api::Message>& messages, DecryptCache& cache, const SessionOpener& open_session,
                         std::string_view associated_data, std::optional<std::int64_t> key_elsewhere_since) {
    return decrypt_dm_messages(messages, cache, open_session, associated_data, SentElsewhere(since(key_elsewhere_since)));
}

bool decrypt_dm_messages(std::vector<api::Message>& messages, DecryptCache& cache, const SessionOpener& open_session,
                         std::string_view associated_data, const SentElsewhere& sent_elsewhere) {
    bool changed = false;
    bool asked = false;
    RatchetSession* session = nullptr;
    // Every text is decoded and hashed before the first is opened; each is replaced only afterwards.
    const PageCiphertexts page = page_ciphertexts(messages);
    // The cache first; the session only for what it lacks, and only that is stored: a cached
    // plaintext is already found by its ciphertext alone. A reply quote is looked up by its
    // ciphertext alone. What the cache holds goes into its message at once; what the session
    // opens is stored and put in once the whole page is open, so that the opens run back to back
    // with their code and data warm (a page through the session takes a few percent less).
    auto put = [&](std::size_t slot, std::string_view plain) {
        auto& m = messages[slot / 2];
        if (slot % 2 == 0)
            m.reply_to->snippet = reply_snippet(plain);
        else
            payload_text_or_raw(m, plain);
    };
    struct Opened {
        std::size_t slot;
        std::string_view id;
        CiphertextKey key;
        std::size_t start, size;  // in `plaintexts`
        const std::string* row = nullptr;  // where the cache holds it, once stored
    };
    std::vector<Opened> opened;
    std::string plaintexts;  // what the session opens, one after the other
    std::vector<std::pair<std::size_t, std::size_t>> again;  // a slot and the text opened for it before
    auto read = [&](std::string_view id, const PageCiphertexts::Place& place, std::size_t slot, bool by_id) {
        const CiphertextKey key = place.key;
        if (const std::string* cached = by_id ? cache.find(id, key) : cache.find(key)) {
            put(slot, *cached);
            return true;
        }
        if (!asked) {
            asked = true;
            if (open_session) session = open_session();
            if (session) {
                opened.reserve(messages.size());
                plaintexts.reserve(page.bytes.size());  // each is shorter than its ciphertext
            }
        }
        if (!session) return false;
        const std::size_t start = plaintexts.size();
        if (!session->decrypt_wire_unsaved_onto(page.bytes_at(place), associated_data, plaintexts)) {
            // A text the session opened is spent: a second copy of it on this page (a quote of a
            // body above it) fails to open again and is one of those opened.
            const auto earlier = std::ranges::find(opened, key, &Opened::key);
            if (earlier == opened.end()) return false;
            again.emplace_back(slot, static_cast<std::size_t>(earlier - opened.begin()));
            return true;
        }
        opened.push_back({slot, id, key, start, plaintexts.size() - start});
        return true;
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto& m = messages[i];
        if (const auto& quote = page.places[2 * i]; quote && !read("", *quote, 2 * i, false))
            m.reply_to->snippet = std::string(unable_to_decrypt);
        if (const auto& body = page.places[2 * i + 1]; body && !read(m.id, *body, 2 * i + 1, true)) {
            // This computer's session refused it: sent while the account's key was another
            // computer's, it was sealed in that computer's session.
            const bool elsewhere = session && sent_elsewhere && sent_elsewhere(m.sent_at);
            mark_undecryptable(m, elsewhere ? api::Unopened::ForOtherComputer : api::Unopened::Unreadable);
        }
    }
    if (opened.empty()) return changed;
    cache.make_room(opened.size());
    for (auto& o : opened) {
        o.row = &cache.insert(o.id, o.key, plaintexts.substr(o.start, o.size), changed);
        put(o.slot, *o.row);
    }
    for (const auto& [slot, which] : again) put(slot, *opened[which].row);
    return changed;
}

bool decrypt_dm_messages(std::vector<api::Message>& messages, DecryptCache& cache, RatchetSession* session,
                         std::string_view associated_data, std::optional<std::int64_t> key_elsewhere_since) {
    return decrypt_dm_messages(messages, cache, SessionOpener([session] { return session; }), associated_data,
                               SentElsewhere(since(key_elsewhere_since)));
}

void decrypt_group_messages(std::vector<api::Message>& messages, const std::optional<HeldGroupKey>& key,
                            std::string_view conversation_id) {
    std::optional<GroupDecryptor> decryptor;
    if (key) decryptor.emplace(key->key, conversation_id);
    auto decrypt = [&](const Bytes& bytes) -> std::optional<std::string> {
        return decryptor ? decryptor->decrypt_bytes(bytes) : std::nullopt;
    };
    Bytes bytes;  // one buffer for every body of the page
    for (auto& m : messages) {
        if (m.reply_to) {
            if (group_ciphertext_bytes_into(m.reply_to->snippet, bytes)) {
                auto plain = decrypt(bytes);
                m.reply_to->snippet = plain ? reply_snippet(*plain) : std::string(unable_to_decrypt);
            }
        }
        if (!decryptable(m)) continue;
        if (group_ciphertext_bytes_into(m.body, bytes)) {
            if (auto plain = decrypt(bytes))
                payload_text_or_raw(m, *plain);
            else
                mark_undecryptable(m);
        }
    }
}

void decrypt_group_page(const GroupKeyStore* store, std::string_view kind, std::string_view conversation_id,
                        std::vector<api::Message>& messages) {
    if (kind != "group" && kind != "voice" && kind != "channel") return;
    std::optional<HeldGroupKey> key;
    if (store) key = store->get(conversation_id);
    decrypt_group_messages(messages, key, conversation_id);
}

void decrypt_conversation_page(const HistoryContext& context, std::vector<api::Message>& messages) {
    const std::string kind = context.conversation_kind.value_or("");
    if (kind == "direct") {
        if (context.my_user_id.empty() || !context.conversation_id || !context.peer_user_id) return;
        const std::string& peer = *context.peer_user_id;
        const std::string ad = direct_associated_data(*context.conversation_id, context.my_user_id, peer);
        DecryptCache cache = load_decrypt_cache(context.data_dir, context.my_user_id, peer, context.notices);
        // Opened at the first body the cache cannot answer: a page the cache answers in full
        // never opens the session nor touches the identity key.
        std::optional<RatchetSession> session;
        std::string own_key;  // the identity the session was opened with
        HistoryContext opening = context;
        if (context.load_identity)
            opening.load_identity = [&](std::string_view user_id) {
                auto identity = context.load_identity(user_id);
                if (identity) own_key = identity->public_b64;
                return identity;
            };
        auto open_session = [&]() -> RatchetSession* {
            if (auto opened = open_dm_session_for(opening, peer)) session = std::move(*opened);
            return session ? &*session : nullptr;
        };
        // Read at the first body the session refuses: the record is of the key it was opened with.
        std::optional<KeyPublication> record;
        const auto seen_elsewhere = since(context.key_elsewhere_since);
        auto sent_elsewhere = [&](std::int64_t sent_at) {
            if (seen_elsewhere(sent_at)) return true;
            if (!record) record = load_key_publication(context.data_dir, context.my_user_id, own_key, context.notices);
            return sent_for_another_key(*record, sent_at);
        };
        // Only what the session decrypted enters the cache, so a page that changed nothing in the
        // cache spent no key. The plaintexts go to disk before the session that spent their keys:
        // a crash between the two must leave each message readable from one of them. Without the
        // cache on disk the session file keeps the keys, and the page is decrypted again next time.
        if (decrypt_dm_messages(messages, cache, SessionOpener(open_session), ad, SentElsewhere(sent_elsewhere))) {
            auto saved = save_decrypt_cache(cache, context.data_dir, context.my_user_id, peer);
            auto stored = saved && session ? session->save() : std::expected<void, std::string>{};
            if (!saved) tell(context, "Could not save decrypted messages: " + saved.error());
            if (!stored) tell(context, "Could not save the encryption state: " + stored.error());
        }
    } else if (context.conversation_id) {
        decrypt_group_page(context.group_keys, kind, *context.conversation_id, messages);
    }
}

std::expected<UnlockedVault, std::string> unlock_local_history_vault(const std::filesystem::path& data_dir,
                                                                     std::string_view user_id,
                                                                     const IdentityLoader& load_identity) {
    auto identity = load_identity(user_id);
    if (!identity) return std::unexpected(std::move(identity.error()));
    WipeSecret wipe_secret{*identity};
    // The key opens the identity: caches an earlier start kept aside for want of it open now.
    read_back_kept_caches(data_dir, user_id);
    UnlockedVault vault{identity->public_b64, {}, {}};
    vault.verified_peers = VerifiedPeerStore::load(data_dir, user_id, &vault.notices);
    return vault;
}

}  // namespace quorvane::crypto
