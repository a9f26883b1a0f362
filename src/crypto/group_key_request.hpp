#pragma once
// What a group-key fetch is handed and what it gives back, as plain values: a job carries them
// without the backend client's headers.
#include <cstdint>
#include <string>

#include "crypto/bytes.hpp"
#include "crypto/stores/trust_store.hpp"
#include "net/client/api_handle.hpp"

namespace quorvane::crypto {

struct GroupKeyRequest {
    client::ApiHandle client;
    std::string session_token;
    std::string conversation_id;
    Key32 identity_secret{};  // a copy; wiped when the task ends
    //! The account's trust records: a verified member whose key the backend now reports
    //! differently gets no package.
    VerifiedPeerStore verified_peers;
};

struct ObtainedGroupKey {
    std::uint32_t epoch = 0;
    Key32 key{};
    bool operator==(const ObtainedGroupKey&) const = default;
};

}  // namespace quorvane::crypto
