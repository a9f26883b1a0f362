#pragma once
// Fetching, creating and sharing a conversation's group key through the backend: the own sealed
// package when there is one; otherwise a new key sealed for every member and published, where
// the backend's create-if-absent decides between two devices that bootstrap at once; and after
// any of these, the key sealed afresh for every member and handed to the backend.
#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "crypto/bytes.hpp"
#include "crypto/group_key_request.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/stores/trust_store.hpp"
#include "records/value/backend_value.hpp"
#include "net/dispatch/router.hpp"

namespace quorvane::crypto {

runtime::Task<std::expected<ObtainedGroupKey, GroupKeyFailure>> ensure_group_key(GroupKeyRequest request);

//! Seals `key` again for every member with a public key and hands the packages to the backend.
//! Never fails visibly.
runtime::Task<void> share_group_key_with_members(client::ApiHandle client, std::string session_token,
                                                 std::string conversation_id, Key32 key,
                                                 VerifiedPeerStore verified_peers);

//! The members a holder has sealed its key for, each as (user id, public key): a member who
//! publishes another key, as a new device does, is new again.
using SealedFor = std::set<std::pair<std::string, std::string>, std::less<>>;

//! Like `share_group_key_with_members`, but only for members not in `sealed_for`; once the backend
//! answered the share, they join it. A failed share leaves them for the next call.
runtime::Task<void> share_group_key_with_new_members(client::ApiHandle client, std::string session_token,
                                                     std::string conversation_id, Key32 key,
                                                     VerifiedPeerStore verified_peers, SealedFor& sealed_for);

struct KeyPackages {
    api::BackendArray packages;  // {userId, sealedKey, ephPublicKey} per member
    std::size_t refused = 0;     // verified members whose key changed
    std::vector<std::pair<std::string, std::string>> sealed_for;  // (user id, public key) per package
};
//! One package per member object with a string `userId` and a 44-character `publicKey`, leaving
//! out the members in `already`.
KeyPackages build_key_packages(const api::BackendArray& members, const Key32& key,
                               const VerifiedPeerStore& verified_peers, const SealedFor* already = nullptr);

//! Publishes the account's public key (`profile:setPublicKey`); the outcome is not read.
runtime::Task<void> publish_public_key(client::ApiHandle client, std::string session_token, std::string public_key);

//! An epoch member of a reply: Int64 cut to 32 bits, Float64 clamped without its fraction.
std::uint32_t reply_epoch(const api::BackendObject& reply, std::uint32_t fallback);

}  // namespace quorvane::crypto
