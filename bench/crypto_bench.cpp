// Decrypting a page of 50 messages against raw AES-GCM over the same ciphertext bytes: the page
// adds base64, the wire format, key derivation, payload JSON and (for direct messages) the cache
// or the ratchet. Prints each page's throughput as a share of raw AES-GCM's, and the ratchet
// page's as a share of its format's floor: one chain step and one AES-GCM key per message.
#include <benchmark/benchmark.h>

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

//! A direct page seen for the first time: every body through the ratchet, in order.
void direct_page_through_ratchet(benchmark::State& state) {
    const auto alice = x25519_generate();
    const auto bob = x25519_generate();
    // Ids that cannot form a file name keep both sessions in memory only.
    auto sender = *open_ratchet_session({}, "bench:a", "bench:b", alice.secret, base64_encode(bob.public_key));
    const auto receiver = *open_ratchet_session({}, "bench:b", "bench:a", bob.secret, base64_encode(alice.public_key));
    std::vector<Message> direct;
    for (int i = 0; i < page_size; ++i) {
        Message m;
        m.id = "m" + std::to_string(i);
        m.kind = "text";
        m.encrypted = true;
        m.body = *sender.encrypt(payload_text(i), "ad");
        direct.push_back(std::move(m));
    }
    // Made, and torn down, outside the timed steps: the client loads the cache and the session for
    // a page and keeps the decrypted page.
    struct Reader {
        std::vector<Message> page;
        RatchetSession session;
        DecryptCache cache;
    };
    Batches<Reader> readers;
    for (auto _ : state) {
        auto& r = readers.next(state, [&](Reader& fresh) {
            fresh.page = direct;
            fresh.session = receiver;
            fresh.cache = DecryptCache{};
        });
        benchmark::DoNotOptimize(decrypt_dm_messages(r.page, r.cache, &r.session, "ad"));
    }
}
BENCHMARK(direct_page_through_ratchet);

//! What no reader of the ratchet's format can skip: per message one step of the receiving chain
//! and one AES-GCM open under the fresh message key, on the page's own sealed bytes.
void ratchet_floor(benchmark::State& state) {
    const auto alice = x25519_generate();
    const auto bob = x25519_generate();
    auto sender = *open_ratchet_session({}, "bench:a", "bench:b", alice.secret, base64_encode(bob.public_key));
    const auto receiver = *open_ratchet_session({}, "bench:b", "bench:a", bob.secret, base64_encode(alice.public_key));
    struct Sealed {
        Nonce12 nonce;
        Bytes sealed;
    };
    std::vector<Sealed> page;
    for (int i = 0; i < page_size; ++i) {
        auto bytes = *base64_decode(*sender.encrypt(payload_text(i), "ad"));
        Sealed m{{}, Bytes(bytes.begin() + 21, bytes.end())};
        std::copy_n(bytes.begin() + 9, 12, m.nonce.begin());
        page.push_back(std::move(m));
    }
    for (auto _ : state) {
        Key32 chain = receiver.recv_ck;
        for (const auto& m : page) {
            const ChainStep step = chain_step(chain);
            benchmark::DoNotOptimize(aes_gcm_open(step.message_key, m.nonce, m.sealed, as_bytes("ad")));
            chain = step.next_chain;
        }
    }
}
BENCHMARK(ratchet_floor);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpu_times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double raw = times_["raw_aes_gcm"];
        if (raw <= 0) return;
        std::cout << "\nthroughput of a 50-message page as a share of raw AES-GCM (by CPU time in brackets):\n";
        for (const auto& [name, time] : times_)
            if (name != "raw_aes_gcm")
                std::cout << "  " << name << ": " << share(raw, time) << " % (" << share(cpu_times_["raw_aes_gcm"], cpu_times_[name])
                          << " %)\n";
        std::cout << "goals: group_page_decryption at least 90 % of raw AES-GCM; direct_page_through_ratchet at least "
                     "80 % of ratchet_floor, now "
                  << share(times_["ratchet_floor"], times_["direct_page_through_ratchet"]) << " % ("
                  << share(cpu_times_["ratchet_floor"], cpu_times_["direct_page_through_ratchet"]) << " %)\n";
    }

private:
    static int share(double reference, double time) { return time > 0 ? int(100.0 * reference / time + 0.5) : 0; }
    // On a shared machine the wall-clock figures take in the waits for a core; the CPU figures do not.
    std::map<std::string, double> times_, cpu_times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
