// What the conversation's line says when one of the user's requests fails: the request that
// failed in the client's words, the backend's own words after them; and no row of any catalogue
// that the visible-lines test allows is a bare placeholder that any text would match.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>

#include "crypto/history.hpp"
#include "crypto/stores/trust_store.hpp"
#include "net/client/client.hpp"
#include "runtime/asio.hpp"
#include "state/msg/vault_contents.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

q::AppState in_a_conversation() {
    q::AppState s;
    q::api::AuthSession session;
    session.user_id = "me";
    session.token = "tok";
    s.connection.session = session;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.crypto.vault_loaded = true;
    s.conversations.selected_conversation_id = "c";
    s.conversations.selected_conversation_kind = "group";
    return s;
}

std::shared_ptr<const msg::VaultContents> unreadable_vault(std::string why) {
    return std::make_shared<const msg::VaultContents>(msg::VaultContents{std::unexpected(std::move(why)), {}, {}});
}

// The copy of a message that went over the live link, on its way to the server.
void copy_in_flight(q::AppState& s) {
    q::crypto::OutboxEntry entry;
    entry.id = "copy-1";
    entry.conversation_id = "c";
    entry.peer_user_id = "u-bob";
    entry.text = "hi";
    s.conversations.outbox = {entry};
    s.conversations.outbox_in_flight = "copy-1";
    s.conversations.outbox_untried.insert("copy-1");
}

// A catalogue row as the visible-lines test reads it: each placeholder stands for some text.
std::regex row_pattern(std::string_view row) {
    static const std::regex placeholder(R"(\\\{[a-z]+\\\})");
    const std::string escaped = std::regex_replace(std::string(row), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    return std::regex("^" + std::regex_replace(escaped, placeholder, ".+") + "$");
}

}  // namespace

TEST(ChatLines, AFailedRequestSaysWhichItWasBeforeTheBackendsWords) {
    using D = q::api::DeviceFailure;
    const struct {
        const char* name;
        std::function<q::StateMsg()> failed;
        q::ChatCause cause;
        const char* shown;
    } cases[] = {
        {"send", [] { return q::MessagesMsg{msg::MessageSent{"Database is down"}}; }, q::ChatCause::SendFailed,
         "Could not send the message: Database is down"},
        {"edit", [] { return q::MessagesMsg{msg::MessageEdited{"Not yours"}}; }, q::ChatCause::EditFailed,
         "Could not edit the message: Not yours"},
        {"delete", [] { return q::MessagesMsg{msg::MessageDeleted{"Not yours"}}; }, q::ChatCause::DeleteFailed,
         "Could not delete the message: Not yours"},
        {"delete for good", [] { return q::MessagesMsg{msg::MessagePurged{"Staff only"}}; }, q::ChatCause::PurgeFailed,
         "Could not delete the message for good: Staff only"},
        {"report", [] { return q::MessagesMsg{msg::ReportMessageDone{"Reports are closed"}}; },
         q::ChatCause::ReportFailed, "Could not report the message: Reports are closed"},
        {"reaction", [] { return q::MessagesMsg{msg::ReactionToggled{"m1", "\xF0\x9F\x91\x8D", "Message not found"}}; },
         q::ChatCause::ReactionFailed, "Could not change the reaction: Message not found"},
        {"direct conversation",
         [] { return q::ConversationsMsg{msg::DirectMessageOpened{std::unexpected(std::string("Not friends"))}}; },
         q::ChatCause::DirectNotOpened, "Could not open the conversation: Not friends"},
        {"support chat",
         [] { return q::ConversationsMsg{msg::SupportDmOpened{std::unexpected(std::string("No staff here"))}}; },
         q::ChatCause::SupportNotOpened, "Could not open the support chat: No staff here"},
        {"mute", [] { return q::ServersMsg{msg::ChannelMuteSet{std::unexpected(std::string("Mutes are down")), true}}; },
         q::ChatCause::MuteFailed, "Could not mute the channel: Mutes are down"},
        {"unmute",
         [] { return q::ServersMsg{msg::ChannelMuteSet{std::unexpected(std::string("Mutes are down")), false}}; },
         q::ChatCause::UnmuteFailed, "Could not unmute the channel: Mutes are down"},
        {"history switch",
         [] {
             return q::SettingsMsg{
                 msg::ConversationStoreSet{std::unexpected(q::client::Failure{
                     q::client::Failure::Kind::Refused, "501: x", 501, "Per-chat history settings are not available"})}};
         },
         q::ChatCause::HistorySettingFailed,
         "Could not change this chat's history setting: Per-chat history settings are not available"},
        // The client's own failures: what did not open, in the client's words.
        {"own key",
         [] { return q::CryptoMsg{msg::VaultUnlocked{"me", unreadable_vault("the key file for secure links is damaged")}}; },
         q::ChatCause::OwnKeyUnreadable, "Key for secure links: the key file for secure links is damaged"},
        {"voice note, no microphone", [] { return q::MessagesMsg{msg::VoiceNoteStarted{D{}}}; },
         q::ChatCause::VoiceNoteDevice, "No microphone found."},
        {"voice note, a stream that did not open",
         [] { return q::MessagesMsg{msg::VoiceNoteStarted{D{D::Device::Microphone, D::Kind::CannotOpen, "device busy"}}}; },
         q::ChatCause::VoiceNoteDevice,
         "Could not open microphone: device busy"},
        {"voice note, too late", [] { return q::MessagesMsg{msg::VoiceNoteStarted{D{D::Device::Microphone, D::Kind::Late}}}; },
         q::ChatCause::VoiceNoteDevice, "Microphone did not start in time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::AppState s = in_a_conversation();
        q::update::reduce(s, c.failed());
        ASSERT_TRUE(s.conversations.chat_line);
        EXPECT_EQ(s.conversations.chat_line->cause, c.cause);
        EXPECT_EQ(q::status::chat_text(s), c.shown);
    }
}

// A message that went over the live link but whose copy for the server could not be sealed: the
// line says why by its kind, in the client's words; the crypto layer's own words go to the log.
TEST(ChatLines, ACopyThatCouldNotBeSealedSaysWhyByItsKind) {
    using K = q::crypto::SealFailure::Kind;
    const struct {
        q::crypto::SealFailure failure;
        q::ChatCause cause;
        std::string shown;
    } cases[] = {
        {{K::PeerHasNoKey, "the other side has no encryption key yet"}, q::ChatCause::CopyPeerHasNoKey,
         "Delivered live only: no copy was saved on the server, because the other side has no encryption key there yet "
         "(they need to open Quorvane once)."},
        {{K::KeyChanged, "Security key changed"}, q::ChatCause::KeyChanged, std::string(q::crypto::security_key_changed)},
        {{K::Other, "Could not save your copy of this message: disk full"}, q::ChatCause::CopyNotSealed,
         "Sent, but its copy for the server's history could not be encrypted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.why);
        q::AppState s = in_a_conversation();
        copy_in_flight(s);
        q::update::reduce(s, q::CryptoMsg{msg::DirectBodySealed{"c", std::nullopt, std::unexpected(c.failure),
                                                                std::nullopt, {}, std::string("copy-1")}});
        EXPECT_TRUE(s.conversations.outbox.empty());
        ASSERT_TRUE(s.conversations.chat_line);
        EXPECT_EQ(s.conversations.chat_line->cause, c.cause);
        EXPECT_EQ(q::status::chat_text(s), c.shown);
    }
}

// The catalogues are the visible-lines test's allow-list: a row that is only placeholders would
// let any text through, a transport's or a library's words included.
TEST(ChatLines, NoCatalogueRowLetsAnyTextThrough) {
    std::vector<std::string_view> rows;
    for (const auto& row : q::status::chat_catalogue())
        if (!row.text.empty()) rows.push_back(row.text);  // an empty row is another catalogue's
    for (const auto& catalogue : {q::status::link_catalogue(), q::status::call_catalogue(), q::status::room_catalogue(),
                                  q::status::device_catalogue(), q::status::share_catalogue(),
                                  q::status::server_catalogue(), q::status::voice_note_catalogue()})
        for (const auto row : catalogue)
            if (!row.empty()) rows.push_back(row);
    for (const auto row : rows) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(std::regex_match("read failed: end of stream", row_pattern(row)));
    }
}
