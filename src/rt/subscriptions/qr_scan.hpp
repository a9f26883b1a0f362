#pragma once
// "qr-scan": runs the invite scanner's camera on a thread of its own while the scan dialog wants
// it, and posts what the camera reports: each picture (`InviteScanPictureTaken`), then the read code
// (`InviteScanned`) or the failure (`InviteScanFailed`), after which it ends.
#include "platform/invite_camera.hpp"
#include "runtime/task.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

//! Starts `camera`'s scan on a new detached thread with a stop flag of its own and forwards its
//! events. Ending, or being aborted, sets the flag and drops the receiver, so the thread ends
//! after its current picture. Without a camera layer it reports that no camera is available.
runtime::Task<void> qr_scan_subscription(AppSender tx, platform::InviteCameraHandle camera);

}  // namespace quorvane::subscriptions
