// Secure-session throughput over loopback TCP against what one core's ChaCha20-Poly1305 seals and
// opens (goal: at least 70 %), and against raw loopback TCP, all measured in the same run. On a
// shared machine the wall-clock rates follow the load; the CPU time each end of the session spends
// per byte does not, so the share its busier end allows is printed as well. The sending end's time
// includes the thread on which the library seals long messages ahead of the writer.
#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "tessaloy/handshake.hpp"
#include "tessaloy/transport/tcp.hpp"

namespace {

using namespace tessaloy;

constexpr std::size_t message_size = 1 << 20;
constexpr int messages_per_round = 32;
// 32 messages of 1 MiB make 33,554,432 bytes. The sending and receiving tasks both count by these
// constants; if one side expected more than the other sends, the round would not end.
constexpr std::int64_t bytes_per_round = std::int64_t{message_size} * messages_per_round;

// Each end of the connection runs on its own thread, as two peers would on their own machines.
struct Ends {
  // Declaration order matters: the contexts, their work guards and the thread ids must exist
  // before the threads below start to use them. The guards keep run() from returning while nothing
  // is queued.
  asio::io_context io_a, io_b;
  asio::executor_work_guard<asio::io_context::executor_type> keep_a = asio::make_work_guard(io_a),
                                                             keep_b = asio::make_work_guard(io_b);
  // Kernel thread ids, which /proc uses. Each is 0 until its thread has stored it, so read them
  // only after both() has completed a task on that end.
  std::atomic<pid_t> tid_a{0}, tid_b{0};
  std::thread thread_a{[this] {
    tid_a = gettid();
    io_a.run();
  }};
  std::thread thread_b{[this] {
    tid_b = gettid();
    io_b.run();
  }};
  // stop() lets run() return even with operations pending. The joins come before the contexts are
  // destroyed, which the threads use until then.
  ~Ends() {
    keep_a.reset();
    keep_b.reset();
    io_a.stop();
    io_b.stop();
    thread_a.join();
    thread_b.join();
  }
  // Runs one task on each end and blocks until both are done. Both are spawned before either is
  // waited for, because a writer without a running reader stalls once the socket buffers are full.
  // Call it from a third thread: on an end's own thread, get() would block the loop it waits for.
  // An exception in a task comes out of get().
  template <class A, class B>
  auto both(Task<A> on_a, Task<B> on_b) {
    auto fa = asio::co_spawn(io_a, std::move(on_a), asio::use_future);
    auto fb = asio::co_spawn(io_b, std::move(on_b), asio::use_future);
    return std::pair{fa.get(), fb.get()};
  }
};

// Fills the other place in both() when only one end has work. It returns a bool because a pair
// cannot hold void.
Task<bool> nothing() { co_return true; }

double cpu_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Lets the benchmark's thread read the CPU time of another thread. The clock is usable only while
// that thread lives, so it must be read before Ends is destroyed.
clockid_t cpu_clock_of(std::thread& t) {
  clockid_t id{};
  pthread_getcpuclockid(t.native_handle(), &id);
  return id;
}

// A thread's time on a core and waiting for one (runnable, not running), from the scheduler,
// and how often it went to sleep.
struct SchedTimes {
  double on_core_ns = 0, waiting_ns = 0, sleeps = 0;
};

// The first two numbers of schedstat are nanoseconds on a core and nanoseconds in the run queue.
// Where a file cannot be opened, its values stay 0.
SchedTimes sched_times(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  std::ifstream in(task + "/schedstat");
  SchedTimes t;
  in >> t.on_core_ns >> t.waiting_ns;
  std::ifstream status(task + "/status");
  // Matching the start of the line keeps out "nonvoluntary_ctxt_switches:", which contains the
  // same words. std::stod skips the blank after the colon.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("voluntary_ctxt_switches:")) t.sleeps = std::stod(line.substr(line.find(':') + 1));
  return t;
}

// The sum over the threads the library starts for sealing ahead (named so), which exist only
// while their sessions do: each is counted from zero when it was not there at `before`.
SchedTimes sealing_threads() {
  SchedTimes sum;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Linux keeps at most 15 characters of a thread's name; this one has 13, so it can be compared
    // whole.
    if (name != "tessaloy-seal") continue;
    const SchedTimes t = sched_times(std::stoi(entry.path().filename().string()));
    sum.on_core_ns += t.on_core_ns;
    sum.waiting_ns += t.waiting_ns;
    sum.sleeps += t.sleeps;
  }
  return sum;
}

struct StreamPair {
  std::shared_ptr<TcpStream> a, b;
};

StreamPair connect_pair(Ends& ends) {
  // Port 0 lets the kernel choose a free port, which is then read back for the dialling end.
  auto [unused, listener] = ends.both(nothing(), bind_listener("127.0.0.1:0"));
  std::vector<std::string> addr{"127.0.0.1:" + std::to_string(listener->port)};
  auto [a, b] = ends.both(dial_direct(addr, std::chrono::seconds(3)), accept_tcp_peer(listener->acceptor));
  return StreamPair{*a, *b};
}

// A write may take only part of the buffer, so the offset moves by what was taken: if 300,000
// bytes of a 1 MiB chunk go out, the next write offers the other 748,576.
Task<bool> write_raw(ByteStream& s, const Bytes& chunk) {
  for (int i = 0; i < messages_per_round; ++i) {
    std::size_t done = 0;
    while (done < chunk.size()) {
      IoResult r = co_await s.write_some(asio::buffer(chunk.data() + done, chunk.size() - done));
      done += r.n;
    }
  }
  co_return true;
}

// TCP keeps no message boundaries, so this counts the bytes of a round and overwrites one buffer.
// It cannot run into the next round's bytes, since both() lets no round start before the last one
// has ended.
Task<bool> read_raw(ByteStream& s, Bytes& buffer) {
  std::int64_t got = 0;
  while (got < bytes_per_round) {
    IoResult r = co_await s.read_some(asio::buffer(buffer));
    got += static_cast<std::int64_t>(r.n);
  }
  co_return true;
}

void RawLoopbackTcp(benchmark::State& state) {
  Ends ends;
  StreamPair p = connect_pair(ends);
  Bytes chunk(message_size, 0x42), buffer(message_size);
  // The round ends when the reader has the last byte, so the time covers delivery and not just
  // handing data to the kernel. Connecting happens before the loop and is not timed.
  for (auto _ : state) ends.both(write_raw(*p.a, chunk), read_raw(*p.b, buffer));
  state.SetBytesProcessed(state.iterations() * bytes_per_round);
}

Task<bool> send_messages(Session& s, const Bytes& chunk) {
  for (int i = 0; i < messages_per_round; ++i) co_await s.write_message(chunk);
  co_return true;
}

Task<bool> receive_messages(Session& s) {
  for (int i = 0; i < messages_per_round; ++i) co_await s.read_message();
  co_return true;
}

void SecureSessionLoopbackTcp(benchmark::State& state) {
  Ends ends;
  StreamPair p = connect_pair(ends);
  Invite invite = *Invite::create({});
  Identity x = *Identity::generate(), y = *Identity::generate();
  // The two sides share the invite and take opposite roles. They run at the same time, as each
  // needs the other's messages to finish.
  auto [a, b] = ends.both(handshake_tcp(p.a, {}, invite, x, Role::Initiator),
                          handshake_tcp(p.b, {}, invite, y, Role::Responder));
  Bytes chunk(message_size, 0x42);
  const clockid_t sender = cpu_clock_of(ends.thread_a), receiver = cpu_clock_of(ends.thread_b);
  // The first readings come after the handshake, so its cost stays out of the counters.
  const double sent0 = cpu_ns(sender), received0 = cpu_ns(receiver);
  const SchedTimes sched_a0 = sched_times(ends.tid_a), sched_b0 = sched_times(ends.tid_b);
  const SchedTimes sealing0 = sealing_threads();
  const auto wall0 = std::chrono::steady_clock::now();
  for (auto _ : state) ends.both(send_messages(*a, chunk), receive_messages(*b));
  const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall0).count();
  const SchedTimes sched_a = sched_times(ends.tid_a), sched_b = sched_times(ends.tid_b);
  // Only threads alive at this moment are summed, so it has to be read while both sessions still
  // exist.
  const SchedTimes sealing = sealing_threads();
  state.SetBytesProcessed(state.iterations() * bytes_per_round);
  const double bytes = double(state.iterations() * bytes_per_round);
  // Divided by message bytes alone, so the cost of framing and tags is part of the figure:
  // 16,777,216 ns for a round of 33,554,432 bytes is 0.5 ns/B.
  state.counters["send_cpu_ns_per_B"] = (cpu_ns(sender) - sent0) / bytes;
  state.counters["recv_cpu_ns_per_B"] = (cpu_ns(receiver) - received0) / bytes;
  // Where each end's wall time went: on a core, waiting for one (the machine's load), or idle
  // (waiting for the other end or the kernel).
  state.counters["send_waits_core_pct"] = 100.0 * (sched_a.waiting_ns - sched_a0.waiting_ns) / wall;
  state.counters["recv_waits_core_pct"] = 100.0 * (sched_b.waiting_ns - sched_b0.waiting_ns) / wall;
  // What the two shares leave of 100 % is idle time: 60 % on a core and 5 % waiting for one mean
  // 35 % asleep.
  state.counters["send_on_core_pct"] = 100.0 * (sched_a.on_core_ns - sched_a0.on_core_ns) / wall;
  state.counters["recv_on_core_pct"] = 100.0 * (sched_b.on_core_ns - sched_b0.on_core_ns) / wall;
  // Dividing by 2^20 turns bytes into MiB: 640 sleeps over two rounds, 64 MiB, are 10 per MiB.
  state.counters["send_sleeps_per_MiB"] = (sched_a.sleeps - sched_a0.sleeps) / (bytes / (1 << 20));
  state.counters["recv_sleeps_per_MiB"] = (sched_b.sleeps - sched_b0.sleeps) / (bytes / (1 << 20));
  // The sending end's sealing thread: its time counts in what the session costs.
  state.counters["seal_cpu_ns_per_B"] = (sealing.on_core_ns - sealing0.on_core_ns) / bytes;
  state.counters["seal_on_core_pct"] = 100.0 * (sealing.on_core_ns - sealing0.on_core_ns) / wall;
  state.counters["seal_waits_core_pct"] = 100.0 * (sealing.waiting_ns - sealing0.waiting_ns) / wall;
  state.counters["seal_sleeps_per_MiB"] = (sealing.sleeps - sealing0.sleeps) / (bytes / (1 << 20));
}

// One core seals and then opens the bytes of a round in frames of the session's size, with one
// OpenSSL context per direction keyed once: the cipher's own cost, the session's floor.
void ChaChaPolySealOpenOneCore(benchmark::State& state) {
  constexpr std::size_t frame = SESSION_FRAME_LIMIT;
  Key32 key{};
  key.fill(7);
  // The 16 extra bytes hold the Poly1305 tag, behind the ciphertext.
  Bytes plain(frame, 0x42), sealed(frame + 16), opened(frame);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
  EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
  std::array<std::uint8_t, 12> iv{};
  // Cipher and key are set here; the calls in the loop pass null for both and change only the
  // nonce, so key setup is not measured.
  EVP_EncryptInit_ex2(seal, cipher, key.data(), iv.data(), nullptr);
  EVP_DecryptInit_ex2(open, cipher, key.data(), iv.data(), nullptr);
  // Rounds up to whole frames. With a frame of 65,000 bytes, a round would take 517 frames, or
  // 33,605,000 bytes, which is why the rates below use frames times frame and not bytes_per_round.
  const std::int64_t frames = (bytes_per_round + std::int64_t{frame} - 1) / std::int64_t{frame};
  std::uint64_t nonce = 0;
  const double cpu0 = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  const SchedTimes sched0 = sched_times(gettid());
  const auto wall0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (std::int64_t f = 0; f < frames; ++f, ++nonce) {
      // Writes the counter little-endian behind four zero bytes: 258 gives iv[4] = 2 and iv[5] =
      // 1. It runs on across iterations, so no nonce repeats under the key.
      for (int i = 0; i < 8; ++i) iv[4 + i] = static_cast<std::uint8_t>(nonce >> (8 * i));
      int len = 0, fin = 0;
      EVP_EncryptInit_ex2(seal, nullptr, nullptr, iv.data(), nullptr);
      EVP_EncryptUpdate(seal, sealed.data(), &len, plain.data(), static_cast<int>(frame));
      EVP_EncryptFinal_ex(seal, sealed.data() + len, &fin);
      // The tag exists only after the final call of sealing. When opening, it has to be set before
      // the final call, which checks it.
      EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_AEAD_GET_TAG, 16, sealed.data() + frame);
      EVP_DecryptInit_ex2(open, nullptr, nullptr, iv.data(), nullptr);
      EVP_DecryptUpdate(open, opened.data(), &len, sealed.data(), static_cast<int>(frame));
      EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_AEAD_SET_TAG, 16, sealed.data() + frame);
      if (EVP_DecryptFinal_ex(open, opened.data() + len, &fin) != 1) state.SkipWithError("open failed");
    }
    benchmark::DoNotOptimize(opened.data());
  }
  const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall0).count();
  const SchedTimes sched = sched_times(gettid());
  state.counters["on_core_pct"] = 100.0 * (sched.on_core_ns - sched0.on_core_ns) / wall;
  state.counters["waits_core_pct"] = 100.0 * (sched.waiting_ns - sched0.waiting_ns) / wall;
  EVP_CIPHER_CTX_free(seal);
  EVP_CIPHER_CTX_free(open);
  EVP_CIPHER_free(cipher);
  state.SetBytesProcessed(state.iterations() * frames * std::int64_t{frame});
  state.counters["cpu_ns_per_B"] = (cpu_ns(CLOCK_THREAD_CPUTIME_ID) - cpu0) / double(state.iterations() * frames * frame);
}

// Wall time is needed for the two loopback benchmarks: their work runs on the threads of Ends
// while this one sleeps in get(), so a rate from its own CPU time would come out far too high.
BENCHMARK(ChaChaPolySealOpenOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawLoopbackTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SecureSessionLoopbackTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's throughput for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      // function_name leaves out the suffix that UseRealTime adds to the printed name, so the
      // plain names given to share() match. With repetitions, a later run replaces an earlier one.
      if (it != r.counters.end()) rates[r.run_name.function_name] = it->second.value;
      // One map serves all benchmarks, since the session's counters carry a prefix such as "send_"
      // or "recv_" and the cipher's do not.
      for (const auto& [name, counter] : r.counters)
        if (name.find("cpu_ns_per_B") != std::string::npos || name.ends_with("_pct") || name.ends_with("_per_MiB"))
          cpu[name] = counter.value;
    }
  }
  std::map<std::string, double> rates;
  std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Gives 0 when either benchmark has no rate, for example because a filter left it out. 600 MB/s
  // against 800 MB/s gives 75 %.
  auto share = [&](const char* of, const char* reference) {
    auto a = reporter.rates.find(of), b = reporter.rates.find(reference);
    return a != reporter.rates.end() && b != reporter.rates.end() && b->second > 0 ? 100.0 * a->second / b->second : 0.0;
  };
  std::cout << "secure session / one core's ChaCha20-Poly1305 seal and open: "
            << share("SecureSessionLoopbackTcp", "ChaChaPolySealOpenOneCore") << " % (goal: at least 70 %)\n"
            << "secure session / raw loopback TCP: " << share("SecureSessionLoopbackTcp", "RawLoopbackTcp") << " %\n";
  auto& cpu = reporter.cpu;
  // operator[] yields 0 for a counter that was not reported, so after a filtered run the condition
  // below skips the CPU summary.
  const double reference = cpu["cpu_ns_per_B"];
  const double sending_end = cpu["send_cpu_ns_per_B"] + cpu["seal_cpu_ns_per_B"];
  // Example: seal and open 1.0 ns/B, sender 0.5, sealing thread 0.7, receiver 0.9. The sending end
  // costs 1.2, so the busier end allows 83 %; the busiest thread costs 0.9 and allows 111 %. More
  // than 100 % is possible because the reference does both directions on one core, while the
  // session spreads them over its ends.
  const double busier_end = std::max(sending_end, cpu["recv_cpu_ns_per_B"]);
  const double busiest_thread =
      std::max({cpu["send_cpu_ns_per_B"], cpu["seal_cpu_ns_per_B"], cpu["recv_cpu_ns_per_B"]});
  // Also guards the division by busiest_thread: if the busier end is above 0, at least one of its
  // threads is too.
  if (reference > 0 && busier_end > 0)
    std::cout << "by CPU time: seal and open " << reference << " ns/B on one core; the session's sender "
              << cpu["send_cpu_ns_per_B"] << " ns/B and its sealing thread " << cpu["seal_cpu_ns_per_B"]
              << " ns/B (the sending end " << sending_end << " ns/B), receiver " << cpu["recv_cpu_ns_per_B"]
              << " ns/B; its busier end allows " << 100.0 * reference / busier_end
              << " % of seal and open, its busiest thread " << 100.0 * reference / busiest_thread
              << " % (each thread on a core of its own)\n"
              << "share of the session's wall time: sender on a core " << cpu["send_on_core_pct"]
              << " %, waiting for a core " << cpu["send_waits_core_pct"] << " %; sealing thread on a core "
              << cpu["seal_on_core_pct"] << " %, waiting for a core " << cpu["seal_waits_core_pct"]
              << " %; receiver on a core " << cpu["recv_on_core_pct"] << " %, waiting for a core "
              << cpu["recv_waits_core_pct"] << " %; seal and open on a core " << cpu["on_core_pct"]
              << " %, waiting for a core " << cpu["waits_core_pct"] << " %\n"
              << "sleeps per MiB: sender " << cpu["send_sleeps_per_MiB"] << ", sealing thread "
              << cpu["seal_sleeps_per_MiB"] << ", receiver " << cpu["recv_sleeps_per_MiB"] << "\n";
  benchmark::Shutdown();
}
