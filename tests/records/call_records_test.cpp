/*
 * Checks the readers behind calls: turning a reply's JSON into ICE candidate rows, collecting the
 * ids of other voice participants, and picking an audio device by name. Each test hands plain
 * values to one function and compares what comes back, so no connection or sound hardware is
 * involved.
 */
#include "records/call_records.hpp"

#include <gtest/gtest.h>

#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;
using nlohmann::json;

TEST(IceCandidates, ListShapes) {
    auto row = [](const char* id, const char* cand) { return BackendValue{BackendObject{{"id", id}, {"candidate", cand}}}; };
    struct Case {
        const char* body;
        BackendArray want;
    } cases[] = {
        {R"({"candidates": []})", {}},
        {R"([{"id": "a", "candidate": "c1"}, {"id": "b", "candidate": "c2", "extra": 1}])", {row("a", "c1"), row("b", "c2")}},
        {R"({"items": [{"id": "a"}]})", {}},
        {R"({"candidates": "x"})", {}},
        {R"({"candidates": [{"id": 5, "candidate": "c"}, 3]})", {row("", "c"), row("", "")}},
        {R"("x")", {}},
    };
    // An array is read bare or under "candidates", not under "items". Within it even the 3 yields
    // a row, with both texts empty.
    for (const auto& c : cases) EXPECT_EQ(reshape_ice_candidate_list(json::parse(c.body)), c.want) << c.body;
}

TEST(VoicePeers, SkipsSelfAndNonText) {
    BackendArray participants{
        BackendObject{{"userId", "me"}}, BackendObject{{"userId", "other"}}, BackendObject{{"userId", "me"}},
        BackendObject{{"userId", 3}},    "other2",                           BackendObject{{"userId", "other"}},
    };
    std::set<std::string> peers{"known"};
    // Ids are added to the set, so "known" stays; the number 3 and the bare text "other2" add
    // nothing.
    voice_peer_ids(participants, "me", peers);
    EXPECT_EQ(peers, (std::set<std::string>{"known", "other"}));
}

TEST(AudioDevices, FirstExactNameWins) {
    struct Dev {
        int id;
        std::optional<std::string> name;
    };
    std::vector<Dev> devices{{1, std::nullopt}, {2, "Mic"}, {3, "USB Mic"}, {4, "USB Mic"}};
    auto name_of = [](const Dev& d) { return d.name; };
    auto find = [&](std::string_view wanted) {
        auto d = find_input_device_by_name(std::span<const Dev>(devices), wanted, name_of);
        // No device has id 0, so it can mean no match.
        return d ? d->id : 0;
    };
    EXPECT_EQ(find("USB Mic"), 3);
    EXPECT_EQ(find("usb mic"), 0);
    EXPECT_EQ(find("Mic "), 0);
    EXPECT_EQ(find_output_device_by_name(std::span<const Dev>(devices), "Mic", name_of)->id, 2);
}
