/*
 * Obtains a conversation's group key over a sequence of backend calls and passes it on to the
 * other members as sealed packages. ensure_group_key drives the flow: it tries the account's own
 * package, then the member list, and from there either reads the package again or creates and
 * publishes a key. Whichever way the key was had, control ends in the sharing coroutines, which
 * list the members anew and seal through build_key_packages. Epoch 0 stands for "no key"
 * throughout. Secrets live in coroutine frames across suspensions, so scope guards wipe them on
 * each way out.
 */
#include "crypto/group_key_distribution.hpp"

#include <algorithm>
#include <cmath>

#include "crypto/group_key.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/primitives.hpp"
#include "net/client/outcome_failure.hpp"

namespace quorvane::crypto {

namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using Result = std::expected<ObtainedGroupKey, std::string>;

// A missing member and one that is not text both come back as an empty string, so callers need
// only one test, empty(), before they use a package.
std::string text_member(const BackendObject& object, std::string_view key) {
    auto it = object.find(key);
    const std::string* s = it == object.end() ? nullptr : it->second.as_string();
    return s ? *s : std::string();
}

// Folds a failed call, an error message and a value that is no object into nullptr; callers that
// must tell these apart look at the outcome first. The pointer reaches into `outcome`, which
// therefore has to outlive every use of it.
const BackendObject* reply_object(const client::Outcome& outcome) {
    if (!outcome || outcome->kind != BackendReply::Kind::Value) return nullptr;
    return outcome->value.as_object();
}

BackendObject session_args(const std::string& token, const std::string& conversation_id) {
    BackendObject args;
    args.emplace("sessionToken", token);
    args.emplace("conversationId", conversation_id);
    return args;
}

// `name` and `args` are owned by the task, but `client` is only referenced: the caller's handle
// must stay alive until the task is done. The callers here hold it in their own frame and await at
// once.
runtime::Task<client::Outcome> call(const client::ApiHandle& client, std::string name, BackendObject args) {
    auto pending = client::call_backend(client::BackendCall{std::move(name), std::move(args), client});
    client::Outcome outcome = co_await std::move(pending);
    co_return outcome;
}

//! The own package of a `groupKeys:myPackage` reply, opened; nothing when it does not open.
std::optional<Key32> open_own(const Key32& secret, const BackendObject& reply) {
    return open_group_key_package(secret, text_member(reply, "ephPublicKey"), text_member(reply, "sealedKey"));
}

// Wipes the key it refers to at scope end, which covers each early co_return and also a coroutine
// destroyed while suspended. Declare it after the key, so that it runs while the key still exists.
struct Wipe {
    Key32& secret;
    ~Wipe() { wipe(secret); }
};

}  // namespace

// `fallback` stands in both for an absent epoch and for one that is no number. Callers pass 0
// where a missing epoch must read as "no key", and 1 after publishing, where 1 was the epoch sent.
std::uint32_t reply_epoch(const BackendObject& reply, std::uint32_t fallback) {
    auto it = reply.find("epoch");
    if (it == reply.end()) return fallback;
    if (const auto* i = it->second.as_int64()) return static_cast<std::uint32_t>(*i);
    if (const auto* d = it->second.as_float64()) {
        // NaN passes through std::clamp unchanged, and converting it to an integer is undefined,
        // so it is caught first. Other values are cut, then clamped: 3.9 gives 3, -2.0 gives 0,
        // and 5e9 gives 4294967295.
        if (std::isnan(*d)) return 0;
        return static_cast<std::uint32_t>(std::clamp(std::trunc(*d), 0.0, 4294967295.0));
    }
    return fallback;
}

KeyPackages build_key_packages(const BackendArray& members, const Key32& key, const VerifiedPeerStore& verified_peers,
                               const SealedFor* already) {
    KeyPackages out;
    for (const auto& member : members) {
        const BackendObject* m = member.as_object();
        // A malformed entry is skipped on its own, so one bad member does not keep the others from
        // getting the key.
        if (!m) continue;
        auto user = m->find("userId");
        auto public_key = m->find("publicKey");
        if (user == m->end() || public_key == m->end()) continue;
        const std::string* user_id = user->second.as_string();
        const std::string* key_text = public_key->second.as_string();
        if (!user_id || !key_text || key_text->size() != 44) continue;
        // Comes before the trust check, so a member already served under this same key text is
        // neither sealed for again nor counted as refused. With a different key text the pair does
        // not match, and the member goes through the full path.
        if (already && already->contains(std::pair{*user_id, *key_text})) continue;
        if (!verified_peers.check_backend_key(*user_id, *key_text)) {
            ++out.refused;
            continue;
        }
        auto sealed = seal_group_key_for_member(*key_text, key);
        // A member whose sealing fails is dropped without counting as refused; `refused` speaks of
        // the trust check alone.
        if (!sealed) continue;
        // Filled member by member: a braced list of values here draws g++ 12's false
        // -Wmaybe-uninitialized at -O2 (rule 3, docs/toolchain.md).
        BackendObject package;
        package.emplace("userId", *user_id);
        package.emplace("sealedKey", std::move(sealed->sealed_key));
        package.emplace("ephPublicKey", std::move(sealed->eph_public_key));
        // Appended together with `sealed_for`, so entry i of one list belongs to entry i of the
        // other.
        out.packages.emplace_back(std::move(package));
        out.sealed_for.emplace_back(*user_id, *key_text);
    }
    return out;
}

// `sealed_for` is a reference used again after both backend calls, so the caller must keep the set
// alive until the task has finished. The other arguments are copies held in the coroutine's frame.
runtime::Task<void> share_group_key_with_new_members(client::ApiHandle client, std::string session_token,
                                                     std::string conversation_id, Key32 key,
                                                     VerifiedPeerStore verified_peers, SealedFor& sealed_for) {
    Wipe wipe_key{key};
    auto listed_call = call(client, "groupKeys:listMemberPublicKeys", session_args(session_token, conversation_id));
    client::Outcome listed = co_await std::move(listed_call);
    const BackendObject* reply = reply_object(listed);
    // Each early return leaves `sealed_for` as it was, so the same members are tried again on the
    // next call.
    if (!reply) co_return;
    auto members = reply->find("members");
    if (members == reply->end() || !members->second.as_array()) co_return;
    KeyPackages built = build_key_packages(*members->second.as_array(), key, verified_peers, &sealed_for);
    // When everyone listed has been served, the call costs one listing and sends nothing.
    if (built.packages.empty()) co_return;
    BackendObject args = session_args(session_token, conversation_id);
    // Only the packages are moved out; `built.sealed_for` stays behind, to be recorded once the
    // backend has answered.
    args.emplace("packages", std::move(built.packages));
    auto shared_call = call(client, "groupKeys:shareWithMembers", std::move(args));
    client::Outcome shared = co_await std::move(shared_call);
    // The backend took each package or kept the one the member has for this key.
    if (reply_object(shared)) sealed_for.insert(built.sealed_for.begin(), built.sealed_for.end());
}

runtime::Task<void> share_group_key_with_members(client::ApiHandle client, std::string session_token,
                                                 std::string conversation_id, Key32 key,
                                                 VerifiedPeerStore verified_peers) {
    Wipe wipe_key{key};
    // Starting from an empty set makes every eligible member count as new. The set is filled by
    // the call and then dropped, so the next call seals for all of them again.
    SealedFor none;
    auto sharing = share_group_key_with_new_members(client, session_token, conversation_id, key, verified_peers, none);
    co_await std::move(sharing);
}

runtime::Task<std::expected<ObtainedGroupKey, GroupKeyFailure>> ensure_group_key(GroupKeyRequest request) {
    Wipe wipe_secret{request.identity_secret};
    // These references point into `request`, a by-value parameter kept in the coroutine frame, so
    // they stay valid across every co_await below.
    const auto& client = request.client;
    const std::string& token = request.session_token;
    const std::string& conversation = request.conversation_id;
    std::optional<ObtainedGroupKey> obtained;
    // Set when a package was there but did not open, and not cleared afterwards: if the first
    // package fails to open and the second read finds none, the user is still told package_stale,
    // not package_missing.
    bool stale = false;

    // 1. My own package.
    auto mine_call = call(client, "groupKeys:myPackage", session_args(token, conversation));
    client::Outcome mine = co_await std::move(mine_call);
    // Only a call that failed outright ends here. An error message from the backend makes
    // reply_object return null and is treated like having no package, so the flow goes on to the
    // member list.
    if (!mine) co_return std::unexpected(GroupKeyFailure{std::move(mine.error())});
    if (const BackendObject* reply = reply_object(mine)) {
        const std::uint32_t epoch = reply_epoch(*reply, 0);
        auto eph = reply->find("ephPublicKey");
        const bool eph_is_text = eph != reply->end() && eph->second.as_string();
        if (eph_is_text && epoch != 0 && !text_member(*reply, "sealedKey").empty() &&
            !text_member(*reply, "ephPublicKey").empty()) {
            if (auto key = open_own(request.identity_secret, *reply))
                obtained = ObtainedGroupKey{epoch, *key};
            else
                stale = true;
        }
    }

    if (!obtained) {
        // 2. The members, and whether the conversation has a key already.
        auto listed_call = call(client, "groupKeys:listMemberPublicKeys", session_args(token, conversation));
        client::Outcome listed = co_await std::move(listed_call);
        // Unlike the first call, a failure of either sort ends the fetch, since without the list
        // it cannot be told whether a key exists. It also guards the dereference of `listed` that
        // follows.
        if (auto failure = client::outcome_failure(listed)) co_return std::unexpected(GroupKeyFailure{std::move(*failure)});
        const BackendObject* reply = listed->value.as_object();
        if (!reply) co_return std::unexpected("Unexpected server response while listing member keys");

        // A nonzero epoch rules out creating a key. The package is read again because a member may
        // have shared one since the first read.
        if (reply_epoch(*reply, 0) != 0) {
            // 4. The key exists: my package once more.
            auto again_call = call(client, "groupKeys:myPackage", session_args(token, conversation));
            client::Outcome again = co_await std::move(again_call);
            if (!again) co_return std::unexpected(GroupKeyFailure{std::move(again.error())});
            if (const BackendObject* own = reply_object(again)) {
                const std::uint32_t epoch = reply_epoch(*own, 0);
                if (epoch != 0 && !text_member(*own, "sealedKey").empty()) {
                    if (auto key = open_own(request.identity_secret, *own))
                        obtained = ObtainedGroupKey{epoch, *key};
                    else
                        stale = true;
                }
            }
            if (!obtained)
                co_return std::unexpected(
                    GroupKeyFailure{std::string(stale ? package_stale : package_missing), GroupKeyFailure::Kind::AwaitsAMember});
        } else {
            auto members = reply->find("members");
            if (members == reply->end() || !members->second.as_array())
                co_return std::unexpected("No members for group key");
            // Bootstrap: a new key, sealed for every member with a public key.
            Key32 fresh = random_array<32>();
            // Wipes the local key when this branch ends, won or lost; the winner's copy has been
            // placed in `obtained` by then.
            Wipe wipe_fresh{fresh};
            KeyPackages built = build_key_packages(*members->second.as_array(), fresh, request.verified_peers);
            // A changed key outranks missing ones: with one member refused and two without a
            // public key, the failure is security_key_changed, which is shown and not waited for.
            // With one sealed and one refused, the bootstrap goes ahead with a single package.
            if (built.packages.empty())
                co_return std::unexpected(built.refused > 0 ? GroupKeyFailure{std::string(security_key_changed)}
                                                            : GroupKeyFailure{std::string(no_public_keys),
                                                                              GroupKeyFailure::Kind::AwaitsAMember});

            // 3. Publish; the backend creates the key only if no other device did first.
            BackendObject args = session_args(token, conversation);
            args.emplace("epoch", 1.0);
            args.emplace("packages", std::move(built.packages));
            auto published_call = call(client, "groupKeys:publishPackages", std::move(args));
            client::Outcome published = co_await std::move(published_call);
            if (!published) co_return std::unexpected(GroupKeyFailure{std::move(published.error())});
            if (published->kind == BackendReply::Kind::ErrorMessage)
                co_return std::unexpected(GroupKeyFailure{*client::outcome_failure(published)});
            const BackendObject* result = reply_object(published);
            if (!result) co_return std::unexpected("Group key publish failed");
            auto created = result->find("created");
            // A `created` that is absent or not a boolean counts as a lost race, so the fresh key
            // is used only when the backend confirms it.
            const bool won = created != result->end() && created->second.as_bool() && *created->second.as_bool();
            // Serves both outcomes: after a lost race, too, the epoch comes from the publish
            // reply, while the key comes from the package read next.
            const std::uint32_t epoch = reply_epoch(*result, 1);
            if (won) {
                obtained = ObtainedGroupKey{epoch, fresh};
            } else {
                // 5. Another device won the race: its key reached me as my package.
                auto winner_call = call(client, "groupKeys:myPackage", session_args(token, conversation));
                client::Outcome winner = co_await std::move(winner_call);
                if (!winner) co_return std::unexpected(GroupKeyFailure{std::move(winner.error())});
                const BackendObject* own = reply_object(winner);
                if (!own) co_return std::unexpected("Group key bootstrap race failed");
                auto key = open_own(request.identity_secret, *own);
                if (!key) co_return std::unexpected("Could not unseal group key after race");
                obtained = ObtainedGroupKey{epoch, *key};
            }
        }
    }

    // 6. Share with every member, then finish.
    auto sharing = share_group_key_with_members(client, token, conversation, obtained->key, request.verified_peers);
    // `obtained` is set on every path that gets here, as the others have returned a failure.
    // Sharing reports nothing back, so a failed share delays the result but does not change it.
    co_await std::move(sharing);
    co_return *obtained;
}

// Builds its own arguments because this call belongs to the account, not to a conversation.
// Awaiting the outcome means the task ends only after the call has, yet a caller cannot tell
// success from failure.
runtime::Task<void> publish_public_key(client::ApiHandle client, std::string session_token, std::string public_key) {
    api::BackendObject args;
    args.emplace("sessionToken", std::move(session_token));
    args.emplace("publicKey", std::move(public_key));
    auto pending = client::call_backend(client::BackendCall{"profile:setPublicKey", std::move(args), client});
    client::Outcome outcome = co_await std::move(pending);
    (void)outcome;
}

}  // namespace quorvane::crypto
