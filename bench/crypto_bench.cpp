// Decrypting a page of 50 messages against raw AES-GCM over the same ciphertext bytes: the page
// adds base64, the wire format, key derivation, payload JSON and (for direct messages) the cache
// or the ratchet. Prints each page's throughput as a share of raw AES-GCM's, and the ratchet
// page's as a share of its format's floor: one chain step and one AES-GCM key per message.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>

#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/history.hpp"
#include "crypto/primitives.hpp"
#include "crypto/ratchet.hpp"

namespace {

using namespace quorvane::crypto;
using quorvane::api::Message;

constexpr int page_size = 50;

//! What each timed step works on, made (and the last ones torn down) outside the timed steps a
//! batch at a time: pausing the timer reads the process's CPU clock, a system call whose cost
//! would otherwise land in every step.
template <typename T>
class Batches {
public:
    T& next(benchmark::State& state, auto&& refill) {
        if (next_ == items_.size()) {
            state.PauseTiming();
            for (auto& item : items_) refill(item);
            next_ = 0;
            state.ResumeTiming();
        }
        return items_[next_++];
    }

private:
    std::vector<T> items_ = std::vector<T>(8);
    std::size_t next_ = items_.size();
};

std::string payload_text(int i) {
    return encode_payload_padded({.text = "message number " + std::to_string(i) + " of the page, a usual short line"});
}

//! The raw AES-GCM inputs of one page: key, nonce, ciphertext and associated data per message.
struct RawMessage {
    Key32 key;
    Nonce12 nonce;
    Bytes sealed;
    std::string ad;
};

std::vector<RawMessage> raw_from_group_page(const Key32& group_key, const std::vector<Message>& page) {
    std::vector<RawMessage> out;
    for (const auto& m : page) {
        auto bytes = *base64_decode(m.body);
        RawMessage raw{group_message_key(group_key, 1), {}, Bytes(bytes.begin() + 20, bytes.end()),
                       group_associated_data("g1", 1)};
        std::copy_n(bytes.begin() + 8, 12, raw.nonce.begin());
        out.push_back(std::move(raw));
    }
    return out;
}

struct GroupPage {
    Key32 key = random_array<32>();
    std::vector<Message> page;
    GroupPage() {
        for (int i = 0; i < page_size; ++i) {
            Message m;
            m.id = "m" + std::to_string(i);
            m.kind = "text";
            m.encrypted = true;
            m.body = *encrypt_group_message(key, 1, "g1", payload_text(i));
            page.push_back(std::move(m));
        }
    }
};

const GroupPage& group_page() {
    static const GroupPage p;
    return p;
}

void raw_aes_gcm(benchmark::State& state) {
    const auto raw = raw_from_group_page(group_page().key, group_page().page);
    for (auto _ : state) {
        for (const auto& m : raw) benchmark::DoNotOptimize(aes_gcm_open(m.key, m.nonce, m.sealed, as_bytes(m.ad)));
    }
}
BENCHMARK(raw_aes_gcm);

void group_page_decryption(benchmark::State& state) {
    const auto& g = group_page();
    const std::optional<HeldGroupKey> held = HeldGroupKey{1, g.key};
    Batches<std::vector<Message>> pages;
    for (auto _ : state) {
        // A fresh copy of the page, as a reply would bring it (the last ones' teardown with it).
        auto& page = pages.next(state, [&](auto& p) { p = g.page; });
        decrypt_group_messages(page, held, "g1");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(group_page_decryption);

//! A direct page already seen: every body comes from the decrypt cache.
void direct_page_from_cache(benchmark::State& state) {
    const auto& g = group_page();
    DecryptCache cache;
    for (int i = 0; i < page_size; ++i) cache.insert(g.page[i].id, g.page[i].body, payload_text(i));
    auto direct = g.page;
    for (auto& m : direct) m.body = "VktSMw" + m.body.substr(6);  // read as a direct ciphertext
    for (int i = 0; i < page_size; ++i) cache.insert(direct[i].id, direct[i].body, payload_text(i));
    Batches<std::vector<Message>> pages;
    for (auto _ : state) {
        auto& page = pages.next(state, [&](auto& p) { p = direct; });
        benchmark::DoNotOptimize(decrypt_dm_messages(page, cache, nullptr, "ad"));
    }
}
BENCHMARK(direct_page_from_cache);

//! A direct page of 50 messages in order, sealed for a receiver whose session has read none of
//! them, and the same messages as the floor reads them: nonce and sealed bytes only.
struct RatchetPage {
    RatchetSession receiver;
    std::vector<Message> direct;
    struct Sealed {
        Nonce12 nonce;
        Bytes sealed;
    };
    std::vector<Sealed> floor;

    RatchetPage() {
        const auto alice = x25519_generate();
        const auto bob = x25519_generate();
        // Ids that cannot form a file name keep both sessions in memory only.
        auto sender = *open_ratchet_session({}, "bench:a", "bench:b", alice.secret, base64_encode(bob.public_key));
        receiver = *open_ratchet_session({}, "bench:b", "bench:a", bob.secret, base64_encode(alice.public_key));
        for (int i = 0; i < page_size; ++i) {
            Message m;
            m.id = "m" + std::to_string(i);
            m.kind = "text";
            m.encrypted = true;
            m.body = *sender.encrypt(payload_text(i), "ad");
            auto bytes = *base64_decode(m.body);
            Sealed f{{}, Bytes(bytes.begin() + 21, bytes.end())};
            std::copy_n(bytes.begin() + 9, 12, f.nonce.begin());
            direct.push_back(std::move(m));
            floor.push_back(std::move(f));
        }
    }

    //! What no reader of the ratchet's format can skip: per message one step of the receiving
    //! chain and one AES-GCM open under the fresh message key, on the page's own sealed bytes.
    void read_floor() const {
        Key32 chain = receiver.recv_ck;
        for (const auto& m : floor) {
            const ChainStep step = chain_step(chain);
            benchmark::DoNotOptimize(aes_gcm_open(step.message_key, m.nonce, m.sealed, as_bytes("ad")));
            chain = step.next_chain;
        }
    }
};

const RatchetPage& ratchet_page() {
    static const RatchetPage p;
    return p;
}

//! What a page decryption gets: made, and torn down, outside the timed steps, as the client loads
//! the cache and the session for a page and keeps the decrypted page.
struct Reader {
    std::vector<Message> page;
    RatchetSession session;
    DecryptCache cache;

    void refill(const RatchetPage& p) {
        page = p.direct;
        session = p.receiver;
        cache = DecryptCache{};
    }
    void read() { benchmark::DoNotOptimize(decrypt_dm_messages(page, cache, &session, "ad")); }
};

//! A direct page seen for the first time: every body through the ratchet, in order.
void direct_page_through_ratchet(benchmark::State& state) {
    const auto& p = ratchet_page();
    Batches<Reader> readers;
    for (auto _ : state) readers.next(state, [&](Reader& fresh) { fresh.refill(p); }).read();
}
BENCHMARK(direct_page_through_ratchet);

void ratchet_floor(benchmark::State& state) {
    const auto& p = ratchet_page();
    for (auto _ : state) p.read_floor();
}
BENCHMARK(ratchet_floor);

//! The page and its floor one after the other, each timed alone by the clock, many times over:
//! the machine's speed (a shared host's neighbours, its clock) then moves both alike, where the
//! two benchmarks above run apart. The share is the median of the pairs' shares; the benchmark's
//! own time per iteration takes in the fresh reader's copy too.
void ratchet_page_beside_floor(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const auto& p = ratchet_page();
    Reader reader;
    std::vector<double> shares;
    double floor_ns = 0, page_ns = 0;
    for (auto _ : state) {
        reader.refill(p);
        // Each goes first in every other pair, so neither always finds the other's warm caches.
        const bool floor_first = shares.size() % 2 == 0;
        const auto start = clock::now();
        floor_first ? p.read_floor() : reader.read();
        const auto middle = clock::now();
        floor_first ? reader.read() : p.read_floor();
        const auto end = clock::now();
        const double first = std::chrono::duration<double, std::nano>(middle - start).count();
        const double second = std::chrono::duration<double, std::nano>(end - middle).count();
        const double f = floor_first ? first : second;
        const double g = floor_first ? second : first;
        floor_ns += f;
        page_ns += g;
        shares.push_back(f / g);
    }
    if (shares.empty()) return;
    std::ranges::nth_element(shares, shares.begin() + std::ptrdiff_t(shares.size() / 2));
    const double n = double(shares.size());
    state.counters["floor_us"] = floor_ns / n / 1000;
    state.counters["page_us"] = page_ns / n / 1000;
    state.counters["share"] = shares[shares.size() / 2];
}
BENCHMARK(ratchet_page_beside_floor);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpu_times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
            if (auto it = run.counters.find("share"); it != run.counters.end()) side_by_side_ = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double raw = times_["raw_aes_gcm"];
        if (raw <= 0) return;
        std::cout << "\nthroughput of a 50-message page as a share of raw AES-GCM (by CPU time in brackets):\n";
        for (const auto& [name, time] : times_)
            if (name != "raw_aes_gcm" && name != "ratchet_page_beside_floor")
                std::cout << "  " << name << ": " << share(raw, time) << " % (" << share(cpu_times_["raw_aes_gcm"], cpu_times_[name])
                          << " %)\n";
        std::cout << "goals: group_page_decryption at least 90 % of raw AES-GCM; direct_page_through_ratchet at least "
                     "80 % of ratchet_floor, now ";
        if (side_by_side_ > 0) std::cout << int(100.0 * side_by_side_ + 0.5) << " % side by side, ";
        std::cout << share(times_["ratchet_floor"], times_["direct_page_through_ratchet"]) << " % run apart (by CPU "
                  << share(cpu_times_["ratchet_floor"], cpu_times_["direct_page_through_ratchet"]) << " %)\n";
    }

private:
    static int share(double reference, double time) { return time > 0 ? int(100.0 * reference / time + 0.5) : 0; }
    // On a shared machine the wall-clock figures take in the waits for a core; the CPU figures do not.
    std::map<std::string, double> times_, cpu_times_;
    double side_by_side_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
