#pragma once
// The image pickers: the desktop's open-file dialog, then the chosen file read within a limit.
// They call no backend function.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/desktop.hpp"
#include "runtime/asio.hpp"
#include "state/jobs/messages.hpp"
#include "state/jobs/servers.hpp"
#include "state/jobs/settings.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

// Largest picked files, inclusive.
inline constexpr std::uint64_t kAvatarImageLimit = 2'097'152;
inline constexpr std::uint64_t kServerIconLimit = 2'097'152;
inline constexpr std::uint64_t kAttachmentImageLimit = 5'242'880;

//! "image/png" when the file name ends in ".png" (any letter case), else "image/jpeg": the
//! bytes are not examined.
std::string picked_image_mime(const std::filesystem::path& path);
//! The file at `path` as a pick: its size is checked before anything is read, so a huge file
//! is never loaded; a file that cannot be read counts as no choice.
PickedImage read_picked_image(const std::filesystem::path& path, std::uint64_t limit);
//! Shows the "Images" dialog (png, jpg, jpeg) through `desktop` and reads the choice. No
//! desktop, or a dialog closed without a choice, is `Cancelled`.
runtime::Task<PickedImage> pick_image(platform::DesktopHandle desktop, std::uint64_t limit);

//! `AvatarImagePicked` with the pick, at most 2 MiB.
runtime::Task<StateMsg> task_pick_avatar_image(job::PickAvatarImage j);
//! `AttachmentImagePicked` with the pick, at most 5 MiB.
runtime::Task<StateMsg> task_pick_attachment_image(job::PickAttachmentImage j);
//! `ServerIconPicked` with the pick, at most 2 MiB.
runtime::Task<StateMsg> task_pick_server_icon(job::PickServerIcon j);

}  // namespace quorvane::tasks
