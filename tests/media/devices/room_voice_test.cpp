// Voice sessions in one process, signalling through the loopback backend's voice routes and
// realtime frames, with the real audio engine on the private PulseAudio server: each member has
// a microphone of its own tone (Ann 440 Hz, Bob 750 Hz, Cat 1100 Hz) and a speaker sink of its
// own, whose monitor the test records. ICE uses host candidates only. Members beyond the three
// are simulated: the backend lists them, but no client runs for them.
#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <numbers>
#include <span>
#include <thread>
#include <tuple>

#include "devices_fixture.hpp"
#include "loopback_backend.hpp"
#include "media/call/event_log.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/room/room_voice.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "routes_misc.hpp"
#include "runtime/runtime.hpp"
#include "records/voice_controls.hpp"
#include "runtime/task.hpp"

namespace q = quorvane;
using q::testing::pulse;
using Kind = q::api::VoiceRoomEventKind;
using Said = q::api::VoiceRoomSaid;
constexpr auto said = [](auto... what) { return q::api::VoiceRoomEvent::status(what...); };
using namespace std::chrono_literals;

namespace {

constexpr double ann_tone = 440.0, bob_tone = 750.0, cat_tone = 1100.0;

// Users ann, bob, cat, eve and the simulated members; server s1 of all but eve, with the voice
// channels v1 and v2 and the text channel t1.
struct VoiceWorld {
    VoiceWorld() {
        q::fixtures::add_world_routes(backend);
        q::fixtures::add_misc_routes(backend, misc);
        backend.with_data([](q::fixtures::BackendData& d) {
            auto& store = d.world.server_store;
            store.servers.push_back({{"id", "s1"}, {"name", "Guild"}, {"owner_id", "u-ann"}});
            auto member = [&](const std::string& id) { store.members.push_back({{"server_id", "s1"}, {"user_id", id}}); };
            for (const char* name : {"ann", "bob", "cat", "eve", "aa"}) {
                d.world.add_user(std::string("u-") + name, name, std::string("tok-") + name);
                if (std::string(name) != "eve") member(std::string("u-") + name);
            }
            for (int i = 1; i <= 13; ++i) member(simulated(i));
            for (const char* id : {"v1", "v2"})
                store.channels.push_back({{"id", id}, {"server_id", "s1"}, {"name", id}, {"channel_type", "voice"}});
            store.channels.push_back({{"id", "t1"}, {"server_id", "s1"}, {"name", "chat"}, {"channel_type", "text"}});
        });
    }
    ~VoiceWorld() {
        for (auto& h : handles) h.abort();
        runtime.shutdown();
    }

    //! Simulated members sort after "u-ann", so Ann offers to each.
    static std::string simulated(int i) { return std::string("u-m") + (i < 10 ? "0" : "") + std::to_string(i); }

    q::client::ApiHandle client_of(const std::string& user) {
        auto c = std::make_shared<q::client::ApiClient>(runtime.executor(), backend.base_url());
        q::client::set_session_token(*c, "tok-" + user);
        return c;
    }
    template <class T>
    static q::runtime::Task<void> into(q::runtime::Task<T> task, std::shared_ptr<std::promise<T>> done) {
        T value = co_await std::move(task);
        done->set_value(std::move(value));
    }
    q::client::Outcome call(const std::string& user, std::string name, q::api::BackendObject args) {
        args["sessionToken"] = "tok-" + user;
        q::client::BackendCall c{std::move(name), std::move(args), client_of(user)};
        auto done = std::make_shared<std::promise<q::client::Outcome>>();
        auto result = done->get_future();
        handles.push_back(q::runtime::spawn(runtime.executor(), into(q::client::call_backend(std::move(c)), done)));
        EXPECT_EQ(result.wait_for(10s), std::future_status::ready);
        return result.get();
    }
    //! Puts users into a voice channel as if they had joined, without a client or a frame.
    void seat(const std::string& channel, const std::vector<std::string>& users) {
        backend.with_data([&](q::fixtures::BackendData&) {
            for (const auto& u : users) misc->voice[channel].push_back({{"user_id", u}, {"display_name", u}, {"joined_at", 1}});
        });
    }
    //! The backend's links between two users, in any direction.
    std::vector<q::fixtures::Json> links_between(const std::string& a, const std::string& b) {
        std::vector<q::fixtures::Json> out;
        backend.with_data([&](q::fixtures::BackendData&) {
            for (const auto& [id, l] : misc->links)
                if ((l["offerer_id"] == a && l["answerer_id"] == b) || (l["offerer_id"] == b && l["answerer_id"] == a))
                    out.push_back(l);
        });
        return out;
    }
    //! Requests to exactly `target`.
    std::size_t requests_to(const std::string& method, const std::string& target) const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == method && r.target == target;
        return n;
    }
    //! Requests to `prefix` or anything under it.
    std::size_t requests_under(const std::string& method, const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == method && r.target.starts_with(prefix);
        return n;
    }

    q::fixtures::LoopbackBackend backend;
    std::shared_ptr<q::fixtures::MiscBackendState> misc = std::make_shared<q::fixtures::MiscBackendState>();
    q::runtime::Runtime runtime{2};
    std::vector<q::runtime::TaskHandle> handles;
};

}  // namespace

namespace quorvane::api {
// Failure messages name the event, not its bytes.
void PrintTo(const VoiceRoomEvent& e, std::ostream* os) {
    *os << int(voice_room_event_kind(e)) << (e.text ? ": " + *e.text : std::string());
}
}  // namespace quorvane::api

namespace {

struct Member {
    std::string user;
    q::client::ApiHandle client;
    q::testing::VoiceRoomLog log;
    q::runtime::TaskHandle task;
    std::optional<q::runtime::Sender<bool>> stop;
    std::shared_ptr<std::atomic<bool>> mic_muted = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> deafened = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<q::api::VoiceGains> gains = std::make_shared<q::api::VoiceGains>();

    std::vector<q::api::VoiceRoomEvent> events() const { return log.events(); }
    std::optional<q::api::VoiceRoomEvent> last() const {
        auto e = log.events();
        return e.empty() ? std::nullopt : std::optional(e.back());
    }
    std::size_t count(Kind kind) const { return log.count_kind(static_cast<std::uint8_t>(kind)); }
    bool wait_for(Kind kind, std::chrono::milliseconds limit = 15s) const {
        return log.wait_for_kind(static_cast<std::uint8_t>(kind), limit);
    }
    //! Waits for the status line `line` among the events after the first `from`.
    bool wait_for_line(const q::api::VoiceRoomEvent& wanted, std::size_t from = 0, std::chrono::milliseconds limit = 15s) const {
        return log.wait([&](const auto& evs) { return std::find(evs.begin() + std::min(from, evs.size()), evs.end(), wanted) != evs.end(); },
                        limit);
    }
    std::string lines() const {
        std::string out;
        for (const auto& e : log.events()) {
            out += std::to_string(q::testing::kind_of(e));
            if (e.kind == Kind::Status) out += "." + std::to_string(static_cast<int>(e.said)) + "." + std::to_string(e.count);
            out += (e.text ? ":" + *e.text : "") + " | ";
        }
        return out;
    }
};

// What a speaker played over one second, in 10 ms windows: the median level of each tone, and
// the share of windows in which every tone asked for sounds at once.
struct Heard {
    std::map<double, double> median;
    double together = 0.0;
};

Heard listen(const std::string& sink, const std::vector<double>& tones) {
    const auto samples = q::testing::as_float(pulse->record(sink + ".monitor", 1.0));
    constexpr std::size_t window = 240;
    std::map<double, std::vector<double>> levels;
    for (std::size_t at = 2400; at + window <= samples.size(); at += window)  // after the recorder's lead
        for (double f : {ann_tone, bob_tone, cat_tone})
            levels[f].push_back(q::testing::tone_level(std::span(samples).subspan(at, window), f, 24000));
    Heard h;
    for (auto& [f, l] : levels) {
        auto sorted = l;
        std::ranges::sort(sorted);
        h.median[f] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    const std::size_t windows = levels[ann_tone].size();
    std::size_t both = 0;
    for (std::size_t i = 0; i < windows; ++i)
        both += std::ranges::all_of(tones, [&](double f) { return levels[f][i] > 0.3 * h.median[f]; });
    h.together = windows ? double(both) / double(windows) : 0.0;
    return h;
}

bool sounds(const Heard& h, double tone) { return h.median.at(tone) > 0.01; }

std::string describe_heard(const Heard& h) {
    std::string out;
    for (const auto& [f, m] : h.median) out += std::to_string(int(f)) + " Hz: " + std::to_string(m) + "; ";
    return out + "together " + std::to_string(h.together);
}

// A real offer, made by a connection of the test's own.
std::string real_offer(q::runtime::Runtime& runtime) {
    auto done = std::make_shared<std::promise<std::string>>();
    auto result = done->get_future();
    auto make = [](std::shared_ptr<std::promise<std::string>> done) -> q::runtime::Task<void> {
        const auto ex = co_await q::runtime::asio::this_coro::executor;
        auto pc = q::webrtc::PeerConnection::create(ex, {});
        if (!pc || !(*pc)->add_audio_track()) {
            done->set_value("");
            co_return;
        }
        auto offering = (*pc)->create_offer();
        auto offer = co_await std::move(offering);
        (*pc)->close();
        done->set_value(offer ? q::media::description_text(*offer) : "");
    };
    q::runtime::spawn(runtime.executor(), make(done));
    return result.wait_for(10s) == std::future_status::ready ? result.get() : "";
}

class VoiceRooms : public q::testing::PulseTest {
protected:
    void SetUp() override {
        PulseTest::SetUp();
        if (IsSkipped()) return;
        static bool loaded = false;
        if (!loaded) {
            for (const auto& [sink, name] : {std::pair{"room_a_out", "Room_A_Speaker"}, std::pair{"room_b_out", "Room_B_Speaker"},
                                             std::pair{"room_c_out", "Room_C_Speaker"}})
                pulse->load(std::string("module-null-sink sink_name=") + sink + " rate=48000 sink_properties=device.description=" + name);
            pulse->add_tone_source("room_b_mic", "Room_B_Mic", bob_tone);
            pulse->add_tone_source("room_c_mic", "Room_C_Mic", cat_tone);
            loaded = true;
        }
        setenv("QUORVANE_ICE_SERVERS", "", 1);  // host candidates only
        host = std::make_shared<q::media::QtAudioHost>();
        ann.user = "ann";
        bob.user = "bob";
        cat.user = "cat";
        for (Member* m : {&ann, &bob, &cat}) m->client = w.client_of(m->user);
    }
    void TearDown() override {
        for (Member* m : {&ann, &bob, &cat}) m->task.abort();
        unsetenv("QUORVANE_ICE_SERVERS");
    }

    // A signed-in client has its socket open before it joins a voice channel.
    void open_sockets(std::initializer_list<Member*> members) {
        const std::size_t before = w.backend.open_sockets();
        for (Member* m : members) q::client::start_connection_once(m->client);
        ASSERT_TRUE(q::testing::pump_until([&] { return w.backend.open_sockets() >= before + members.size(); }, 5.0));
    }

    void start(Member& m, const std::string& mic, const std::string& speaker, const std::string& channel = "v1",
               q::media::RoomVoiceTimings timings = {}, bool with_stop = false, bool with_microphone = true) {
        q::media::RoomVoiceSession session{.session_token = "tok-" + m.user,
                                           .own_user_id = "u-" + m.user,
                                           .channel_id = channel,
                                           .input_device = mic,
                                           .output_device = speaker,
                                           .client = m.client,
                                           .input_host = with_microphone ? host : nullptr,
                                           .output_host = host,
                                           .mic_muted = m.mic_muted,
                                           .deafened = m.deafened,
                                           .noise_gate = std::make_shared<std::atomic<float>>(0.008f),
                                           .peer_gains = m.gains,
                                           .stop = std::nullopt,
                                           .timings = timings};
        if (with_stop) {
            auto [tx, rx] = q::runtime::make_channel<bool>();
            m.stop.emplace(std::move(tx));
            session.stop.emplace(std::move(rx));
        }
        const auto ex = w.runtime.executor();
        m.task = q::runtime::spawn(ex, q::media::run_room_voice(std::move(session), m.log.start(ex)));
    }

    void join(const Member& m, const std::string& channel = "v1") {
        q::api::BackendObject args{{"conversationId", channel}};
        ASSERT_TRUE(w.call(m.user, "voice:join", args));
    }
    void leave(Member& m, const std::string& channel = "v1") {
        m.task.abort();  // the reducer drops the subscription, then the leave task runs
        q::api::BackendObject args{{"conversationId", channel}};
        ASSERT_TRUE(w.call(m.user, "voice:leave", args));
    }

    // Waits until `sink` plays every tone of `tones` together, and none of `silent`.
    static Heard wait_hearing(const std::string& sink, const std::vector<double>& tones, const std::vector<double>& silent,
                              double seconds = 25.0) {
        Heard h;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            h = listen(sink, tones);
            const bool all = std::ranges::all_of(tones, [&](double f) { return sounds(h, f); });
            const bool none = std::ranges::none_of(silent, [&](double f) { return sounds(h, f); });
            if (all && none && h.together > 0.9) return h;
        } while (std::chrono::steady_clock::now() < end);
        return h;
    }

    VoiceWorld w;
    std::shared_ptr<q::media::QtAudioHost> host;
    Member ann, bob, cat;
};

TEST_F(VoiceRooms, ThreeMembersHearEachOtherMixedAndTheTwoLeftKeepTheirLink) {
    open_sockets({&ann, &bob, &cat});
    // As the app does: a member's session starts once the join went through.
    for (auto [m, mic, speaker] : {std::tuple{&ann, "Test_Mic", "Room_A_Speaker"}, std::tuple{&bob, "Room_B_Mic", "Room_B_Speaker"},
                                   std::tuple{&cat, "Room_C_Mic", "Room_C_Speaker"}}) {
        join(*m);
        start(*m, mic, speaker);
        ASSERT_TRUE(m->wait_for(Kind::Connecting, 10s)) << m->lines();
    }

    // Each speaker plays both other members at once, and never its own member.
    Heard at_ann = wait_hearing("room_a_out", {bob_tone, cat_tone}, {ann_tone});
    EXPECT_GT(at_ann.together, 0.9) << describe_heard(at_ann) << "\n" << ann.lines();
    EXPECT_FALSE(sounds(at_ann, ann_tone)) << describe_heard(at_ann);
    Heard at_bob = wait_hearing("room_b_out", {ann_tone, cat_tone}, {bob_tone});
    EXPECT_GT(at_bob.together, 0.9) << describe_heard(at_bob) << "\n" << bob.lines();
    Heard at_cat = wait_hearing("room_c_out", {ann_tone, bob_tone}, {cat_tone});
    EXPECT_GT(at_cat.together, 0.9) << describe_heard(at_cat) << "\n" << cat.lines();
    // Ten seconds of all three speakers at once: each carries both other voices whole.
    std::vector<std::int16_t> heard_b, heard_c;
    const auto heard_a = pulse->record("room_a_out.monitor", 10.0, [&] {
        heard_b = pulse->record("room_b_out.monitor", 10.0, [&] { heard_c = pulse->record("room_c_out.monitor", 10.0); });
    });
    struct End {
        const char* who;
        std::vector<float> heard;
        double tone;
    };
    for (const End& e : {End{"Ann hears Bob", q::testing::as_float(heard_a), bob_tone},
                         End{"Ann hears Cat", q::testing::as_float(heard_a), cat_tone},
                         End{"Bob hears Ann", q::testing::as_float(heard_b), ann_tone},
                         End{"Bob hears Cat", q::testing::as_float(heard_b), cat_tone},
                         End{"Cat hears Ann", q::testing::as_float(heard_c), ann_tone},
                         End{"Cat hears Bob", q::testing::as_float(heard_c), bob_tone}}) {
        SCOPED_TRACE(e.who);
        const auto c = q::testing::continuity(e.heard, 24000, e.tone, 2400);
        EXPECT_GE(c.carried, 0.9);
        EXPECT_LE(c.longest_gap_ms, 200);
    }
    for (const Member* m : {&ann, &bob, &cat}) {
        SCOPED_TRACE(m->user);
        const auto events = m->events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0], q::api::VoiceRoomEvent::of(Kind::Connecting));
        EXPECT_EQ(events[1], said(Said::Joining));
        EXPECT_TRUE(m->wait_for(Kind::Connected)) << m->lines();
        EXPECT_EQ(m->count(Kind::Error) + m->count(Kind::RoomFull) + m->count(Kind::Ended), 0u) << m->lines();
    }
    // A room that stands still keeps its line through the ten seconds' passes: no count between
    // two ICE passes, which would alternate with "Voice connected" and move the band.
    const auto status_lines_since = [](const Member& m, std::size_t from) {
        const auto events = m.events();
        return std::count_if(events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size())), events.end(),
                             [](const q::api::VoiceRoomEvent& e) { return e.kind == Kind::Status; });
    };
    for (const Member* m : {&ann, &bob, &cat}) {
        const auto events = m->events();
        const auto first = std::ranges::find(events, q::api::VoiceRoomEvent::of(Kind::Connected));
        EXPECT_EQ(status_lines_since(*m, static_cast<std::size_t>(first - events.begin())), 0) << m->user << "\n" << m->lines();
    }
    EXPECT_EQ(w.links_between("u-ann", "u-bob").size(), 1u);
    EXPECT_EQ(w.links_between("u-ann", "u-bob").at(0)["offerer_id"], "u-ann") << "the id that sorts first offers";
    EXPECT_EQ(w.links_between("u-bob", "u-cat").at(0)["offerer_id"], "u-bob");

    // Ann turns Bob down to nothing: only Bob goes quiet at Ann's, and only there.
    {
        std::lock_guard lock(ann.gains->mutex);
        ann.gains->gains["u-bob"] = 0.0f;
    }
    at_ann = wait_hearing("room_a_out", {cat_tone}, {bob_tone, ann_tone}, 5.0);
    EXPECT_TRUE(sounds(at_ann, cat_tone) && !sounds(at_ann, bob_tone)) << describe_heard(at_ann);
    EXPECT_TRUE(sounds(listen("room_c_out", {ann_tone, bob_tone}), bob_tone));
    {
        std::lock_guard lock(ann.gains->mutex);
        ann.gains->gains.erase("u-bob");
    }

    // Cat leaves: Ann and Bob drop their links to her and keep the one between them.
    const std::string ann_bob = w.links_between("u-ann", "u-bob").at(0)["id"];
    const std::size_t ann_mark = ann.events().size(), bob_mark = bob.events().size();
    leave(cat);
    const auto ended_with_cat = [&](const char* who) {
        const auto links = w.links_between(who, "u-cat");
        return std::ranges::all_of(links, [](const q::fixtures::Json& l) { return l["status"] == "ended"; });
    };
    EXPECT_TRUE(q::testing::pump_until([&] { return ended_with_cat("u-ann") && ended_with_cat("u-bob"); }, 15.0));
    at_ann = wait_hearing("room_a_out", {bob_tone}, {cat_tone, ann_tone});
    EXPECT_TRUE(sounds(at_ann, bob_tone) && !sounds(at_ann, cat_tone)) << describe_heard(at_ann);
    at_bob = wait_hearing("room_b_out", {ann_tone}, {cat_tone, bob_tone});
    EXPECT_TRUE(sounds(at_bob, ann_tone) && !sounds(at_bob, cat_tone)) << describe_heard(at_bob);
    // Their link still up, their line stays "Voice connected".
    EXPECT_EQ(status_lines_since(ann, ann_mark), 0) << ann.lines();
    EXPECT_EQ(status_lines_since(bob, bob_mark), 0) << bob.lines();
    const auto kept = w.links_between("u-ann", "u-bob");
    ASSERT_EQ(kept.size(), 1u) << "no new link between the two who stayed";
    EXPECT_EQ(kept[0]["id"], ann_bob);
    EXPECT_EQ(kept[0]["status"], "active");
    for (const auto& l : w.links_between("u-ann", "u-cat")) EXPECT_EQ(l["status"], "ended");

    // Bob leaves too: Ann's line no longer says "Voice connected" once her last link is gone.
    const std::size_t mark = ann.events().size();
    leave(bob);
    EXPECT_TRUE(ann.wait_for_line(said(Said::InVoice, 0), mark)) << ann.lines();
    const std::size_t connected_before = ann.count(Kind::Connected);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(ann.count(Kind::Connected), connected_before) << ann.lines();
    EXPECT_EQ(ann.last(), said(Said::InVoice, 0));
    EXPECT_LT(listen("room_a_out", {}).median.at(bob_tone), 0.01);
}

TEST_F(VoiceRooms, AFullRoomTurnsTheNewcomerAwayAndEndsTheSession) {
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back(VoiceWorld::simulated(i));
    w.seat("v1", twelve);
    // The backend refuses a thirteenth join itself...
    q::api::BackendObject args{{"conversationId", "v1"}};
    const auto refused = w.call("ann", "voice:join", args);
    EXPECT_FALSE(refused && refused->kind == q::api::BackendReply::Kind::Value);
    // ...and a session that finds twelve others anyway (it joined as the room filled) gives up.
    w.seat("v1", {"u-ann"});
    open_sockets({&ann});
    w.backend.clear_requests();
    const int playing = pulse->playing_streams();
    start(ann, "Test_Mic", "Room_A_Speaker");
    ASSERT_TRUE(ann.wait_for(Kind::Ended)) << ann.lines();
    ASSERT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 5.0));
    const auto events = ann.events();
    ASSERT_EQ(events.size(), 4u) << ann.lines();
    EXPECT_EQ(events[2], q::api::VoiceRoomEvent::of(Kind::RoomFull));
    EXPECT_EQ(events[3], q::api::VoiceRoomEvent::of(Kind::Ended));
    EXPECT_EQ(w.requests_to("POST", "/voice-links"), 0u);
    // Its speaker was let go with it.
    EXPECT_TRUE(q::testing::pump_until([&] { return pulse->playing_streams() == playing; }, 5.0));
}

TEST_F(VoiceRooms, ElevenLinksAreTheMostAndATwelfthMemberIsTurnedAwayOnce) {
    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i) eleven.push_back(VoiceWorld::simulated(i));
    w.seat("v1", eleven);
    w.seat("v1", {"u-ann"});
    open_sockets({&ann});
    q::media::RoomVoiceTimings quick;
    quick.membership_poll = 500ms;
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    // Ann offers to every simulated member; nobody answers, and every link still counts.
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 11))) << ann.lines();
    EXPECT_EQ(w.requests_to("POST", "/voice-links"), 11u);

    w.seat("v1", {VoiceWorld::simulated(12)});
    ASSERT_TRUE(ann.wait_for(Kind::RoomFull, 5s)) << ann.lines();
    // An offer from a member beyond the eleven is turned away too, and the room stays as it is.
    w.seat("v1", {VoiceWorld::simulated(13)});
    const std::string offer = real_offer(w.runtime);
    ASSERT_FALSE(offer.empty());
    w.backend.push_socket_text(q::fixtures::Json{{"type", "voice.link.offer"},
                                                 {"channel", "v1"},
                                                 {"payload",
                                                  {{"link_id", "link-x"},
                                                   {"offerer_id", VoiceWorld::simulated(13)},
                                                   {"offer_sdp", offer}}}}
                                   .dump());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(ann.count(Kind::RoomFull), 1u) << "one report for the whole session";
    EXPECT_EQ(w.requests_to("POST", "/voice-links"), 11u);
    EXPECT_EQ(w.requests_under("POST", "/voice-links/link-x/"), 0u) << "no answer";
    EXPECT_EQ(w.requests_under("GET", "/voice-links/link-x/"), 0u) << "no candidates asked for";
    EXPECT_EQ(ann.last(), said(Said::InVoice, 11));
    EXPECT_FALSE(ann.task.is_finished());
}

TEST_F(VoiceRooms, AnOfferIsAnsweredOnlyFromAMemberOfThisRoom) {
    // "u-aa" sorts before Ann, so Ann waits for its offer; Eve is no member of the server.
    w.seat("v1", {"u-ann", "u-aa"});
    w.seat("v2", {"u-bob"});
    open_sockets({&ann});
    q::media::RoomVoiceTimings quick;
    quick.membership_poll = 300ms;
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 1))) << ann.lines();
    const std::string offer = real_offer(w.runtime);
    ASSERT_FALSE(offer.empty());
    auto push_offer = [&](const std::string& link, const std::string& from, const std::string& channel) {
        q::fixtures::Json frame{{"type", "voice.link.offer"},
                                {"payload", {{"link_id", link}, {"offerer_id", from}, {"offer_sdp", offer}}}};
        if (!channel.empty()) frame["channel"] = channel;
        w.backend.push_socket_text(frame.dump());
    };
    struct Case {
        const char* name;
        const char* link;
        const char* from;
        const char* channel;
    };
    const Case refused[] = {
        {"from outside the server", "link-eve", "u-eve", "v1"},
        {"from a member of another voice channel", "link-bob", "u-bob", "v1"},
        {"for another channel", "link-v2", "u-aa", "v2"},
        {"for no channel", "link-none", "u-aa", ""},
        {"from this user", "link-self", "u-ann", "v1"},
    };
    for (const Case& c : refused) push_offer(c.link, c.from, c.channel);
    push_offer("link-aa", "u-aa", "v1");  // from the member Ann waits for: answered
    ASSERT_TRUE(q::testing::pump_until([&] { return w.requests_to("POST", "/voice-links/link-aa/answer") == 1; }, 10.0))
        << ann.lines();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.requests_under("POST", std::string("/voice-links/") + c.link + "/"), 0u);
        EXPECT_EQ(w.requests_under("GET", std::string("/voice-links/") + c.link + "/"), 0u);
    }
    EXPECT_EQ(ann.last(), said(Said::InVoice, 1)) << ann.lines();
}

TEST_F(VoiceRooms, AnEndedLinkIsBuiltAgainAndADepartedOneEndedOnTheBackend) {
    // Ann offers to m01 (a link id) and waits for "u-aa" (no link id yet).
    w.seat("v1", {"u-ann", VoiceWorld::simulated(1), "u-aa"});
    open_sockets({&ann});
    q::media::RoomVoiceTimings quick;
    quick.membership_poll = 300ms;
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 2))) << ann.lines();
    ASSERT_EQ(w.links_between("u-ann", VoiceWorld::simulated(1)).size(), 1u);
    const std::string first = w.links_between("u-ann", VoiceWorld::simulated(1)).at(0)["id"];

    // The member ends the link: Ann drops it without telling the backend, and offers afresh.
    w.backend.push_socket_text(
        q::fixtures::Json{{"type", "voice.link.end"}, {"channel", "v1"}, {"payload", {{"link_id", first}}}}.dump());
    ASSERT_TRUE(q::testing::pump_until([&] { return w.links_between("u-ann", VoiceWorld::simulated(1)).size() == 2; }, 5.0));
    EXPECT_EQ(w.requests_to("POST", "/voice-links/" + first + "/end"), 0u);
    std::string second;
    for (const auto& l : w.links_between("u-ann", VoiceWorld::simulated(1)))
        if (l["id"] != first) second = l["id"];

    // Both leave the listing: the link with an id is ended on the backend, the other only dropped.
    const std::size_t mark = ann.events().size();
    w.backend.with_data([&](q::fixtures::BackendData&) {
        std::erase_if(w.misc->voice["v1"], [](const q::fixtures::Json& p) { return p["user_id"] != "u-ann"; });
    });
    EXPECT_TRUE(ann.wait_for_line(said(Said::InVoice, 0), mark)) << ann.lines();
    EXPECT_EQ(w.requests_to("POST", "/voice-links/" + second + "/end"), 1u);
    EXPECT_EQ(w.links_between("u-ann", "u-aa").size(), 0u);
    // The polls of the ended links stop with them.
    w.backend.clear_requests();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(w.requests_under("GET", "/voice-links/"), 0u);
}

TEST_F(VoiceRooms, NoLinkWithAMemberWhenOneBlockedTheOther) {
    const std::string blocker = VoiceWorld::simulated(1), other = VoiceWorld::simulated(2);
    w.seat("v1", {"u-ann", blocker, other});
    w.backend.with_data([&](q::fixtures::BackendData& d) { d.world.blocks[blocker].insert("u-ann"); });
    open_sockets({&ann});
    q::media::RoomVoiceTimings quick;
    quick.membership_poll = 300ms;
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 1))) << ann.lines();
    // Several passes later: the backend refused the link once, and Ann does not keep asking.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(w.links_between("u-ann", blocker).empty());
    EXPECT_EQ(w.links_between("u-ann", other).size(), 1u);
    EXPECT_EQ(w.requests_to("POST", "/voice-links"), 2u);
    const auto refusals = std::ranges::count(ann.events(), said(Said::OfferRefused, std::string("You cannot talk with this user")));
    EXPECT_EQ(refusals, 1) << ann.lines();
    EXPECT_EQ(ann.last(), said(Said::InVoice, 1)) << ann.lines();

    // The block lifted, the member leaves and comes back: Ann links with them.
    w.backend.with_data([&](q::fixtures::BackendData& d) {
        d.world.blocks.clear();
        std::erase_if(w.misc->voice["v1"], [&](const q::fixtures::Json& p) { return p["user_id"] == blocker; });
    });
    std::size_t mark = ann.events().size();
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 1), mark)) << ann.lines();
    // That pass may have read the list before the member left: one more, begun after it.
    mark = ann.events().size();
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 1), mark)) << ann.lines();
    w.seat("v1", {blocker});
    EXPECT_TRUE(ann.wait_for_line(said(Said::InVoice, 2), mark)) << ann.lines();
    EXPECT_EQ(w.links_between("u-ann", blocker).size(), 1u);
}

// An offer the backend did not take (it failed on its side) says so in the room's own words: the
// line carries no status code nor the transport's text, and the next pass offers again.
TEST_F(VoiceRooms, AnOfferTheBackendDidNotTakeIsSaidInTheRoomsOwnWords) {
    w.seat("v1", {"u-ann", VoiceWorld::simulated(1)});
    w.backend.answer("POST", "/voice-links", q::fixtures::Reply::json({{"error", "Try again"}}, 503));
    open_sockets({&ann});
    q::media::RoomVoiceTimings quick;
    quick.membership_poll = 300ms;
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    ASSERT_TRUE(ann.wait_for_line(said(Said::OfferNotPublished))) << ann.lines();
    for (const auto& e : ann.events()) EXPECT_FALSE(e.text) << ann.lines();
    w.backend.clear_answers();
    EXPECT_TRUE(ann.wait_for_line(said(Said::InVoice, 1), ann.events().size())) << ann.lines();
}

// A member who vanishes (killed: no leave, no link end) loses their link with the others once
// nothing has come from them for the silence period: ended at the backend, and told in the line.
TEST_F(VoiceRooms, ALinkWhoseMemberVanishedIsDropped) {
    open_sockets({&ann, &bob});
    q::media::RoomVoiceTimings quick;
    quick.silence_timeout = 3s;  // past the keepalive of a member who sends no voice
    join(ann);
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    join(bob);
    start(bob, "Room_B_Mic", "Room_B_Speaker");
    ASSERT_TRUE(ann.wait_for(Kind::Connected)) << ann.lines();
    wait_hearing("room_a_out", {bob_tone}, {});
    const auto link = w.links_between("u-ann", "u-bob").at(0)["id"].get<std::string>();
    // Quiet but there: Bob's microphone muted, the link stays.
    bob.mic_muted->store(true);
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(w.requests_to("POST", "/voice-links/" + link + "/end"), 0u) << ann.lines();

    const std::size_t mark = ann.events().size();
    bob.task.abort();
    EXPECT_TRUE(ann.wait_for_line(said(Said::MemberSilent, 3), mark, 10s)) << ann.lines();
    EXPECT_EQ(w.requests_to("POST", "/voice-links/" + link + "/end"), 1u);
}

TEST_F(VoiceRooms, AloneInTheRoomUntilAskedToStop) {
    w.seat("v1", {"u-ann"});
    open_sockets({&ann});
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", {}, true);
    ASSERT_TRUE(ann.wait_for_line(said(Said::InVoice, 0))) << ann.lines();
    ann.stop->send(true);
    ASSERT_TRUE(ann.wait_for(Kind::Ended, 5s)) << ann.lines();
    EXPECT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 5.0));
    EXPECT_EQ(w.requests_to("POST", "/voice-links"), 0u);
}

TEST_F(VoiceRooms, WithoutAMicrophoneTheSessionReportsWhyAndEnds) {
    w.seat("v1", {"u-ann", "u-bob"});
    w.backend.clear_requests();
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", {}, false, false);
    ASSERT_TRUE(ann.wait_for(Kind::Error, 10s));
    EXPECT_EQ(ann.events().at(0),
              q::api::VoiceRoomEvent::error({q::api::DeviceFailure::Device::Microphone, q::api::DeviceFailure::Kind::NotFound}));
    EXPECT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 5.0));
    EXPECT_TRUE(w.backend.requests().empty());
}

// A member the backend lists but who never links (their program was killed, and the backend has
// not dropped them yet): two links to them fail, and no third is offered until they rejoin.
TEST_F(VoiceRooms, AMemberWhoseLinkFailedTwiceIsOfferedNoMoreUntilTheyRejoin) {
    const std::string gone = VoiceWorld::simulated(1);
    w.seat("v1", {"u-ann", gone});
    open_sockets({&ann});
    q::media::RoomVoiceTimings quick;
    quick.membership_poll = 300ms;
    quick.silence_timeout = 1500ms;
    start(ann, "Test_Mic", "Room_A_Speaker", "v1", quick);
    ASSERT_TRUE(q::testing::pump_until([&] { return w.links_between("u-ann", gone).size() == 2; }, 10.0)) << ann.lines();
    // Past two more silence periods and many listings: no third offer.
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(w.links_between("u-ann", gone).size(), 2u) << ann.lines();
    EXPECT_EQ(w.requests_to("POST", "/voice-links"), 2u);

    // They leave the listing and join again: offered to afresh.
    w.backend.with_data([&](q::fixtures::BackendData&) {
        std::erase_if(w.misc->voice["v1"], [&](const q::fixtures::Json& p) { return p["user_id"] == gone; });
    });
    const std::size_t listed = w.requests_to("GET", "/conversations/v1/voice");
    ASSERT_TRUE(q::testing::pump_until([&] { return w.requests_to("GET", "/conversations/v1/voice") >= listed + 2; }, 5.0));
    w.seat("v1", {gone});
    EXPECT_TRUE(q::testing::pump_until([&] { return w.links_between("u-ann", gone).size() == 3; }, 5.0)) << ann.lines();
}

}  // namespace
