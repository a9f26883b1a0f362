/*
 * Stores a new avatar image and gives the address it can be shown from. One request to the avatar
 * endpoint is enough when it succeeds; otherwise the file is uploaded, set on the profile by its
 * storage key, and the address built from that key. A failure names the step that ended the
 * attempt.
 */
#include "tasks/avatar_tasks.hpp"

#include "net/client/avatar_upload.hpp"
#include "net/client/upload.hpp"
#include "tasks/task_frame.hpp"
#include "util/shell_text.hpp"

namespace quorvane::tasks {

namespace {

// Both routes end here, so success never carries an empty address.
std::expected<std::string, AvatarFailure> usable(std::string url) {
    if (url.empty()) return std::unexpected(AvatarFailure{AvatarFailure::Step::NoUrl});
    return url;
}

}  // namespace

runtime::Task<std::expected<std::string, AvatarFailure>> set_avatar_image(client::ApiHandle client,
                                                                           std::vector<std::uint8_t> bytes,
                                                                           std::string mime) {
    const std::string file_name = util::file_extension_for_mime(mime, "avatar");
    // The bytes are not moved here, because the fallback below may still need them.
    auto direct_attempt = client::upload_avatar(client, bytes, file_name);
    auto direct = co_await std::move(direct_attempt);
    // A direct upload that succeeds with an empty address ends as NoUrl and does not start the
    // fallback.
    if (direct) co_return usable(std::move(*direct));

    auto uploading = client::upload_file(std::move(bytes), file_name, client);
    auto key = co_await std::move(uploading);
    if (!key) {
        // Reading the direct error is valid here, as this point is reached only after that attempt
        // failed.
        co_return std::unexpected(
            AvatarFailure{AvatarFailure::Step::BothUploads, std::move(direct.error()), std::move(key.error())});
    }
    Args args;
    args.emplace("storageId", api::BackendValue(*key));
    args.emplace("avatarStorageId", api::BackendValue(*key));
    auto call = mutation(client, "profile:setAvatarImage", std::move(args));
    const client::Outcome outcome = co_await std::move(call);
    if (auto failure = failure_in(outcome)) co_return std::unexpected(AvatarFailure{AvatarFailure::Step::Setting, std::move(*failure)});
    co_return usable(client::file_url(*client, *key));
}

}  // namespace quorvane::tasks
