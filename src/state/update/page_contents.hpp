#pragma once
// What the arriving pages (message_pages.cpp) take from a page besides its rows.
#include <cstddef>
#include <vector>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/image_effects.hpp"

namespace quorvane::update {

//! Whether a stored message covers a live one (an echo of the user's or a message received over
//! the link): the same author and body, an attachment on both or on neither, sent within 120 s.
//! A photo with a caption went over the link as two messages, the photo and then its caption:
//! its one stored copy covers both.
bool page_covers_live(const api::Message& stored, const api::Message& live);
//! In server channels a message without an author image takes the member's.
void fill_author_images(const AppState& state, std::vector<api::Message>& page);
//! The open conversation's news in a page, unless the window shows it: the first new message that
//! mentions the user by its words, else, where the conversation is not shown at all (behind
//! another page or server), a new message by the conversation's name. `first_page` is history.
Effect page_notice(const AppState& state, const std::vector<api::Message>& page, bool first_page);
//! What a page shows besides text, in page order: each message's attachment (with the key and
//! nonce that open an encrypted one), then its author's image. An encrypted attachment whose key
//! is not known (not decrypted yet, or not decryptable) is left alone: fetched without its key,
//! the ciphertext would be filed as the image for good.
std::vector<MediaItem> page_media(const std::vector<api::Message>& page);
//! How many leading messages stand for the page's as they will stay: up to the first that could
//! not be decrypted, which a later page may read with a key or a session that came meanwhile.
std::size_t settled_prefix(const std::vector<api::Message>& messages);

}  // namespace quorvane::update
