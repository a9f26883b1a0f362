// The server area's reducer steps on their own: which task each asks for with which arguments,
// and what it changes. The tasks themselves run in servers_loop_test against the backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "net/client/client.hpp"
#include "runtime/runtime.hpp"
#include "state/server_area_lines.hpp"
#include "state/status_lines.hpp"
#include "state/jobs/emit.hpp"
#include "state/update/reduce.hpp"
#include "toasts.hpp"
#include "util/private_home.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
using q::api::BackendValue;

namespace {

//! A refusal of the backend in its own words.
q::client::Failure refusal(std::string message) {
    return q::client::Failure{q::client::Failure::Kind::Refused, "403: " + message, 403, message};
}

//! What the server area's line says, as its cause.
std::optional<q::ServerCause> cause_of(const q::AppState& s) {
    if (!s.servers.server_line) return std::nullopt;
    return s.servers.server_line->cause;
}

struct Signed {
    PrivateHome home;
    q::runtime::Runtime rt{1};
    q::AppState s;
    Signed() {
        s.local.data_dir = home.data_dir();
        s.crypto.vault_loaded = true;  // the sign-in's job loaded the account's keys
        s.connection.client = std::make_shared<q::client::ApiClient>(rt.executor(), "http://127.0.0.1:1");
        q::api::AuthSession session;
        session.token = "tok";
        session.user_id = "u1";
        s.connection.session = session;
        q::api::Server g;
        g.server_id = "g";
        g.name = "Guild";
        g.is_owner = true;
        g.custom_slug = "gld";
        s.servers.servers = {g};
    }
    q::Effect step(q::ServersMsg m) { return q::update::reduce(s, q::StateMsg{std::move(m)}); }
    q::Effect step(q::RolesMsg m) { return q::update::reduce(s, q::StateMsg{std::move(m)}); }
    q::Effect step(q::ResultMsg m) { return q::update::reduce(s, q::StateMsg{std::move(m)}); }
};

const q::job::Call<q::ServerTask>* call_of(const q::Effect& e) {
    const auto* job = e.job();
    if (!job) return nullptr;
    const auto* area = std::get_if<q::ServersJob>(job);
    return area ? std::get_if<q::job::Call<q::ServerTask>>(area) : nullptr;
}

BackendValue arg(const q::Effect& e, const char* key) {
    const auto* call = call_of(e);
    if (!call) return {};
    auto it = call->args.find(key);
    return it == call->args.end() ? BackendValue() : it->second;
}

q::api::Channel channel(std::string id, std::string type) {
    q::api::Channel c;
    c.conversation_id = std::move(id);
    c.name = "n-" + c.conversation_id;
    c.channel_type = std::move(type);
    return c;
}

q::api::Role role(std::string id, std::int64_t position, std::uint32_t permissions = 0) {
    q::api::Role r;
    r.role_id = std::move(id);
    r.name = "role " + r.role_id;
    r.position = position;
    r.permissions = permissions;
    return r;
}

}  // namespace

TEST(ServersReducer, SelectChannelOpensItWithItsBatchInOrder) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.s.servers.channels = {channel("c-text", "text"), channel("c-voice", "voice"), channel("c-cap", "Voice")};
    t.s.conversations.selected_conversation_id = "c-old";
    t.s.conversations.typing_active = true;

    const auto effect = t.step(msg::SelectChannel{"c-voice"});
    const auto& c = t.s.conversations;
    EXPECT_EQ(c.selected_conversation_id, "c-voice");
    EXPECT_EQ(c.selected_conversation_kind, "voice");
    EXPECT_EQ(c.selected_conversation_title, "n-c-voice");
    EXPECT_TRUE(c.messages_loading);
    EXPECT_FALSE(c.typing_active);
    EXPECT_EQ(t.s.servers.selected_server_id, "g");
    EXPECT_EQ(t.s.navigation.section, q::SectionServer);

    // Typing withdrawn from the conversation left, then storage, read mark, the group key and,
    // for a voice channel, the follow-up that joins its room.
    const auto* batch = std::get_if<std::vector<q::Effect>>(&effect.kind);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 5u);
    using Task = q::ConversationTask;
    auto conversation_call = [&](std::size_t i) {
        return std::get<q::job::Call<Task>>(std::get<q::ConversationJob>(*std::get<q::JobBox>((*batch)[i].kind)));
    };
    auto conversation_of = [](const q::job::Call<Task>& c) { return *c.args.at("conversationId").as_string(); };
    const auto typing = conversation_call(0);
    EXPECT_EQ(typing.task, Task::SetTyping);
    EXPECT_EQ(conversation_of(typing), "c-old");
    EXPECT_EQ(typing.args.at("typing"), q::api::BackendValue(false));
    EXPECT_EQ(conversation_call(1).task, Task::LoadConversationStore);
    EXPECT_EQ(conversation_of(conversation_call(1)), "c-voice");
    EXPECT_EQ(conversation_call(2).task, Task::MarkRead);
    EXPECT_EQ(conversation_of(conversation_call(2)), "c-voice");
    EXPECT_FALSE((*batch)[3].is_none());
    const auto& join = *std::get<q::job::Emit>(*std::get<q::JobBox>((*batch)[4].kind)).msg;
    EXPECT_TRUE(std::holds_alternative<msg::JoinVoice>(std::get<q::CallsMsg>(join)));

    // In that room already, the channel only opens again; another voice room is joined anew.
    const auto batch_size = [](const q::Effect& e) { return std::get<std::vector<q::Effect>>(e.kind).size(); };
    t.s.voice.voice_channel_id = "c-voice";
    EXPECT_EQ(batch_size(t.step(msg::SelectChannel{"c-voice"})), 4u);
    t.s.voice.voice_channel_id = "c-elsewhere";
    EXPECT_EQ(batch_size(t.step(msg::SelectChannel{"c-voice"})), 5u);

    // 'Voice' is not a voice channel and joins nothing; an unknown id changes nothing.
    t.s.voice.voice_channel_id.reset();
    EXPECT_EQ(batch_size(t.step(msg::SelectChannel{"c-cap"})), 4u);
    EXPECT_EQ(t.s.conversations.selected_conversation_kind, "channel");
    EXPECT_TRUE(t.step(msg::SelectChannel{"nope"}).is_none());
    EXPECT_EQ(t.s.conversations.selected_conversation_id, "c-cap");
}

TEST(ServersReducer, SelectServerAndServerDeliveries) {
    Signed t;
    EXPECT_TRUE(t.step(msg::SelectServer{"missing"}).is_none());
    EXPECT_EQ(t.s.navigation.section, q::SectionDirect);
    t.step(msg::SelectServer{"g"});
    t.step(msg::OpenServerSettings{});
    t.s.servers.channels = {channel("c", "text")};
    // Selecting the selected server again keeps the window and the channels.
    t.step(msg::OpenAddServer{});
    t.step(msg::SelectServer{"g"});
    EXPECT_TRUE(t.s.servers.server_settings_open);
    EXPECT_EQ(t.s.servers.channels.size(), 1u);
    EXPECT_FALSE(t.s.servers.add_server_open);

    // While the window is open a delivery keeps the texts being edited.
    t.step(msg::ServerNameChanged{"typing"});
    auto renamed = t.s.servers.servers;
    renamed[0].name = "Elsewhere";
    renamed[0].custom_slug = "else";
    t.step(msg::MyServersLoaded{renamed});
    EXPECT_EQ(t.s.servers.server_name_input, "typing");
    EXPECT_EQ(t.s.servers.custom_slug_input, "gld");
    // A delivery without the server deselects it and goes home, saying why.
    t.step(msg::MyServersLoaded{{}});
    EXPECT_FALSE(t.s.servers.selected_server_id);
    EXPECT_FALSE(t.s.servers.server_settings_open);
    EXPECT_TRUE(t.s.servers.channels.empty());
    EXPECT_EQ(t.s.navigation.section, q::SectionDirect);
    EXPECT_EQ(q::testing::shown_toast(t.s), "You are no longer a member of \"Elsewhere\"");
}

bool leaves_voice(const q::Effect& e) {
    if (const auto* list = std::get_if<std::vector<q::Effect>>(&e.kind)) return std::ranges::any_of(*list, leaves_voice);
    const auto* job = e.job();
    const auto* emit = job ? std::get_if<q::job::Emit>(job) : nullptr;
    const auto* calls = emit ? std::get_if<q::CallsMsg>(&*emit->msg) : nullptr;
    return calls && std::holds_alternative<msg::LeaveVoice>(*calls);
}

// A server that goes takes its open channel and its voice room with it; another conversation
// open at the time stays, and the user's own deletion says so in its own words.
TEST(ServersReducer, AServerThatGoesClosesWhatWasOpenOfIt) {
    struct Case {
        const char* open;  // the conversation open when the server goes
        bool in_room;      // the user is in the server's voice room
        bool deleting;     // the user's own deletion is under way
        bool stays_open;
        const char* toast;
    };
    const Case cases[] = {
        {"c", false, false, false, "You are no longer a member of \"Guild\""},
        {"v", true, false, false, "You are no longer a member of \"Guild\""},
        {"dm", false, false, true, "You are no longer a member of \"Guild\""},
        {"c", false, true, false, "Deleted \"Guild\""},
    };
    for (const auto& c : cases) {
        Signed t;
        t.step(msg::SelectServer{"g"});
        t.s.servers.channels = {channel("c", "text"), channel("v", "voice")};
        t.s.conversations.selected_conversation_id = c.open;
        t.s.conversations.selected_conversation_kind = std::string(c.open) == "dm" ? "direct" : "channel";
        t.s.conversations.messages.resize(2);
        if (c.in_room) t.s.voice.voice_channel_id = "v";
        if (c.deleting) t.s.servers.deleting_server_id = "g";
        const auto effect = t.step(msg::MyServersLoaded{{}});
        EXPECT_EQ(t.s.conversations.selected_conversation_id.has_value(), c.stays_open) << c.open;
        EXPECT_EQ(t.s.conversations.messages.empty(), !c.stays_open) << c.open;
        EXPECT_EQ(t.s.navigation.section, q::SectionDirect) << c.open;
        EXPECT_EQ(q::testing::shown_toast(t.s), c.toast) << c.open;
        EXPECT_FALSE(t.s.servers.selected_server_id) << c.open;
        // Leaving the room is asked for when the user was in it.
        EXPECT_EQ(leaves_voice(effect), c.in_room) << c.open;
    }
}

TEST(ServersReducer, CreateChannelNamesAndTheForm) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.step(msg::OpenCreateChannel{});
    t.step(msg::NewChannelNameChanged{"Off Topic"});
    EXPECT_EQ(t.s.servers.new_channel_name, "off-topic");
    t.step(msg::NewChannelNameChanged{" x "});
    EXPECT_EQ(t.s.servers.new_channel_name, "-x-");
    auto created = t.step(msg::CreateChannel{});
    EXPECT_EQ(arg(created, "name"), BackendValue("x"));
    EXPECT_EQ(arg(created, "channelType"), BackendValue("text"));
    EXPECT_TRUE(arg(created, "categoryId").is_null());
    t.step(msg::DialogInputChanged{""});
    EXPECT_FALSE(t.s.servers.new_channel_category);
    t.step(msg::NewChannelNameChanged{"---"});
    EXPECT_TRUE(t.step(msg::CreateChannel{}).is_none());
    EXPECT_EQ(cause_of(t.s), q::ServerCause::EnterChannelName);
    // Opened twice it closes and keeps the name; opened again it starts empty.
    t.step(msg::OpenCreateChannel{});
    EXPECT_FALSE(t.s.servers.create_channel_open);
    EXPECT_EQ(t.s.servers.new_channel_name, "---");
    EXPECT_FALSE(t.step(msg::OpenCreateChannel{}).is_none());  // asks for the categories
    EXPECT_EQ(t.s.servers.new_channel_name, "");
}

TEST(ServersReducer, OwnerChecksAndTheRenameOrder) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.s.servers.servers[0].is_owner = false;
    t.step(msg::ServerNameChanged{""});
    EXPECT_TRUE(t.step(msg::RenameServer{}).is_none());
    EXPECT_EQ(cause_of(t.s), q::ServerCause::OnlyOwnerRenames);
    t.step(msg::PickServerIcon{});
    EXPECT_EQ(cause_of(t.s), q::ServerCause::OnlyOwnerChangesIcon);
    t.s.servers.servers[0].is_owner = true;
    t.step(msg::ServerNameChanged{"   "});
    t.step(msg::RenameServer{});
    EXPECT_EQ(cause_of(t.s), q::ServerCause::EnterServerName);
    // The icon: picking opens the dialog, but not while an upload runs; a file over 2 MiB is refused.
    EXPECT_FALSE(t.step(msg::PickServerIcon{}).is_none());
    t.s.servers.server_icon_busy = true;
    t.s.servers.server_line.reset();
    EXPECT_TRUE(t.step(msg::PickServerIcon{}).is_none());
    EXPECT_FALSE(t.s.servers.server_line);
    t.step(msg::ServerIconPicked{{q::PickedImage::Kind::TooLarge, {}, {}}});
    EXPECT_EQ(cause_of(t.s), q::ServerCause::IconTooLarge);
}

TEST(ServersReducer, RolePermissionsAndEditor) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.s.servers.roles = {role("r1", 0, 0x1C3)};
    // Flips XOR the mask sent last until the role list shows it.
    EXPECT_EQ(arg(t.step(msg::SetRolePermission{"r1", 8}), "permissions"), BackendValue(double(0x1CB)));
    EXPECT_EQ(arg(t.step(msg::SetRolePermission{"r1", 2}), "permissions"), BackendValue(double(0x1C9)));
    auto delivered = t.s.servers.roles;
    t.step(msg::RolesLoaded{delivered, "g"});  // fetched before the flips landed
    EXPECT_EQ(arg(t.step(msg::SetRolePermission{"r1", 8}), "permissions"), BackendValue(double(0x1C1)));
    delivered[0].permissions = 0x1C1;
    t.step(msg::RolesLoaded{delivered, "g"});
    EXPECT_TRUE(t.s.servers.pending_role_permissions.empty());
    // A refused change is forgotten: the next flip starts from the delivered mask.
    t.step(msg::SetRolePermission{"r1", 16});
    t.step(msg::RoleUpdated{refusal("denied"), "r1"});
    EXPECT_EQ(t.s.servers.server_line, (q::ServerLine{q::ServerCause::RoleNotChanged, refusal("denied")}));
    EXPECT_EQ(arg(t.step(msg::SetRolePermission{"r1", 16}), "permissions"), BackendValue(double(0x1D1)));
    // The four switches without a backend bit, and an unknown role.
    for (std::int32_t bit : {1, 64, 128, 256}) {
        t.s.servers.server_line.reset();
        EXPECT_TRUE(t.step(msg::SetRolePermission{"r1", bit}).is_none()) << bit;
        EXPECT_EQ(cause_of(t.s), q::ServerCause::PermissionNotStored);
    }
    EXPECT_TRUE(t.step(msg::SetRolePermission{"nope", 8}).is_none());

    // The editor: an unknown id keeps the name text; deleting the edited role closes it.
    t.step(msg::EditRole{"r1"});
    EXPECT_EQ(t.s.servers.role_name_input, "role r1");
    t.step(msg::EditRole{"ghost"});
    EXPECT_EQ(t.s.servers.role_name_input, "role r1");
    t.step(msg::AskDeleteRole{"ghost"});
    t.step(msg::DeleteRole{"ghost"});
    EXPECT_FALSE(t.s.servers.editing_role_id);
    EXPECT_FALSE(t.s.servers.confirm_delete_role_id);
    t.step(msg::RoleNameInputChanged{"  Mods "});
    EXPECT_TRUE(t.step(msg::SaveRole{}).is_none());  // no role open
    t.step(msg::EditRole{"r1"});
    t.step(msg::RoleNameInputChanged{"  Mods "});
    EXPECT_EQ(arg(t.step(msg::SaveRole{}), "name"), BackendValue("Mods"));
    // The member flyout opens and closes.
    t.step(msg::SelectRole{"u2"});
    EXPECT_EQ(t.s.servers.role_flyout_id, "u2");
    t.step(msg::SelectRole{"u2"});
    EXPECT_FALSE(t.s.servers.role_flyout_id);
}

TEST(ServersReducer, OverwriteGridRoleAndSegments) {
    struct Case {
        std::vector<std::int64_t> positions;
        std::optional<std::string> opens_on;
    };
    for (const auto& c : std::vector<Case>{{{1, 0, 2}, "r1"}, {{1, 2}, "r0"}, {{}, std::nullopt}}) {
        Signed t;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            t.s.servers.roles.push_back(role("r" + std::to_string(i), c.positions[i]));
        t.step(msg::OpenChannelOverwrites{"c1"});
        EXPECT_EQ(t.s.servers.overwrite_role_id, c.opens_on);
        if (!c.opens_on) {
            EXPECT_TRUE(t.step(msg::SetOverwriteState{4, 1}).is_none());
        }
    }
    Signed t;
    t.s.servers.roles = {role("r0", 0)};
    t.step(msg::OpenChannelOverwrites{"c1"});
    // A stale list for another channel is dropped; an entry of two empty sets is skipped.
    t.step(msg::OverwritesLoaded{std::nullopt, "c0", {{"r0", 1, 0}}});
    EXPECT_TRUE(t.s.servers.overwrites.empty());
    t.step(msg::OverwritesLoaded{std::nullopt, "c1", {{"r0", 2, 0}, {"r9", 0, 0}}});
    ASSERT_EQ(t.s.servers.overwrites.size(), 1u);
    auto second = t.step(msg::SetOverwriteState{4, 2});
    EXPECT_EQ(arg(second, "allow"), BackendValue(2.0));
    EXPECT_EQ(arg(second, "deny"), BackendValue(4.0));
    EXPECT_EQ(arg(second, "targetType"), BackendValue("role"));
}

// Each segment sets its own state, whatever the bit held before: the ✕ of an inherited bit
// denies it, it never steps on to Allow.
TEST(ServersReducer, EachOverwriteSegmentSetsItsOwnState) {
    using Sets = std::pair<std::uint32_t, std::uint32_t>;
    struct Case {
        Sets before;
        std::int32_t state;
        std::optional<Sets> saved;  // none: nothing changes, nothing is sent
    };
    const std::vector<Case> cases{
        {{0, 0}, 2, Sets{0, 4}},   // inherited, then ✕: denied
        {{0, 0}, 1, Sets{4, 0}},   // inherited, then ✓: allowed
        {{0, 0}, 0, std::nullopt}, // inherited, then —: as it was
        {{4, 0}, 2, Sets{0, 4}},   // allowed, then ✕
        {{4, 0}, 0, Sets{0, 0}},   // allowed, then —: the overwrite goes
        {{0, 4}, 1, Sets{4, 0}},   // denied, then ✓
        {{0, 4}, 2, std::nullopt}, // the lit segment again
        {{6, 4}, 1, Sets{6, 0}},   // shown as Allow with both set: ✓ takes the deny away
        {{2, 8}, 2, Sets{2, 12}},  // the role's other bits stay
        {{0, 0}, 3, std::nullopt}, // no such segment
    };
    for (const auto& c : cases) {
        Signed t;
        t.s.servers.roles = {role("r0", 0)};
        t.step(msg::OpenChannelOverwrites{"c1"});
        t.step(msg::OverwritesLoaded{std::nullopt, "c1", {{"r0", c.before.first, c.before.second}}});
        const auto effect = t.step(msg::SetOverwriteState{4, c.state});
        const std::string what = std::to_string(c.before.first) + "/" + std::to_string(c.before.second) + " -> " +
                                 std::to_string(c.state);
        if (!c.saved) {
            EXPECT_TRUE(effect.is_none()) << what;
            continue;
        }
        EXPECT_EQ(arg(effect, "allow"), BackendValue(static_cast<double>(c.saved->first))) << what;
        EXPECT_EQ(arg(effect, "deny"), BackendValue(static_cast<double>(c.saved->second))) << what;
        // Two empty sets leave the role unmarked; anything else is kept for the grid.
        const bool marked = c.saved->first != 0 || c.saved->second != 0;
        EXPECT_EQ(t.s.servers.overwrites.contains("r0"), marked) << what;
    }
}

TEST(ServersReducer, DeletingTheOpenChannelClosesItAtOnce) {
    Signed t;
    t.s.conversations.selected_conversation_id = "c1";
    t.s.conversations.selected_conversation_kind = "channel";
    t.s.conversations.messages.resize(3);
    t.s.conversations.pinned_messages.resize(2);
    t.s.conversations.conversation_overlay_open = true;  // its pinned-messages panel is open
    EXPECT_NE(call_of(t.step(msg::DeleteChannel{"c1"})), nullptr);
    EXPECT_FALSE(t.s.conversations.selected_conversation_id);
    EXPECT_TRUE(t.s.conversations.messages.empty());
    EXPECT_TRUE(t.s.conversations.pinned_messages.empty());
    EXPECT_FALSE(t.s.conversations.conversation_overlay_open);

    t.step(msg::ChannelDeleted{std::nullopt});
    // Another channel's deletion leaves the open one and its panel alone.
    t.s.conversations.selected_conversation_id = "c2";
    t.s.conversations.conversation_overlay_open = true;
    t.step(msg::DeleteChannel{"c3"});
    EXPECT_EQ(t.s.conversations.selected_conversation_id, "c2");
    EXPECT_TRUE(t.s.conversations.conversation_overlay_open);
}

// The uploaded icon is fetched at once; one uploaded again under the same address replaces
// the picture the cache held.
TEST(ServersReducer, ANewServerIconIsFetchedAtOnce) {
    Signed t;
    const std::string url = "http://127.0.0.1:1/files/icon-1";
    t.s.images.image_cache.insert_or_assign(url, std::make_shared<const std::vector<std::uint8_t>>(3, 1));
    const auto effect = t.step(msg::ServerIconSet{std::nullopt, "g", url});
    EXPECT_EQ(q::testing::shown_toast(t.s), "Server icon updated");
    EXPECT_EQ(t.s.servers.servers[0].icon_url, url);
    EXPECT_FALSE(t.s.images.image_cache.contains(url));
    EXPECT_TRUE(t.s.images.images_in_flight.contains(url));
    std::vector<const q::Effect*> pending{&effect};
    std::vector<std::string> downloads;
    while (!pending.empty()) {
        const q::Effect* e = pending.back();
        pending.pop_back();
        if (const auto* list = std::get_if<std::vector<q::Effect>>(&e->kind))
            for (const auto& inner : *list) pending.push_back(&inner);
        if (const auto* job = e->job())
            if (const auto* area = std::get_if<q::FriendsJob>(job))
                if (const auto* d = std::get_if<q::job::DownloadImage>(area)) downloads.push_back(d->url);
    }
    EXPECT_EQ(downloads, std::vector<std::string>{url});
    // A removal or a failed upload fetches nothing.
    EXPECT_TRUE(t.step(msg::ServerIconSet{refusal("too big"), "g", ""}).is_none());
    EXPECT_EQ(t.s.servers.server_line, (q::ServerLine{q::ServerCause::IconFailed, refusal("too big")}));
}

// The owner's switches tell a failure in a toast that says which was asked, and keep the server
// as it was.
TEST(ServersReducer, AFailedOwnerSwitchSaysWhichInAToast) {
    struct Case {
        q::ServersMsg done;
        const char* says;
    };
    const Case cases[] = {
        {msg::ServerDescriptionSet{refusal("Too long"), "g", "x"}, "Could not change the description: Too long"},
        {msg::OwnershipTransferred{refusal("Not a member"), "g"}, "Could not transfer the server: Not a member"},
        {msg::WelcomeChannelSet{refusal("No such channel"), "g", "c9"}, "Could not change the welcome channel: No such channel"},
        {msg::InvitesPausedSet{refusal("Locked"), "g", true}, "Could not pause the invites: Locked"},
        {msg::InvitesPausedSet{refusal("Locked"), "g", false}, "Could not resume the invites: Locked"},
    };
    for (const auto& c : cases) {
        Signed t;
        t.s.servers.description_busy = t.s.servers.ownership_busy = t.s.servers.welcome_channel_busy =
            t.s.servers.invites_paused_busy = true;
        const q::api::Server before = t.s.servers.servers[0];
        t.step(c.done);
        EXPECT_EQ(q::testing::last_toast(t.s), c.says);
        EXPECT_EQ(t.s.servers.servers[0], before) << c.says;
        EXPECT_FALSE(t.s.servers.server_line) << c.says;
    }
}

TEST(ServersReducer, NothingWithoutASession) {
    Signed t;
    t.s.connection.session.reset();
    t.step(msg::SelectServer{"g"});
    for (q::ServersMsg m : std::vector<q::ServersMsg>{msg::CreateServer{}, msg::JoinServer{}, msg::RenameServer{},
                                                     msg::DeleteServer{}, msg::KickMember{"u"}, msg::MuteMember{"u", 0},
                                                     msg::SetCustomSlug{}, msg::LoadCategories{}}) {
        EXPECT_TRUE(t.step(std::move(m)).is_none());
    }
    EXPECT_FALSE(t.s.servers.server_line);
}

TEST(ServersReducer, ChannelMuteFlipsTheListedFlagAtOnceAndMutesForAnHour) {
    struct Case {
        const char* what;
        std::optional<bool> listed;  // the open channel's flag in the list; none when not listed
        bool sent;
    } cases[] = {{"unmuted channel", false, true}, {"muted channel", true, false}, {"not in the list", std::nullopt, true}};
    for (const auto& c : cases) {
        Signed t;
        t.s.conversations.selected_conversation_id = "c-1";
        if (c.listed) {
            t.s.servers.channels = {channel("c-1", "text")};
            t.s.servers.channels[0].muted = *c.listed;
        }
        const q::Effect e = t.step(msg::ToggleChannelMute{});
        ASSERT_TRUE(call_of(e)) << c.what;
        EXPECT_EQ(call_of(e)->task, q::ServerTask::SetChannelMute);
        EXPECT_EQ(arg(e, "scope"), BackendValue("conversation"));
        EXPECT_EQ(arg(e, "targetId"), BackendValue("c-1"));
        EXPECT_EQ(arg(e, "muted"), BackendValue(c.sent)) << c.what;
        EXPECT_EQ(call_of(e)->args.contains("durationHours"), c.sent) << c.what;
        if (c.sent) {
            EXPECT_EQ(arg(e, "durationHours"), BackendValue(1.0));
        }
        if (c.listed) {
            EXPECT_EQ(t.s.servers.channels[0].muted, c.sent) << c.what;
        }
    }
    Signed none;
    EXPECT_TRUE(none.step(msg::ToggleChannelMute{}).is_none());  // no open conversation

    // The result: a toast either way; a failure goes to the error line and keeps the flag.
    Signed t;
    t.step(msg::ChannelMuteSet{true});
    EXPECT_EQ(q::testing::shown_toast(t.s), "Channel muted for 1h");
    t.step(msg::ChannelMuteSet{false});
    EXPECT_EQ(q::testing::last_toast(t.s), "Channel unmuted");
    t.step(msg::ChannelMuteSet{std::unexpected(refusal("Mutes are down")), true});
    EXPECT_EQ(q::status::chat_text(t.s), "Could not mute the channel: Mutes are down");
}

TEST(ServersReducer, InviteQrSwitch) {
    Signed t;
    t.step(msg::SetInviteQrShown{1});
    EXPECT_TRUE(t.s.servers.invite_qr_shown);
    t.step(msg::SetInviteQrShown{0});
    EXPECT_FALSE(t.s.servers.invite_qr_shown);
}

TEST(ServersReducer, OwnRightsStayWithTheirServer) {
    Signed t;
    q::api::Server other;
    other.server_id = "h";
    t.s.servers.servers.push_back(other);
    t.step(msg::SelectServer{"g"});
    t.step(msg::MyPermissionsLoaded{511, "g"});
    EXPECT_EQ(t.s.servers.my_permissions, 511u);
    // A late answer for another server changes nothing; the same server again keeps them.
    t.step(msg::MyPermissionsLoaded{2, "h"});
    t.step(msg::SelectServer{"g"});
    EXPECT_EQ(t.s.servers.my_permissions, 511u);
    // Another server starts with none until its own arrive.
    t.step(msg::SelectServer{"h"});
    EXPECT_EQ(t.s.servers.my_permissions, 0u);
    t.step(msg::MyPermissionsLoaded{2, "h"});
    EXPECT_EQ(t.s.servers.my_permissions, 2u);
}

// The status line says itself whether it reports a failure: a prompt to fill something in is
// not one, a refusal is one whatever its words.
TEST(ServersReducer, TheStatusLineCarriesItsKind) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    struct Case {
        const char* what;
        std::function<void(Signed&)> act;
        std::string text;
        bool prompt;
    };
    const std::vector<Case> cases{
        {"blank server name", [](Signed& s) { s.step(msg::ServerNameChanged{"  "}); s.step(msg::RenameServer{}); },
         "Enter a server name", true},
        {"blank channel name", [](Signed& s) { s.step(msg::NewChannelNameChanged{"--"}); s.step(msg::CreateChannel{}); },
         "Enter a channel name", true},
        {"taken slug", [](Signed& s) { s.step(msg::CustomSlugDone{refusal("Slug already taken"), "g", ""}); },
         "Could not set the custom URL: Slug already taken", false},
        {"kept slug", [](Signed& s) { s.step(msg::CustomSlugDone{refusal("Slugs are locked"), "g", "", true}); },
         "Could not clear the custom URL: Slugs are locked", false},
        {"refused mute", [](Signed& s) { s.step(msg::MemberMuteDone{refusal("Not a member"), 2}); },
         "Could not mute the member: Not a member", false},
        {"refused unmute", [](Signed& s) { s.step(msg::MemberMuteDone{refusal("Not muted"), 0}); },
         "Could not unmute the member: Not muted", false},
        {"refused kick", [](Signed& s) { s.step(msg::KickMemberDone{refusal("Cannot kick the owner")}); },
         "Could not kick the member: Cannot kick the owner", false},
        {"refused move", [](Signed& s) { s.step(msg::ChannelMoved{refusal("Already first")}); },
         "Could not move the channel: Already first", false},
        {"refused new code", [](Signed& s) { s.step(msg::InviteCodeRegenerated{refusal("Slow down")}); },
         "Could not make a new invite code: Slow down", false},
        {"unreadable new server",
         [](Signed& s) { s.step(msg::ServerCreated{q::client::Failure{q::client::Failure::Kind::BadReply, "not a text"}, ""}); },
         "Could not create the server: The server sent a reply that could not be read", false},
        {"refused join", [](Signed& s) { s.step(msg::JoinServerDone{refusal("Invites are paused"), ""}); },
         "Could not join the server: Invites are paused", false},
        {"refused overwrite", [](Signed& s) { s.step(msg::OverwriteSet{refusal("Missing permission")}); },
         "Could not change the channel's permission: Missing permission", false},
        {"unloaded overwrites",
         [](Signed& s) { s.step(msg::OverwritesLoaded{refusal("Channel not found"), "c1", {}}); },
         "Could not load the channel's permissions: Channel not found", false},
        {"refused role grant", [](Signed& s) { s.step(msg::MemberRoleToggled{refusal("Nope"), "u2", "r1"}); },
         "Could not change the member's roles: Nope", false},
        {"refused role", [](Signed& s) { s.step(msg::RoleCreated{refusal("Too many roles")}); },
         "Could not create the role: Too many roles", false},
        {"refused deletion", [](Signed& s) { s.step(msg::RoleUpdated{refusal("Role in use"), std::nullopt, true}); },
         "Could not delete the role: Role in use", false},
        {"unreached role change",
         [](Signed& s) {
             s.step(msg::RoleUpdated{q::client::Failure{q::client::Failure::Kind::Network, "request failed: x", 0, "",
                                                        q::client::Failure::Cause::Unreached}});
         },
         "Could not change the role: Network error \u2014 check your connection and try again", false},
    };
    for (const auto& c : cases) {
        c.act(t);
        EXPECT_EQ(q::status::server_area_text(t.s), c.text) << c.what;
        ASSERT_TRUE(t.s.servers.server_line) << c.what;
        EXPECT_EQ(q::is_prompt(t.s.servers.server_line->cause), c.prompt) << c.what;
    }
}

TEST(ServersReducer, AChannelIsDeletedAfterItsQuestionAndOnceAtATime) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.step(msg::AskDeleteChannel{"c1"});
    EXPECT_EQ(t.s.servers.confirm_delete_channel_id, "c1");
    t.step(msg::AskDeleteChannel{""});
    EXPECT_FALSE(t.s.servers.confirm_delete_channel_id);
    t.step(msg::AskDeleteChannel{"c1"});
    const auto first = t.step(msg::DeleteChannel{"c1"});
    EXPECT_EQ(arg(first, "conversationId"), BackendValue("c1"));
    EXPECT_FALSE(t.s.servers.confirm_delete_channel_id);
    EXPECT_EQ(t.s.servers.deleting_channel_id, "c1");
    // A repeat, or another channel, waits for the result.
    EXPECT_TRUE(t.step(msg::DeleteChannel{"c1"}).is_none());
    EXPECT_TRUE(t.step(msg::DeleteChannel{"c2"}).is_none());
    t.step(msg::ChannelDeleted{refusal("Channel not found")});
    EXPECT_FALSE(t.s.servers.deleting_channel_id);
    EXPECT_EQ(t.s.servers.server_line, (q::ServerLine{q::ServerCause::ChannelDeleteFailed, refusal("Channel not found")}));
    EXPECT_EQ(arg(t.step(msg::DeleteChannel{"c2"}), "conversationId"), BackendValue("c2"));
    // Closing the window takes an open question back.
    t.step(msg::ChannelDeleted{std::nullopt});
    t.step(msg::OpenServerSettings{});
    t.step(msg::AskDeleteChannel{"c3"});
    t.step(msg::OpenServerSettings{});
    EXPECT_FALSE(t.s.servers.confirm_delete_channel_id);
}

TEST(ServersReducer, ARoleChipTakesNoClickWhileItsChangeRuns) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    const auto first = t.step(msg::ToggleMemberRole{"u2", "r1"});
    ASSERT_NE(call_of(first), nullptr);
    EXPECT_EQ(call_of(first)->target_id, "u2");
    EXPECT_EQ(call_of(first)->value, "r1");
    EXPECT_TRUE(t.step(msg::ToggleMemberRole{"u2", "r1"}).is_none());
    // Another role of the member, or the role of another member, is its own chip.
    EXPECT_NE(call_of(t.step(msg::ToggleMemberRole{"u2", "r2"})), nullptr);
    EXPECT_NE(call_of(t.step(msg::ToggleMemberRole{"u3", "r1"})), nullptr);
    // The result frees the chip, failed or not.
    t.step(msg::MemberRoleToggled{refusal("denied"), "u2", "r1"});
    EXPECT_NE(call_of(t.step(msg::ToggleMemberRole{"u2", "r1"})), nullptr);
    t.step(msg::MemberRoleToggled{std::nullopt, "u2", "r2"});
    EXPECT_FALSE(t.s.servers.pending_role_toggles.contains(q::role_toggle_key("u2", "r2")));
    EXPECT_TRUE(t.s.servers.pending_role_toggles.contains(q::role_toggle_key("u2", "r1")));
}

TEST(ServersReducer, ServerDeletionHoldsItsQuestionAndNamesItsServer) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.step(msg::OpenServerSettings{});
    t.step(msg::ToggleDeleteServerConfirm{});
    ASSERT_NE(call_of(t.step(msg::DeleteServer{})), nullptr);
    EXPECT_EQ(t.s.servers.deleting_server_id, "g");
    // Neither a repeat nor Cancel acts while it runs.
    EXPECT_TRUE(t.step(msg::DeleteServer{}).is_none());
    t.step(msg::ToggleDeleteServerConfirm{});
    EXPECT_TRUE(t.s.servers.confirm_delete_server);
    t.step(msg::ServerDeleted{refusal("Storage offline"), "g"});
    EXPECT_EQ(t.s.servers.server_line, (q::ServerLine{q::ServerCause::DeleteFailed, refusal("Storage offline"), "Guild"}));
    EXPECT_EQ(q::status::server_area_text(t.s), "Could not delete \"Guild\": Storage offline");
    EXPECT_FALSE(t.s.servers.deleting_server_id);
    EXPECT_FALSE(t.s.servers.confirm_delete_server);
    t.step(msg::ToggleDeleteServerConfirm{});
    ASSERT_NE(call_of(t.step(msg::DeleteServer{})), nullptr);
    t.step(msg::ServerDeleted{std::nullopt, "g"});
    EXPECT_EQ(q::testing::shown_toast(t.s), "Deleted \"Guild\"");
    EXPECT_FALSE(t.s.servers.server_settings_open);
    EXPECT_FALSE(t.s.servers.selected_server_id);
}

TEST(ServersReducer, OverwritesTheBackendCannotKeepAndARefusedSave) {
    Signed t;
    t.s.servers.roles = {role("r0", 0)};
    t.step(msg::OpenChannelOverwrites{"c1"});
    t.step(msg::OverwritesLoaded{std::nullopt, "c1", {}});
    for (std::int32_t bit : {1, 64, 128, 256}) {
        EXPECT_TRUE(t.step(msg::SetOverwriteState{bit, 1}).is_none()) << bit;
        EXPECT_TRUE(t.s.servers.overwrites.empty()) << bit;
    }
    // A refused save asks for the channel's overwrites again, which put the grid back.
    t.step(msg::SetOverwriteState{2, 1});
    EXPECT_EQ(t.s.servers.overwrites.at("r0").first, 2u);
    const auto reload = t.step(msg::OverwriteSet{refusal("Missing permission")});
    ASSERT_NE(call_of(reload), nullptr);
    EXPECT_EQ(call_of(reload)->task, q::ServerTask::ListOverwrites);
    EXPECT_EQ(arg(reload, "conversationId"), BackendValue("c1"));
    t.step(msg::OverwritesLoaded{std::nullopt, "c1", {}});
    EXPECT_TRUE(t.s.servers.overwrites.empty());
    EXPECT_EQ(t.s.servers.server_line, (q::ServerLine{q::ServerCause::OverwriteNotSaved, refusal("Missing permission")}));
}

// The custom URL's result holds the address that was sent, for a reply that does not repeat it.
TEST(ServersReducer, ASetCustomUrlHandsBackWhatWasSent) {
    Signed t;
    t.step(msg::SelectServer{"g"});
    t.step(msg::CustomSlugChanged{"  guild "});
    const auto effect = t.step(msg::SetCustomSlug{});
    ASSERT_NE(call_of(effect), nullptr);
    EXPECT_EQ(arg(effect, "slug"), BackendValue("guild"));
    EXPECT_EQ(call_of(effect)->value, "guild");
}

// Quick clicks on the grid are saved one after another, each role with its mask as it is when
// its turn comes: the backend ends with what the grid shows.
TEST(ServersReducer, OverwriteSavesTakeTurns) {
    Signed t;
    t.s.servers.roles = {role("r0", 0), role("r1", 1)};
    t.step(msg::OpenChannelOverwrites{"c1"});
    t.step(msg::OverwritesLoaded{std::nullopt, "c1", {}});
    const auto first = t.step(msg::SetOverwriteState{2, 1});
    EXPECT_EQ(arg(first, "allow"), BackendValue(2.0));
    EXPECT_TRUE(t.step(msg::SetOverwriteState{2, 2}).is_none());  // Deny waits
    EXPECT_TRUE(t.step(msg::SetOverwriteState{8, 1}).is_none());  // and so does another bit of the role
    t.step(msg::SelectOverwriteRole{"r1"});
    EXPECT_TRUE(t.step(msg::SetOverwriteState{4, 1}).is_none());
    const auto r0 = t.step(msg::OverwriteSet{std::nullopt});
    EXPECT_EQ(arg(r0, "targetId"), BackendValue("r0"));
    EXPECT_EQ(arg(r0, "allow"), BackendValue(8.0));
    EXPECT_EQ(arg(r0, "deny"), BackendValue(2.0));
    const auto r1 = t.step(msg::OverwriteSet{std::nullopt});
    EXPECT_EQ(arg(r1, "targetId"), BackendValue("r1"));
    EXPECT_EQ(arg(r1, "allow"), BackendValue(4.0));
    EXPECT_TRUE(t.step(msg::OverwriteSet{std::nullopt}).is_none());
    // A refusal drops what waits: the reload brings the backend's state.
    EXPECT_NE(call_of(t.step(msg::SetOverwriteState{2, 1})), nullptr);
    EXPECT_TRUE(t.step(msg::SetOverwriteState{2, 2}).is_none());
    EXPECT_EQ(call_of(t.step(msg::OverwriteSet{refusal("denied")}))->task, q::ServerTask::ListOverwrites);
    EXPECT_TRUE(t.s.servers.overwrite_saves_waiting.empty());
    EXPECT_NE(call_of(t.step(msg::SetOverwriteState{2, 0})), nullptr);
}
