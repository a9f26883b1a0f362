// The backend call router and the reply texts.
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/dispatch/dispatchers.hpp"
#include "net/dispatch/router.hpp"
#include "records/value/reply_text.hpp"

namespace quorvane::testing {
namespace {

using api::BackendObject;
using api::BackendReply;
using api::BackendValue;

// Compares function addresses, so a module routed to the wrong dispatcher fails even if both would
// give the same answer. Several modules share one dispatcher, which is why that dispatcher also
// needs the module name.
TEST(Router, EveryModuleMapsToItsDispatcher) {
    const std::vector<std::pair<std::string, client::Dispatcher>> table = {
        {"auth", &dispatch_auth::dispatch},         {"email", &dispatch_auth::dispatch},
        {"prefs", &dispatch_auth::dispatch},        {"typing", &dispatch_auth::dispatch},
        {"presence", &dispatch_auth::dispatch},     {"messages", &dispatch_conv::dispatch},
        {"conversations", &dispatch_conv::dispatch}, {"bots", &dispatch_misc::dispatch},
        {"reports", &dispatch_misc::dispatch},      {"admin", &dispatch_misc::dispatch},
        {"peer", &dispatch_media::dispatch},        {"calls", &dispatch_media::dispatch},
        {"voice", &dispatch_media::dispatch},       {"friends", &dispatch_friends::dispatch},
        {"profile", &dispatch_profile::dispatch},   {"groupKeys", &dispatch_profile::dispatch},
        {"servers", &dispatch_servers::dispatch},   {"channels", &dispatch_servers::dispatch},
        {"roles", &dispatch_servers::dispatch},
    };
    for (const auto& [module, dispatcher] : table) EXPECT_EQ(client::dispatcher_for(module), dispatcher) << module;
    // The lookup is exact: other case, a trailing space, a longer name or a mere beginning such as
    // `aut` finds no dispatcher and gives a null pointer.
    for (const char* unknown : {"", "AUTH", "groupkeys", "presence2", "aut", "auth ", "conversationsX", "role"})
        EXPECT_EQ(client::dispatcher_for(unknown), nullptr) << unknown;
}

class RouterCalls : public BackendHarness {
protected:
    // Runs one call to its end and returns the outcome. Without arguments it passes an empty
    // object.
    client::Outcome call(std::string name, BackendObject args = {}) {
        return run(client::call_backend(client::BackendCall{std::move(name), std::move(args), api}));
    }
};

TEST_F(RouterCalls, UnroutableNamesAreUnmappedPaths) {
    // Covers a name with no colon, an empty module, unknown modules and the empty name. The text
    // repeats the name in full, colon included, so `:signIn` ends up as `unmapped path :signIn`.
    for (const char* name : {"auth", "AUTH:signIn", ":signIn", "presence2:ping", "groupkeys:myPackage", ""})
        EXPECT_EQ(call(name), failed(Kind::Local, "unmapped path " + std::string(name))) << name;
}

TEST_F(RouterCalls, DispatcherGetsTheRestOfTheNameAsFunction) {
    // The dispatchers serve nothing yet, so each answers its unknown-function text, built from
    // the module and the function the router handed over.
    EXPECT_EQ(call("auth:"), failed(Kind::Local, "unmapped path auth:"));
    EXPECT_EQ(call("messages:send:x"), failed(Kind::Local, "unmapped path messages:send:x"));
    EXPECT_EQ(call("conversations:frobnicate"),
              failed(Kind::Local, "unmapped path conversations:frobnicate"));
    // Has to come before the served calls below: it shows that none of the unknown functions
    // reached the backend, and it makes the later count of two requests belong to those calls
    // alone.
    EXPECT_TRUE(backend.requests().empty());
    // A served function: the argument `sessionToken` changes nothing.
    EXPECT_EQ(call("groupKeys:myPackage", {{"sessionToken", "t"}}), call("groupKeys:myPackage"));
    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, sent[1].target);
}

TEST(ReplyText, ErrorAndReplyTexts) {
    // One reply of each kind: a value, an error with a message, and an error carrying data.
    const auto value = BackendReply::ok(BackendObject{{"k", "v"}});
    const auto message = BackendReply::error_message("No access");
    const auto data = BackendReply::error_data(BackendValue(std::int64_t{3}));

    EXPECT_EQ(api::api_error_text(value), std::nullopt);
    EXPECT_EQ(api::api_error_text(message), "No access");
    // Error data has no message of its own, so its typed form is used as the text: the integer 3
    // becomes `Int64(3)`.
    EXPECT_EQ(api::api_error_text(data), "Int64(3)");

    // Only a text value counts as a reply text, and an empty one is still a success. An object or
    // null gives the general error, while error replies keep their own text on the error side.
    EXPECT_EQ(api::api_reply_text(BackendReply::ok("id-1")), "id-1");
    EXPECT_EQ(api::api_reply_text(BackendReply::ok("")), "");
    EXPECT_EQ(api::api_reply_text(value), std::unexpected(std::string("Unexpected server response")));
    EXPECT_EQ(api::api_reply_text(BackendReply::ok(nullptr)), std::unexpected(std::string("Unexpected server response")));
    EXPECT_EQ(api::api_reply_text(message), std::unexpected(std::string("No access")));
    EXPECT_EQ(api::api_reply_text(data), std::unexpected(std::string("Int64(3)")));
}

}  // namespace
}  // namespace quorvane::testing
