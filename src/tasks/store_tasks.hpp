#pragma once
// The jobs of the local stores: each queues its work on the data folder's disk queue when the
// effect runner hands it out (so the files see the steps' order) and ends with its one message.
// Nothing here runs in a step or on the UI thread; a keyring that waits for its unlock prompt
// holds up only the disk queue.
#include "runtime/asio.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! `SavedSessionLoaded` with the token of "session.txt".
runtime::Task<StateMsg> task_load_saved_session(job::LoadSavedSession job);
//! `LocalFileSaved`, with the line for the user when the write failed.
runtime::Task<StateMsg> task_save_session(job::SaveSession job);
runtime::Task<StateMsg> task_save_settings(job::SaveSettings job);
runtime::Task<StateMsg> task_save_panel_sizes(job::SavePanelSizes job);
runtime::Task<StateMsg> task_save_group_keys(job::SaveGroupKeys job);
runtime::Task<StateMsg> task_forget_local_chat(job::ForgetLocalChat job);
//! `VaultUnlocked`: the identity (made when missing), the trust records and the group keys.
runtime::Task<StateMsg> task_unlock_vault(job::UnlockVault job);
//! `PeerVerificationSaved`.
runtime::Task<StateMsg> task_save_verification(job::SaveVerification job);
runtime::Task<StateMsg> task_save_outbox(job::SaveOutbox job);
runtime::Task<StateMsg> task_note_key_publication(job::NoteKeyPublication job);
//! `DirectPageDecrypted`.
runtime::Task<StateMsg> task_decrypt_direct_page(job::DecryptDirectPage job);
//! `DirectBodySealed`.
runtime::Task<StateMsg> task_seal_direct_body(job::SealDirectBody job);

}  // namespace quorvane::tasks
