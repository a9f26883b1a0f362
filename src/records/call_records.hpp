#pragma once
// Small readers between the call and voice signalling functions and the media code: ICE rows,
// the other users of a voice channel and audio devices chosen by name.
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! The user's current one-to-one call as the backend and its call frames tell it.
struct MyCall {
    std::string call_id;
    bool is_caller = false;
    std::string status;  // "ringing", "active" or what the backend sent
    std::string peer_display_name;
    std::string offer_sdp;
    //! The other party's user id, as the call's record names it; empty while unknown.
    std::string peer_user_id{};
    bool operator==(const MyCall&) const = default;
};

//! One ICE row: an Object with exactly `id` and `candidate`, each a String ("" unless the REST
//! item held a string).
BackendValue reshape_ice_candidate(const RestValue& item);
//! The rows of the "candidates" array of an object reply, else of an array reply; else none.
BackendArray reshape_ice_candidate_list(const RestValue& reply);

//! Adds the `userId` of every participant Object other than the signed-in user to `peers`.
void voice_peer_ids(std::span<const BackendValue> participants, std::string_view own_user_id,
                    std::set<std::string>& peers);

//! The first device, in listed order, whose name equals `wanted` byte for byte. `name_of(device)`
//! gives an optional name; a device whose name cannot be read is skipped.
template <class Device, class NameOf>
std::optional<Device> find_device_by_name(std::span<const Device> devices, std::string_view wanted, NameOf name_of) {
    for (const auto& d : devices) {
        std::optional<std::string> name = name_of(d);
        if (name && *name == wanted) return d;
    }
    return std::nullopt;
}

template <class Device, class NameOf>
std::optional<Device> find_input_device_by_name(std::span<const Device> devices, std::string_view wanted,
                                                NameOf name_of) {
    return find_device_by_name(devices, wanted, name_of);
}

template <class Device, class NameOf>
std::optional<Device> find_output_device_by_name(std::span<const Device> devices, std::string_view wanted,
                                                 NameOf name_of) {
    return find_device_by_name(devices, wanted, name_of);
}

}  // namespace quorvane::api
