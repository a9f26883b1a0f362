// Copies and moves of a task request keep its area, the job and what it carries: each area's
// job variant has its members compiled in a file of its area (state/jobs/), and the follow-up
// message is held by pointer, so a copy must reach into both.
#include "state/job.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "state/msg/state_msg.hpp"

#include "held_in_area.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

using quorvane::testing::held_in_area;
using JobCopyCase = quorvane::testing::CopyCase<q::Job, q::Effect>;

// Each case pairs a builder with a predicate that knows the built job again. The predicates return
// false, rather than dereference null, when the job holds another area or alternative, so a copy
// that lands on the wrong one fails the check.
std::vector<JobCopyCase> job_copy_cases() {
    return {
        {"the first area's first job",
         [] { return q::Effect::task(q::ConnectionJob(q::job::Connect{"https://a.example"})); },
         [](const q::Job& j) {
             const auto* held = held_in_area<q::ConnectionJob, q::job::Connect>(j);
             return held && held->api_url == "https://a.example";
         }},
        {"a single call with its arguments",
         [] {
             // Built as a named local so that the argument and the target can be filled in before
             // the call is moved into its area.
             auto call = q::job::call(q::AdminTask::LoadAdminUser, {});
             q::job::with(call, "userId", q::api::BackendValue(std::string("u-7")));
             call.target_id = "u-7";
             return q::Effect::task(q::AdminJob(std::move(call)));
         },
         [](const q::Job& j) {
             const auto* held = held_in_area<q::AdminJob, q::job::Call<q::AdminTask>>(j);
             // The id is carried twice, as the "userId" argument and as `target_id`. Both are
             // compared, so losing either one fails the case.
             return held && held->task == q::AdminTask::LoadAdminUser && held->target_id == "u-7" &&
                    held->args.at("userId") == q::api::BackendValue(std::string("u-7"));
         }},
        {"the encryption area's last job",
         [] {
             q::job::SealDirectBody seal;
             seal.history.conversation_id = "dm-1";
             seal.payload.text = "hello";
             seal.edit_message_id = "m-3";
             seal.upload = q::api::FileUpload{{1, 2, 3}, "a.png"};
             return q::Effect::task(q::CryptoJob(std::move(seal)));
         },
         [](const q::Job& j) {
             const auto* held = held_in_area<q::CryptoJob, q::job::SealDirectBody>(j);
             // `upload` is tested before its bytes are read, so a dropped upload gives false. Only
             // the bytes are compared here; the attachment case below compares the file name
             // instead.
             return held && held->history.conversation_id == "dm-1" && held->payload.text == "hello" &&
                    held->edit_message_id == "m-3" && held->upload &&
                    held->upload->bytes == std::vector<std::uint8_t>{1, 2, 3};
         }},
        {"a send with an attachment",
         [] {
             q::job::SendMessage send;
             send.conversation_id = "c-1";
             send.body = "hi";
             send.attachment = q::api::FileUpload{{9, 8}, "b.jpg"};
             return q::Effect::task(q::MessageJob(std::move(send)));
         },
         [](const q::Job& j) {
             const auto* held = held_in_area<q::MessageJob, q::job::SendMessage>(j);
             return held && held->conversation_id == "c-1" && held->body == "hi" && held->attachment &&
                    held->attachment->file_name == "b.jpg";
         }},
        {"the last area's last job", [] { return q::Effect::task(q::CallsJob(q::job::ListShareSources{})); },
         [](const q::Job& j) { return held_in_area<q::CallsJob, q::job::ListShareSources>(j) != nullptr; }},
        {"a follow-up message",
         [] { return q::emit_message(q::ServersMsg(msg::ServerRenamed{std::nullopt, "s-1", "Crew"})); },
         [](const q::Job& j) {
             const auto* emit = std::get_if<q::job::Emit>(&j);
             // `Emit` sits directly in the job, with no area between. The area look-up is
             // therefore done on the message it points to, and only once `emit` is known not to be
             // null.
             const auto* held = emit ? held_in_area<q::ServersMsg, msg::ServerRenamed>(*emit->msg) : nullptr;
             return held && !held->error && held->server_id == "s-1" && held->name == "Crew";
         }},
    };
}

TEST(JobCopies, CopiesAndMovesKeepTheJobAndItsPayload) {
    for (const auto& c : job_copy_cases()) {
        SCOPED_TRACE(c.name);
        const q::Effect made = c.make();
        ASSERT_NE(made.job(), nullptr);
        // Checked before any copy is made, so a failure here points at the builder or the
        // predicate and not at copying.
        ASSERT_TRUE(c.same(*made.job()));

        q::Effect copy = made;
        ASSERT_NE(copy.job(), nullptr);
        // The payload checks alone would also pass if both effects pointed at one job; the
        // differing addresses rule that out.
        EXPECT_NE(copy.job(), made.job());
        EXPECT_TRUE(c.same(*copy.job()));

        // Moves the job out of the copy, which is why `copy` is not const and is not checked again
        // afterwards.
        q::Job moved(std::move(*copy.job()));
        EXPECT_TRUE(c.same(moved));
        // The job the effect holds is another: a copy or a move never shares it.
        EXPECT_TRUE(c.same(*made.job()));

        // Starts out in an area that none of the cases use, so the assignment has to replace the
        // held alternative every time, not just assign within it.
        q::Job assigned(q::UpdateJob(q::job::DownloadUpdate{}));
        assigned = std::move(moved);
        EXPECT_TRUE(c.same(assigned));
    }
}

TEST(JobCopies, AFollowUpsCopyIsAMessageOfItsOwn) {
    const q::Effect made = q::emit_message(q::ServersMsg(msg::SelectServer{"s-1"}));
    q::Effect copy = made;
    auto& copied = std::get<q::job::Emit>(*copy.job());
    const auto& original = std::get<q::job::Emit>(*made.job());
    // `&*` compares the addresses of the messages themselves; the two pointer members would have
    // different addresses even if they shared one message.
    EXPECT_NE(&*copied.msg, &*original.msg);

    // Writes through the copy only: with a shared message the original would now read "s-2"
    // instead of "s-1".
    std::get<msg::SelectServer>(std::get<q::ServersMsg>(*copied.msg)).server_id = "s-2";
    EXPECT_EQ(std::get<msg::SelectServer>(std::get<q::ServersMsg>(*original.msg)).server_id, "s-1");
}

}  // namespace
