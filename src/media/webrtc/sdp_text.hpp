#pragma once
// Reading and mending SDP text where webrtcbin needs help: the payload type a remote description
// gives our codec, the media ids and ICE user fragment of a description, and bundled m-lines
// that carry ICE credentials of their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::webrtc {

//! The payload type the first accepted (port other than 0) audio m-line maps to `encoding_name`
//! (compared without case); none when no such line offers it.
std::optional<std::uint8_t> audio_payload_type(std::string_view sdp, std::string_view encoding_name);

//! The `a=mid` of each m-line in order ("" for a line without one).
std::vector<std::string> media_ids(std::string_view sdp);

//! The first `a=ice-ufrag` value, session or media level; "" without one.
std::string ice_ufrag(std::string_view sdp);

//! webrtcbin refuses a bundle whose m-lines hold different ICE credentials. Gives every m-line
//! named in `a=group:BUNDLE` after the first the first one's `ice-ufrag` and `ice-pwd`, and
//! drops those lines' own candidates; any other text is returned unchanged.
std::string unify_bundle_credentials(std::string_view sdp);

}  // namespace quorvane::webrtc
