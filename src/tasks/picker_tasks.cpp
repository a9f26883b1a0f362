/*
 * Lets the user pick an image and reads it within a byte limit. pick_image shows the dialog, waits
 * for its answer over a one-shot channel and passes the chosen path to read_picked_image, which
 * checks the size before and after reading and takes the mime type from the name. The three tasks
 * at the end differ only in their limit and in the message that carries the pick.
 */
#include "tasks/picker_tasks.hpp"

#include <fstream>
#include <system_error>

#include "runtime/channel.hpp"
#include "util/text.hpp"

namespace quorvane::tasks {

std::string picked_image_mime(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // A name that is not valid UTF-8 becomes empty and so counts as JPEG, whatever it ends in.
    // Photo.PNG becomes photo.png and gives image/png.
    const std::string lower = text::is_valid_utf8(name) ? text::ascii_lower(name) : std::string();
    return lower.size() >= 4 && lower.ends_with(".png") ? "image/png" : "image/jpeg";
}

PickedImage read_picked_image(const std::filesystem::path& path, std::uint64_t limit) {
    PickedImage out;  // Cancelled
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return out;
    if (size > limit) {
        out.kind = PickedImage::Kind::TooLarge;
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    // One byte beyond the limit tells a file that grew since its size was read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(limit) + 1);
    // A file shorter than the buffer sets eofbit and failbit, which is the normal end here, so
    // only bad() counts as a failure and gcount() tells the real length.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return out;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) {
        out.kind = PickedImage::Kind::TooLarge;
        return out;
    }
    out.kind = PickedImage::Kind::Picked;
    out.bytes = std::move(bytes);
    out.mime = picked_image_mime(path);
    return out;
}

runtime::Task<PickedImage> pick_image(platform::DesktopHandle desktop, std::uint64_t limit) {
    if (!desktop) co_return PickedImage{};
    // A one-shot answer: the dialog's callback holds the only sender, so a dialog that never
    // answers ends the wait as no choice.
    auto channel = runtime::make_channel<std::optional<std::filesystem::path>>();
    runtime::Receiver<std::optional<std::filesystem::path>> answers = std::move(channel.second);
    {
        // The block ends this sender's life before the wait; kept alive here, it would hold the
        // channel open behind a dialog that never answers.
        runtime::Sender<std::optional<std::filesystem::path>> tx = std::move(channel.first);
        platform::FileFilter filter{"Images", {"png", "jpg", "jpeg"}};
        desktop->pick_file(std::move(filter),
                           [tx](std::optional<std::filesystem::path> chosen) mutable { tx.send(std::move(chosen)); });
    }
    auto pending = answers.recv();
    std::optional<std::optional<std::filesystem::path>> answer = co_await std::move(pending);
    // The outer optional is empty when the channel closed unanswered, the inner one when the
    // dialog answered with no path.
    if (!answer || !*answer) co_return PickedImage{};
    co_return read_picked_image(**answer, limit);
}

runtime::Task<StateMsg> task_pick_avatar_image(job::PickAvatarImage j) {
    auto pending = pick_image(std::move(j.desktop), kAvatarImageLimit);
    PickedImage image = co_await std::move(pending);
    co_return SettingsMsg{msg::AvatarImagePicked{std::move(image)}};
}

runtime::Task<StateMsg> task_pick_attachment_image(job::PickAttachmentImage j) {
    auto pending = pick_image(std::move(j.desktop), kAttachmentImageLimit);
    PickedImage image = co_await std::move(pending);
    co_return MessagesMsg{msg::AttachmentImagePicked{std::move(image)}};
}

runtime::Task<StateMsg> task_pick_server_icon(job::PickServerIcon j) {
    auto pending = pick_image(std::move(j.desktop), kServerIconLimit);
    PickedImage image = co_await std::move(pending);
    co_return ServersMsg{msg::ServerIconPicked{std::move(image)}};
}

}  // namespace quorvane::tasks
