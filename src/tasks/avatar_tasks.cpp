#include "tasks/avatar_tasks.hpp"

#include "net/client/avatar_upload.hpp"
#include "net/client/failure_words.hpp"
#include "net/client/upload.hpp"
#include "records/value/reply_text.hpp"
#include "tasks/task_frame.hpp"
#include "util/shell_text.hpp"

namespace quorvane::tasks {

namespace {

std::expected<std::string, std::string> usable(std::string url) {
    if (url.empty()) return std::unexpected(std::string("Server accepted the upload but returned no avatar URL"));
    return url;
}

}  // namespace

runtime::Task<std::expected<std::string, std::string>> set_avatar_image(client::ApiHandle client,
                                                                         std::vector<std::uint8_t> bytes,
                                                                         std::string mime) {
    const std::string file_name = util::file_extension_for_mime(mime, "avatar");
    auto direct_attempt = client::upload_avatar(client, bytes, file_name);
    auto direct = co_await std::move(direct_attempt);
    if (direct) co_return usable(std::move(*direct));

    auto uploading = client::upload_file(std::move(bytes), file_name, client);
    auto key = co_await std::move(uploading);
    if (!key) {
        // A network that failed the one upload failed the other: its line says so once.
        if (const auto line = client::network_line(key.error())) co_return std::unexpected(std::string(*line));
        co_return std::unexpected("Avatar upload failed (" + client::failure_words(direct.error()) +
                                  "); file upload also failed: " + key.error().text);
    }
    Args args;
    args.emplace("storageId", api::BackendValue(*key));
    args.emplace("avatarStorageId", api::BackendValue(*key));
    auto call = mutation(client, "profile:setAvatarImage", std::move(args));
    const client::Outcome outcome = co_await std::move(call);
    if (auto error = outcome_error(outcome, Cleaning::AsIs)) co_return std::unexpected(std::move(*error));
    co_return usable(client::file_url(*client, *key));
}

}  // namespace quorvane::tasks
