#pragma once
// The peer connection's inside, shared by its files: the pipeline (peer_connection.cpp), its
// signals (peer_signals.cpp), the voice pad (voice_pad.cpp), the data channels (data_channel.cpp)
// and the statistics (connection_stats.cpp).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/webrtc/gst_functions.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "runtime/task.hpp"

namespace quorvane::webrtc {

// A promise's answer, copied out of webrtcbin's thread. `replied` false: interrupted or expired.
struct PromiseReply {
    bool replied = false;
    std::shared_ptr<GstStructure> reply;  // null for a reply without a structure
};

// What webrtcbin's threads may reach: the handlers, behind one lock, and the executor.
struct Shared {
    runtime::Executor executor;
    std::mutex m;
    bool closed = false;
    PeerConnection::CandidateHandler candidate;
    PeerConnection::IceStateHandler ice_state;
    PeerConnection::StateHandler state;
    PeerConnection::TrackHandler track;
    PeerConnection::DataChannelHandler data_channel;
    std::string local_sdp;  // the mids and user fragment of our candidates
    GstElement* pipeline = nullptr;
    // Whether the connection is up: until its transport is, webrtcbin holds what is pushed into
    // it, and so the thread that pushes, however long that takes.
    std::atomic<bool> connected{false};

    // Runs `f(*this)` on the executor unless the connection has closed by then.
    template <class F>
    static void post(const std::shared_ptr<Shared>& s, F f) {
        runtime::asio::post(s->executor, [weak = std::weak_ptr<Shared>(s), f = std::move(f)]() mutable {
            auto s = weak.lock();
            if (!s) return;
            {
                std::lock_guard lock(s->m);
                if (s->closed) return;
            }
            f(*s);
        });
    }
    template <class H>
    H handler(H Shared::*member) {
        std::lock_guard lock(m);
        return this->*member;
    }
};


template <class F>
gulong connect(gpointer instance, const char* signal, F callback, gpointer data, GClosureNotify destroy) {
    return g_signal_connect_data(instance, signal, G_CALLBACK(callback), data, destroy, GConnectFlags(0));
}

//! A data channel of webrtcbin's, with its handlers connected; the channel keeps its own ref.
std::shared_ptr<DataChannel> wrap_data_channel(GstWebRTCDataChannel* channel, runtime::Executor executor);

struct PeerConnection::Impl {
    std::shared_ptr<Shared> shared;
    PeerConfig config;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    // The audio track's source: a pad of ours, linked to webrtcbin, pushed by `write_rtp`.
    GstPad* source = nullptr;
    std::mutex push;  // a pad takes one pushing thread at a time
    std::uint32_t ssrc = 0;
    std::atomic<int> send_payload_type{-1};  // negotiated; -1 until then or when refused
    std::vector<gulong> signals;
    std::shared_ptr<std::atomic<std::uint64_t>> arrivals;  // once counted

    // The elements outlive the pipeline until the connection itself goes: a task that still
    // holds the connection (a microphone sender, a statistics poll) may call it after close, and
    // then meets an element that has stopped, not freed memory.
    ~Impl();
    void stop();
    bool is_closed();
    void install_signals();
    // Emits a promise action and waits for its reply on the executor.
    runtime::Task<PromiseReply> ask(const char* action, GstWebRTCSessionDescription* description);
};

}  // namespace quorvane::webrtc
