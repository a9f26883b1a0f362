// The add-server dialog: creating a server, joining one by its invite code, and the invite
// scanner that reads the code from the camera.
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/links.hpp"
#include "state/update/server_handlers.hpp"
#include "state/update/server_opening.hpp"
#include "util/invite_link.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;

}  // namespace

Effect ServerJoiningHandlers::operator()(msg::OpenAddServer&) {
    s.add_server_open = !s.add_server_open;
    // The texts stay for the next opening; a notice of the last attempt does not.
    if (s.add_server_open) s.server_error.reset();
    return Effect::none();
}
Effect ServerJoiningHandlers::operator()(msg::NewServerNameChanged& m) { return store(s.new_server_name, m.text); }
Effect ServerJoiningHandlers::operator()(msg::JoinCodeChanged& m) { return store(s.join_code, m.text); }
Effect ServerJoiningHandlers::operator()(msg::CreateServer&) {
    if (!can_call(state)) return Effect::none();
    std::string name = trimmed(s.new_server_name);
    if (name.empty()) return prompt("Enter a server name");
    auto call = server_call(state, ServerTask::CreateServer);
    return start(with(call, "name", BackendValue(std::move(name))));
}
Effect ServerJoiningHandlers::operator()(msg::ServerCreated& m) {
    if (m.error) return refuse(*m.error);
    s.new_server_name.clear();
    s.server_error.reset();
    s.add_server_open = false;
    state.set_toast(ToastCause::ServerCreated);
    return open_server(state, std::move(m.server_id));
}
Effect ServerJoiningHandlers::operator()(msg::JoinServer&) {
    if (!can_call(state)) return Effect::none();
    std::string code = util::invite_code_from_text(s.join_code);
    if (code.empty()) return Effect::none();
    auto call = server_call(state, ServerTask::JoinByInviteCode);
    return start(with(call, "inviteCode", BackendValue(std::move(code))));
}
Effect ServerJoiningHandlers::operator()(msg::JoinServerDone& m) {
    if (m.error) return refuse(*m.error);
    s.join_code.clear();
    s.server_error.reset();
    s.add_server_open = false;
    state.set_toast(ToastCause::ServerJoined);
    return open_server(state, std::move(m.server_id));
}

// The invite scanner. Opening and closing start afresh; the add-server dialog stays.

Effect ServerJoiningHandlers::operator()(msg::OpenInviteScanner&) {
    s.scan_open = true;
    clear_scan();
    return Effect::none();
}
Effect ServerJoiningHandlers::operator()(msg::CloseInviteScanner&) {
    s.scan_open = false;
    clear_scan();
    return Effect::none();
}
// The camera's reports count only while its scan is wanted: one already on its way when the
// user closed the scanner (or after its failure) must not show, and a code must not join.
Effect ServerJoiningHandlers::operator()(msg::InviteScanPictureTaken& m) {
    if (!scanning()) return Effect::none();
    s.scan_frame = std::make_shared<const std::vector<std::uint8_t>>(std::move(m.picture));
    return Effect::none();
}
Effect ServerJoiningHandlers::operator()(msg::InviteScanFailed& m) {
    if (!scanning()) return Effect::none();
    s.scan_frame.reset();
    s.scan_error = std::move(m.error);
    return Effect::none();
}
// A read code is a link from outside: it passes the links' filter and asks "Join this server?"
// before anything is joined. An invite link ("quorvane://invite/" and a code) counts as the join
// link of its code; any other text stops the scan and says why.
Effect ServerJoiningHandlers::operator()(msg::InviteScanned& m) {
    if (!scanning()) return Effect::none();
    constexpr std::string_view invite_prefix = "quorvane://invite/";
    std::string_view read = text::trim(m.text);
    std::string link = read.starts_with(invite_prefix) ? util::invite_link(read.substr(invite_prefix.size()))
                                                        : std::string(read);
    if (!util::parse_join_link(link)) {
        s.scan_frame.reset();
        s.scan_error = "That QR code is not a server link";
        return Effect::none();
    }
    // The confirmation takes over from the dialog the scan was started in.
    s.scan_open = false;
    s.add_server_open = false;
    clear_scan();
    return emit_message(LinksMsg{msg::OpenLink{std::move(link)}});
}
void ServerJoiningHandlers::clear_scan() {
    s.scan_frame.reset();
    s.scan_error.reset();
}
bool ServerJoiningHandlers::scanning() const { return s.scan_open && !s.scan_error; }

}  // namespace quorvane::update
