#include "state/image_effects.hpp"

#include "state/jobs/friends.hpp"
#include "state/msg/results.hpp"
#include "util/log.hpp"
#include "util/url_origin.hpp"

namespace quorvane {

Effect fetch_missing_media(AppState& state, const std::vector<MediaItem>& items) {
    const auto& client = state.connection.client;
    const std::optional<std::string> token = client ? client::session_token(*client) : std::nullopt;
    const std::string base_url = client ? client::base_url_of(*client) : state.connection.api_url;
    auto& images = state.images;
    std::vector<Effect> downloads;
    for (const auto& item : items) {
        const auto& url = item.key;
        if (url.empty() || url.starts_with(local_media_prefix)) continue;
        if (images.image_cache.contains(url) || images.failed_image_urls.contains(url)) continue;
        // Another user's record may name any host: fetching it would tell that host who looks.
        if (item.picture && !url::same_origin(url, base_url)) continue;
        if (!images.images_in_flight.insert(url).second) continue;
        job::DownloadImage download{url, token, base_url, {}, item.att_key, item.att_nonce};
        if (client) download.http_settings = client::http_settings_of(*client);
        if (item.picture) {
            download.http_settings.body_limit = picture_body_limit;
            download.http_settings.request_timeout = picture_timeout;
        }
        downloads.push_back(Effect::task(FriendsJob{std::move(download)}));
    }
    return Effect::batch(std::move(downloads));
}

Effect fetch_missing_images(AppState& state, const std::vector<std::string>& urls) {
    std::vector<MediaItem> items;
    items.reserve(urls.size());
    for (const auto& url : urls) items.push_back({url, std::nullopt, std::nullopt, true});
    return fetch_missing_media(state, items);
}

Effect fetch_profile_images(AppState& state, const std::optional<std::string>& avatar,
                            const std::optional<std::string>& banner) {
    std::vector<std::string> urls;
    for (const auto* url : {&avatar, &banner})
        if (*url) urls.push_back(**url);
    return fetch_missing_images(state, urls);
}

void image_downloaded(AppState& state, msg::AuthorizedRequestDone done) {
    auto& images = state.images;
    images.images_in_flight.erase(done.url);
    if (!done.result) {
        log::line("[img] fetch failed: " + done.result.error().text);
        images.failed_image_urls.insert(std::move(done.url));
        return;
    }
    images.failed_image_urls.erase(done.url);
    images.image_cache.insert_or_assign(std::move(done.url),
                                        share_bytes(std::move(*done.result)));
}

}  // namespace quorvane
