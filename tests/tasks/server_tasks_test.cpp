// The server area's tasks: how each reads its reply into its result message, the icon upload
// against the loopback backend, and the image file a dialog chose.
#include "net/client/client.hpp"
#include "tasks/server_tasks.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <boost/asio/use_future.hpp>

#include "loopback_backend.hpp"
#include "util/private_home.hpp"
#include "util/raw_file.hpp"
#include "routes_servers.hpp"
#include "runtime/runtime.hpp"
#include "records/value/convex_parse.hpp"
#include "state/request_lines.hpp"
#include "state/update/reduce.hpp"
#include "tasks/picker_tasks.hpp"
#include "util/invite_link.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
using q::api::BackendReply;
using q::api::BackendValue;

namespace {

// An outcome is either a reply or a failure. This makes the reply side, so a test can feed the
// result reader without a network. Passing {} gives a null value, which the tests below treat as
// success for tasks that expect nothing back.
q::client::Outcome server_reply(BackendValue v) { return BackendReply::ok(std::move(v)); }
// The failure side of an outcome: the call itself failed, with kind Refused and a text. Status and
// message keep their defaults, unlike an ErrorMessage reply, which arrives as a reply and is
// turned into a failure by the code under test.
q::client::Outcome server_refusal(std::string text) {
    return std::unexpected(q::client::Failure{q::client::Failure::Kind::Refused, std::move(text)});
}

// Every call made here has target "srv-1" and number 720, whatever the task, and the tests check
// ids and hours against these two. The value is the text that was sent, such as a new name or a
// slug. server_call_result is called directly, so no runtime or client is needed.
q::StateMsg server_result(q::ServerTask task, q::client::Outcome outcome, std::string value = {}) {
    q::job::Call<q::ServerTask> call;
    call.task = task;
    call.target_id = "srv-1";
    call.value = std::move(value);
    call.number = 720;
    return q::tasks::server_call_result(call, std::move(outcome));
}

// Both std::get calls throw when the message belongs to another area or is of another type, so a
// task that answers with the wrong message fails its test here. The two helpers below do the same
// for their own areas.
template <class M>
M servers_result(const q::StateMsg& m) {
    return std::get<M>(std::get<q::ServersMsg>(m));
}
// Creating a role, setting an overwrite and listing overwrites are ServerTask values too, but
// their results belong to the roles area and have to be unpacked through RolesMsg.
template <class M>
M roles_result(const q::StateMsg& m) {
    return std::get<M>(std::get<q::RolesMsg>(m));
}
// Confirming a join and resolving a custom slug report through LinksMsg.
template <class M>
M links_result(const q::StateMsg& m) {
    return std::get<M>(std::get<q::LinksMsg>(m));
}

}  // namespace

TEST(ServerTasks, TextRepliesMustBeTexts) {
    // Creation, joining and regeneration take any String as success and report anything else.
    EXPECT_EQ((servers_result<msg::ServerCreated>(server_result(q::ServerTask::CreateServer, server_reply(""))).error),
              std::nullopt);
    // An object where a text is expected is a reply that arrived but cannot be read, so the kind
    // is BadReply and not Refused. The number given to CreateChannel below ends the same way.
    EXPECT_EQ((servers_result<msg::JoinServerDone>(server_result(q::ServerTask::JoinByInviteCode, server_reply(BackendValue(
                   q::api::BackendObject{}))))
                   .error->kind),
              q::client::Failure::Kind::BadReply);
    EXPECT_EQ((servers_result<msg::ChannelCreated>(server_result(q::ServerTask::CreateChannel, server_reply(BackendValue(1.0))))
                   .error->kind),
              q::client::Failure::Kind::BadReply);
    // This error reply is made without a status, so just its text is compared here. The CreateRole
    // case further down has a status of 400 and checks the kind and the message as well.
    const auto paused = links_result<msg::ConfirmJoinServerDone>(
                            server_result(q::ServerTask::ConfirmJoin, BackendReply::error_message("Invites are paused")))
                            .error;
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->text, "Invites are paused");
    // Being an object is not enough for a confirmed join: one with nothing in it is reported as
    // BadReply instead of passing as a join without details.
    const auto no_id = links_result<msg::ConfirmJoinServerDone>(
                           server_result(q::ServerTask::ConfirmJoin, server_reply(BackendValue(q::api::BackendObject{}))))
                           .error;
    ASSERT_TRUE(no_id);
    EXPECT_EQ(no_id->kind, q::client::Failure::Kind::BadReply);
    const auto not_an_id =
        roles_result<msg::RoleCreated>(server_result(q::ServerTask::CreateRole, server_reply(BackendValue(4.0)))).error;
    ASSERT_TRUE(not_an_id);
    EXPECT_EQ(not_an_id->kind, q::client::Failure::Kind::BadReply);
    EXPECT_EQ(roles_result<msg::RoleCreated>(server_result(q::ServerTask::CreateRole, server_reply("r-1"))).error, std::nullopt);
    // The reply's fields are given in order: kind, an empty value, the words and the status. With
    // the 400 present the failure becomes Refused and the backend's words are found in its
    // message.
    const auto refused = roles_result<msg::RoleCreated>(
        server_result(q::ServerTask::CreateRole, BackendReply{BackendReply::Kind::ErrorMessage, {}, "Too many roles", 400})).error;
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, q::client::Failure::Kind::Refused);
    EXPECT_EQ(refused->message, "Too many roles");
}

// A join is a dead link by the refusal's 404 alone, whatever its words: the confirmation goes with
// the news. Other refusals say what was asked with the backend's words, the confirmation staying.
TEST(ServerTasks, AJoinIsADeadLinkByItsNotFound) {
    // One refusal and what must follow from it: dead means that the reducer closes the
    // confirmation and shows the dead-link line.
    struct Case {
        unsigned status;
        const char* words;
        bool dead;
    };
    // The 403 row uses the very words of the dead-link line and still must not count as dead, so a
    // test on the words would fail here. The 410 row shows that a neighbouring status does not
    // count either.
    const Case cases[] = {{404, "Server not found", true},
                          {404, "", true},
                          {403, "That server link is no longer valid", false},
                          {410, "Invite expired", false}};
    for (const auto& c : cases) {
        // error_message takes just the words, so the status is set by hand before the reply is
        // converted. From there it must reach the failure, which is checked before the result is
        // moved into the reducer's message.
        auto refusal = BackendReply::error_message(c.words);
        refusal.refused_status = c.status;
        auto done = links_result<msg::ConfirmJoinServerDone>(server_result(q::ServerTask::ConfirmJoin, refusal));
        ASSERT_TRUE(done.error) << c.status;
        EXPECT_EQ(done.error->status, c.status);
        // Each case starts from a fresh state with the confirmation open, so if it is closed
        // afterwards, this one reduce call closed it.
        q::AppState s;
        s.links.join_confirm_open = true;
        q::update::reduce(s, q::LinksMsg{std::move(done)});
        EXPECT_EQ(s.links.join_confirm_open, !c.dead) << c.status << " " << c.words;
        // A dead link shows a fixed line and drops the backend's words: 404 with "Server not
        // found" gives "That server link is no longer valid". Another refusal keeps them: 410
        // gives "Could not join the server: Invite expired".
        EXPECT_EQ(q::testing::shown_toast(s), c.dead ? std::string("That server link is no longer valid") : "Could not join the server: " + std::string(c.words));
    }
}

// Every result of the area carries the failure itself, as it came: its words are made where the
// line is, from its kind.
TEST(ServerTasks, EveryResultCarriesTheFailureItself) {
    using T = q::ServerTask;
    using Error = std::optional<q::client::Failure>;
    // The lambdas in the table are generic and each unpacks a different message type. This wrapper
    // gives them one signature that returns the optional failure by value, so they all fit the
    // same std::function field.
    const auto of = [](auto pick) { return [pick](const q::StateMsg& m) -> Error { return pick(m); }; };
    // Each row ties a task to the message type its result must come in, and the std::get inside
    // the helpers checks that pairing. Setting and clearing a slug share CustomSlugDone, muting
    // and unmuting share MemberMuteDone, and SetOverwrite is the one row read through
    // roles_result. A new task of this area needs a row of its own here.
    const struct Case {
        T task;
        std::function<Error(const q::StateMsg&)> error;
    } cases[] = {
        {T::CreateServer, of([](auto& m) { return servers_result<msg::ServerCreated>(m).error; })},
        {T::JoinByInviteCode, of([](auto& m) { return servers_result<msg::JoinServerDone>(m).error; })},
        {T::RenameServer, of([](auto& m) { return servers_result<msg::ServerRenamed>(m).error; })},
        {T::SetServerDescription, of([](auto& m) { return servers_result<msg::ServerDescriptionSet>(m).error; })},
        {T::DeleteServer, of([](auto& m) { return servers_result<msg::ServerDeleted>(m).error; })},
        {T::RegenerateInviteCode, of([](auto& m) { return servers_result<msg::InviteCodeRegenerated>(m).error; })},
        {T::SetInvitesPaused, of([](auto& m) { return servers_result<msg::InvitesPausedSet>(m).error; })},
        {T::SetWelcomeChannel, of([](auto& m) { return servers_result<msg::WelcomeChannelSet>(m).error; })},
        {T::TransferOwnership, of([](auto& m) { return servers_result<msg::OwnershipTransferred>(m).error; })},
        {T::SetCustomSlug, of([](auto& m) { return servers_result<msg::CustomSlugDone>(m).error; })},
        {T::ClearCustomSlug, of([](auto& m) { return servers_result<msg::CustomSlugDone>(m).error; })},
        {T::MuteMember, of([](auto& m) { return servers_result<msg::MemberMuteDone>(m).error; })},
        {T::UnmuteMember, of([](auto& m) { return servers_result<msg::MemberMuteDone>(m).error; })},
        {T::KickMember, of([](auto& m) { return servers_result<msg::KickMemberDone>(m).error; })},
        {T::RemoveServerIcon, of([](auto& m) { return servers_result<msg::ServerIconRemoved>(m).error; })},
        {T::CreateChannel, of([](auto& m) { return servers_result<msg::ChannelCreated>(m).error; })},
        {T::RenameChannel, of([](auto& m) { return servers_result<msg::ChannelRenamed>(m).error; })},
        {T::DeleteChannel, of([](auto& m) { return servers_result<msg::ChannelDeleted>(m).error; })},
        {T::MoveChannel, of([](auto& m) { return servers_result<msg::ChannelMoved>(m).error; })},
        {T::SetOverwrite, of([](auto& m) { return roles_result<msg::OverwriteSet>(m).error; })},
    };
    // A failure of the call as it came, text and all; an error reply as the refusal it stands for.
    const std::string raw = "  boom  ";
    // The spaces around "boom" are there on purpose: the whole failure is compared, so trimming or
    // rewording on the way would show.
    const q::client::Failure failed{q::client::Failure::Kind::Refused, raw};
    // The words of an error reply are expected twice, as text and as message, next to the status
    // 403. A failure of the call itself, as in the line above, has neither a status nor a message
    // to add.
    const q::client::Failure refused{q::client::Failure::Kind::Refused, "Not allowed", 403, "Not allowed"};
    for (const auto& c : cases) {
        // The backend function's name labels the row in the test output, since the loop runs the
        // same two checks for each task.
        const auto name = q::tasks::server_task_function(c.task);
        EXPECT_EQ(c.error(server_result(c.task, server_refusal(raw))), failed) << name;
        EXPECT_EQ(c.error(server_result(c.task, BackendReply{BackendReply::Kind::ErrorMessage, {}, "Not allowed", 403})),
                  refused)
            << name;
    }
    // Which custom URL change it was stays with the result.
    EXPECT_TRUE(servers_result<msg::CustomSlugDone>(server_result(T::ClearCustomSlug, server_refusal(raw))).clearing);
    EXPECT_FALSE(servers_result<msg::CustomSlugDone>(server_result(T::SetCustomSlug, server_refusal(raw))).clearing);
}

TEST(ServerTasks, ResultsNameTheirServerAndWhatWasSent) {
    // The reply is null, so the server id and the new name in the result can come from nowhere but
    // the call: "srv-1" from its target and "New" from its value.
    const auto renamed = servers_result<msg::ServerRenamed>(server_result(q::ServerTask::RenameServer, server_reply({}), "New"));
    EXPECT_EQ(renamed.server_id, "srv-1");
    EXPECT_EQ(renamed.name, "New");
    // The backend answers a set custom URL with nothing or with the URL: both succeed.
    const auto by_null = servers_result<msg::CustomSlugDone>(server_result(q::ServerTask::SetCustomSlug, server_reply({}), "team"));
    EXPECT_EQ(by_null.error, std::nullopt);
    EXPECT_EQ(by_null.slug, "team");
    // When the reply holds a text, it wins over what was sent: "team" goes out, "Team" comes back,
    // and the result says "Team". With the null reply above, the sent "team" is kept.
    const auto by_text =
        servers_result<msg::CustomSlugDone>(server_result(q::ServerTask::SetCustomSlug, server_reply("Team"), "team"));
    EXPECT_EQ(by_text.slug, "Team");
    const auto cleared = servers_result<msg::CustomSlugDone>(server_result(q::ServerTask::ClearCustomSlug, server_reply({})));
    EXPECT_EQ(cleared.slug, "");
    // A mute hands back its hours; an unmute none.
    EXPECT_EQ(servers_result<msg::MemberMuteDone>(server_result(q::ServerTask::MuteMember, server_reply({}))).hours, 720u);
    // The helper puts 720 into this call as well, so the 0 shows that the result of an unmute
    // ignores the call's number.
    EXPECT_EQ(servers_result<msg::MemberMuteDone>(server_result(q::ServerTask::UnmuteMember, server_reply({}))).hours, 0u);
}

TEST(ServerTasks, LinkResolution) {
    // A null reply means that no server has this link. That is a valid answer, so there is no
    // error, just no server, and the code that was asked for is handed back.
    const auto none = links_result<msg::CustomSlugResolved>(server_result(q::ServerTask::ResolveCustomSlug, server_reply({}), "x"));
    EXPECT_EQ(none.error, std::nullopt);
    EXPECT_FALSE(none.server);
    EXPECT_EQ(none.code, "x");
    // An empty object does count as a server, with each field at its default. Missing fields are
    // therefore no BadReply, and the line between "no server" and "a server" is null against
    // object.
    const auto empty = links_result<msg::CustomSlugResolved>(
        server_result(q::ServerTask::ResolveCustomSlug, server_reply(BackendValue(q::api::BackendObject{}))));
    ASSERT_TRUE(empty.server);
    EXPECT_EQ(*empty.server, q::api::ServerSummary{});
    // A text is neither null nor an object, so it falls in neither of the two groups above and is
    // reported as a reply that could not be read.
    const auto not_a_server =
        links_result<msg::CustomSlugResolved>(server_result(q::ServerTask::ResolveCustomSlug, server_reply("srv"))).error;
    ASSERT_TRUE(not_a_server);
    EXPECT_EQ(not_a_server->kind, q::client::Failure::Kind::BadReply);
    // The shown line is put together from two parts: the cause picks "Could not open the link" and
    // the failure's kind BadReply picks the words after the colon.
    EXPECT_EQ(q::status::links_text(q::status::LinksCause::LinkNotRead, *not_a_server),
              "Could not open the link: The server sent a reply that could not be read");
}

TEST(ServerTasks, OverwriteListKeepsRoleOverwritesWithSaturatedMasks) {
    // A null type or target leaves the key out of the object altogether, which lets a test build
    // an item with the field missing. The two masks are written in any case.
    auto item = [](BackendValue type, BackendValue target, BackendValue allow, BackendValue deny) {
        q::api::BackendObject o;
        if (!type.is_null()) o["targetType"] = std::move(type);
        if (!target.is_null()) o["targetId"] = std::move(target);
        o["allow"] = std::move(allow);
        o["deny"] = std::move(deny);
        return BackendValue(std::move(o));
    };
    // Three items survive. For r1, 8.9 is cut to 8 and -1.0 becomes 0. The item without a target
    // is kept with an empty id, its 5000000000 is held at 4294967295, the largest 32-bit value,
    // and the text "8" counts as 0. The r4 item shows that integers work like doubles. The type
    // must be exactly "role", so "member", "Role" and a missing type are dropped.
    q::api::BackendArray items{
        item("role", "r1", 8.9, -1.0),
        item("member", "u1", 1.0, 0.0),
        item("Role", "r2", 1.0, 0.0),
        item({}, "r3", 1.0, 0.0),
        item("role", {}, 5000000000.0, "8"),
        item("role", "r4", std::int64_t{4}, std::int64_t{0}),
    };
    // For this task the call's target is the channel, so the "srv-1" that the helper sets comes
    // back as channel_id.
    const auto loaded =
        roles_result<msg::OverwritesLoaded>(server_result(q::ServerTask::ListOverwrites, server_reply(BackendValue(items))));
    EXPECT_EQ(loaded.channel_id, "srv-1");
    // The kept overwrites stay in the order of the reply, as the vectors are compared element by
    // element.
    const std::vector<q::RoleOverwrite> expected{{"r1", 8, 0}, {"", 4294967295u, 0}, {"r4", 4, 0}};
    EXPECT_EQ(loaded.overwrites, expected);
    // An error reply reads as a channel without overwrites; a failure is an error.
    EXPECT_TRUE(roles_result<msg::OverwritesLoaded>(
                    server_result(q::ServerTask::ListOverwrites, BackendReply::error_message("nope")))
                    .overwrites.empty());
    EXPECT_TRUE(roles_result<msg::OverwritesLoaded>(server_result(q::ServerTask::ListOverwrites, server_refusal("x"))).error);
    // A failed category load is an empty list, never an error.
    EXPECT_TRUE(servers_result<msg::CategoriesLoaded>(server_result(q::ServerTask::ListCategories, server_refusal("x")))
                    .categories.empty());
}

TEST(ServerTasks, IconUploadThenSetOnItsServer) {
    // The backend is declared before the runtime and the client. Locals are destroyed in reverse
    // order, so it is still there while those two shut down.
    q::fixtures::LoopbackBackend backend;
    q::fixtures::add_servers_routes(backend);
    // Sets up the caller that the job below speaks for: the session "tok" belongs to u1, who owns
    // srv-1 and is also listed as its member.
    backend.with_data([](q::fixtures::BackendData& d) {
        d.world.add_user("u1", "ann", "tok");
        d.world.server_store.servers.push_back({{"id", "srv-1"}, {"name", "Guild"}, {"owner_id", "u1"}});
        d.world.server_store.members.push_back({{"server_id", "srv-1"}, {"user_id", "u1"}});
    });
    q::runtime::Runtime rt(2);
    auto client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    q::client::set_session_token(*client, "tok");
    // Runs one whole upload and waits for its result, so the locals captured by reference stay
    // alive for as long as the task runs.
    auto run = [&](std::string mime) {
        // The image bytes are the same in both runs and just the content type changes, so a
        // different file name on the backend can only come from the content type.
        q::job::SetServerIcon job{client, "tok", "srv-1", {0x89, 'P', 'N', 'G'}, std::move(mime)};
        return q::runtime::asio::co_spawn(rt.executor(), q::tasks::task_servers_set_server_icon(std::move(job)),
                                          q::runtime::asio::use_future)
            .get();
    };
    const auto set = servers_result<msg::ServerIconSet>(run("image/png"));
    ASSERT_EQ(set.error, std::nullopt);
    EXPECT_EQ(set.server_id, "srv-1");
    // The storage key is chosen during the upload, so it is read from the server's record and kept
    // outside the callback for the URL check that follows.
    std::string key;
    backend.with_data([&](q::fixtures::BackendData& d) {
        key = d.world.server_store.servers[0].value("icon_storage_key", "");
        ASSERT_TRUE(d.world.files.contains(key));
        EXPECT_EQ(d.world.files[key].file_name, "icon.png");
    });
    // The result's URL must be the base address, "/files/" and the key the backend itself
    // recorded, which ties the message to the file that was really stored.
    EXPECT_EQ(set.icon_url, backend.base_url() + "/files/" + key);
    // The file name follows the content type.
    ASSERT_EQ(servers_result<msg::ServerIconSet>(run("image/jpeg")).error, std::nullopt);
    // The key is read again from the record, because the second upload has to be judged by the
    // file the server points to now.
    backend.with_data([&](q::fixtures::BackendData& d) {
        EXPECT_EQ(d.world.files[d.world.server_store.servers[0].value("icon_storage_key", "")].file_name, "icon.jpg");
    });
}

TEST(ImagePick, SizeLimitAndContentTypeByName) {
    TempDir dir;
    const auto limit = q::tasks::kServerIconLimit;
    // One file covers two rules: its size is exactly the limit, which is still allowed, and its
    // upper-case extension must be read as image/png.
    const auto at_limit = dir.path() / "LOGO.PNG";
    write_raw(at_limit, std::string(limit, 'x'));
    const auto over = dir.path() / "big.png";
    write_raw(over, std::string(limit + 1, 'x'));
    const auto jpeg = dir.path() / "logo.jpeg";
    write_raw(jpeg, "jpg");

    const auto picked = q::tasks::read_picked_image(at_limit, limit);
    EXPECT_EQ(picked.kind, q::PickedImage::Kind::Picked);
    EXPECT_EQ(picked.mime, "image/png");
    EXPECT_EQ(picked.bytes.size(), limit);
    EXPECT_EQ(q::tasks::read_picked_image(over, limit).kind, q::PickedImage::Kind::TooLarge);
    // The content is just the text "jpg", so the type cannot come from the bytes; the extension
    // .jpeg decides it.
    EXPECT_EQ(q::tasks::read_picked_image(jpeg, limit).mime, "image/jpeg");
    EXPECT_EQ(q::tasks::read_picked_image(dir.path() / "gone.png", limit).kind, q::PickedImage::Kind::Cancelled);
}

TEST(ServerTasks, ChannelMuteHandsBackTheFlagSentOrTheFailure) {
    // Builds its own call because server_result has no way to set the flag, which is what this
    // task sends. The other fields stay at their defaults.
    const auto done = [](bool flag, q::client::Outcome outcome) {
        q::job::Call<q::ServerTask> call;
        call.task = q::ServerTask::SetChannelMute;
        call.flag = flag;
        return servers_result<msg::ChannelMuteSet>(q::tasks::server_call_result(call, std::move(outcome)));
    };
    // The result field holds either the flag that was sent or the failure, so the checks below
    // compare it with a bool or look at its error.
    const auto muted = [&](bool flag, q::client::Outcome outcome) { return done(flag, std::move(outcome)).result; };
    // A refusal still says which was asked for: the line says what was refused.
    EXPECT_TRUE(done(true, server_refusal("boom")).muting);
    EXPECT_FALSE(done(false, server_refusal("boom")).muting);
    EXPECT_EQ(muted(true, server_reply({})), true);
    EXPECT_EQ(muted(false, server_reply({})), false);
    // The expected failure stands in its own parentheses because the preprocessor would otherwise
    // split the macro's arguments at the comma inside the braces.
    EXPECT_EQ(muted(true, server_refusal("  boom  ")).error(), (q::client::Failure{q::client::Failure::Kind::Refused, "  boom  "}));
    // An error reply that has a status becomes a refusal and keeps that status, here 500.
    const auto silent = muted(true, BackendReply{BackendReply::Kind::ErrorMessage, {}, "", 500});
    EXPECT_EQ(silent.error().kind, q::client::Failure::Kind::Refused);
    EXPECT_EQ(silent.error().status, 500u);
    // Pins the backend function name, which is part of the agreement with the server and not just
    // a label.
    EXPECT_EQ(q::tasks::server_task_function(q::ServerTask::SetChannelMute), "channels:setMute");
}
