/*
 * Runs a private PulseAudio server as a child process in its own temporary folder, gives it
 * virtual devices, and measures the sound recorded from it. Starting points the PULSE_*
 * environment variables at the private socket, so the shell commands issued here and any
 * PulseAudio client in this process reach that server. Feeder threads write samples into the named
 * pipes behind the microphones until the destructor stops them, ends the server and removes the
 * folder. The free functions at the end are pure arithmetic on recorded samples: as_float scales
 * them, and the rest find frequency, level, gaps and bursts.
 */
#include "pulse_server.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane::testing {

namespace {

// Returns what the command printed, with its error output merged in by the redirect. Any status
// but zero is a failure, and its text carries the command and that output.
std::expected<std::string, std::string> run(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return std::unexpected(std::string("popen failed"));
    std::string out;
    std::array<char, 4096> buffer;
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (status != 0) return std::unexpected(command + ": " + out);
    return out;
}

}  // namespace

// On success the caller owns the returned server and must delete it. Each failure after the object
// exists deletes it first, so the destructor clears the folder.
std::expected<PulseServer*, std::string> PulseServer::start() {
    char pattern[] = "/tmp/quorvane-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return std::unexpected(std::string("no temporary folder"));
    auto* server = new PulseServer;
    server->dir_ = pattern;
    const auto socket = server->dir_ / "native";
    {
        // The inner block closes both files, and so flushes them, before the server or a client
        // can read them.
        std::ofstream script(server->dir_ / "default.pa");
        script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket.string() << "\n";
        std::ofstream client(server->dir_ / "client.conf");
        client << "autospawn = no\n";
    }
    // The server and its clients keep everything in the private folder.
    const std::string dir = server->dir_.string();
    // The environment is set before the fork, so the server inherits it as well as every later
    // client. It stays set after the server is deleted.
    setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (dir + "/client.conf").c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", dir.c_str(), 1);
    setenv("PULSE_STATE_PATH", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    const std::string script = dir + "/default.pa";
    const std::string log = "--log-target=file:" + dir + "/log";
    // With -n the default script is skipped, so the server comes up with the socket module alone
    // and no devices until load adds some. The idle time of -1 keeps it running while no client is
    // connected.
    std::vector<std::string> args{"pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                                  "--use-pid-file=no", "--system=no", "--high-priority=no", "--realtime=no",
                                  "--disallow-exit=yes", log};
    // The pointers refer into the strings of args, which must stay unchanged until the exec.
    // Building them before the fork spares the child any allocation.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The server ends with this process however it ends, and holds none of its output pipes.
    const pid_t parent = getpid();
    server->pid_ = fork();
    if (server->pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would never trigger the signal; the changed
        // parent id reveals that.
        if (getppid() != parent) _exit(1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp("pulseaudio", argv.data());
        _exit(127);
    }
    if (server->pid_ < 0) {
        delete server;
        return std::unexpected(std::string("pulseaudio could not be started"));
    }
    // 100 tries 50 ms apart give the 5 s of the last message, plus the time the commands take. The
    // server counts as up once it answers a client.
    for (int i = 0; i < 100; ++i) {
        if (server->pactl("info")) return server;
        int status = 0;
        if (waitpid(server->pid_, &status, WNOHANG) == server->pid_) {
            // The child has been reaped, so its id may be reused: -1 keeps the destructor from
            // signalling or waiting for it. The log must be read before the delete, which removes
            // its folder.
            server->pid_ = -1;
            std::ifstream in(server->dir_ / "log");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            delete server;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return std::unexpected(std::string("pulseaudio is not installed (scripts/install-deps)"));
            return std::unexpected("pulseaudio ended at start: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    delete server;
    return std::unexpected(std::string("pulseaudio did not answer within 5 s"));
}

void PulseServer::load_standard_devices() {
    load("module-null-sink sink_name=speakers rate=48000 sink_properties=device.description=Test_Speakers");
    load("module-pipe-source source_name=mic format=s16le rate=48000 channels=1 file=" + microphone_pipe().string() +
         " source_properties=device.description=Test_Mic");
    (void)pactl("set-default-sink speakers");
    (void)pactl("set-default-source mic");
    // Assigning to a running std::thread would terminate the process, so a repeated call keeps the
    // first feeder, which finds the pipe again by its path.
    if (!feeder_.joinable()) feeder_ = std::thread([this] { feed_microphone(); });
}

// Writes 10 ms every 10 ms. The pipe goes when its module is unloaded; the feeder opens it again
// once it is back.
void PulseServer::add_tone_source(const std::string& name, const std::string& description, double frequency) {
    add_source(name, description, tone(frequency));
}

// The name and description enter a shell command unquoted, so each must be one word without shell
// characters. The feeder runs until the destructor, even if the module is unloaded earlier.
void PulseServer::add_source(const std::string& name, const std::string& description, Fill fill) {
    const auto pipe = dir_ / name;
    load("module-pipe-source source_name=" + name + " format=s16le rate=48000 channels=1 file=" + pipe.string() +
         " source_properties=device.description=" + description);
    more_feeders_.emplace_back([this, pipe, fill = std::move(fill)] { feed_pipe(pipe, fill); });
}

// Computes each sample from its position in the whole stream, so the phase runs on across chunks.
// At 1000 Hz, sample 12 is a quarter cycle in and gives the peak, 16383, half of full scale.
PulseServer::Fill PulseServer::tone(double frequency) {
    return [frequency](std::span<std::int16_t> chunk, std::uint64_t at) {
        for (auto& s : chunk) s = static_cast<std::int16_t>(16383 * std::sin(2 * M_PI * frequency * static_cast<double>(at++) / 48000));
    };
}

void PulseServer::feed_microphone() { feed_pipe(microphone_pipe(), tone(440.0)); }

void PulseServer::feed_pipe(std::filesystem::path pipe, Fill fill) {
    constexpr int chunk = 480;
    int fd = -1;
    std::uint64_t n = 0;
    auto next = std::chrono::steady_clock::now();
    std::vector<std::int16_t> samples(chunk);
    while (!stop_feeding_) {
        // Without O_NONBLOCK the open would wait for a reader and the stop flag would go unseen.
        // With it the open fails at once, and the next round tries again.
        if (fd < 0) fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        fill(samples, n);
        n += chunk;
        // A full pipe (EAGAIN) loses the chunk, but n has moved on, so the tone keeps to the
        // clock. Other errors mean the reader has gone; the process must ignore SIGPIPE to get the
        // error here.
        if (fd >= 0 && write(fd, samples.data(), samples.size() * 2) < 0 && errno != EAGAIN) {
            close(fd);
            fd = -1;
        }
        // Adding to the previous deadline rather than to the current time keeps the rate at 480
        // samples per 10 ms without drift.
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    if (fd >= 0) close(fd);
}

PulseServer::~PulseServer() {
    // The feeders use this object, so they are joined before anything else goes. Waiting for the
    // server to exit then leaves nobody writing in the folder while it is removed.
    stop_feeding_ = true;
    if (feeder_.joinable()) feeder_.join();
    for (auto& t : more_feeders_) t.join();
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::expected<std::string, std::string> PulseServer::pactl(const std::string& args) const {
    return run("pactl " + args);
}

// Returns the module's index, which pactl prints and unload takes, or UINT32_MAX if the command
// failed.
std::uint32_t PulseServer::load(const std::string& module_and_args) const {
    const auto out = pactl("load-module " + module_and_args);
    if (!out) return UINT32_MAX;
    return static_cast<std::uint32_t>(std::stoul(*out));
}

void PulseServer::unload(std::uint32_t index) const { (void)pactl("unload-module " + std::to_string(index)); }

// Counts one line per stream: 0 when nothing plays, -1 when the server could not be asked.
int PulseServer::playing_streams() const {
    const auto out = pactl("list short sink-inputs");
    if (!out) return -1;
    int lines = 0;
    for (const char c : *out) lines += c == '\n';
    return lines;
}

std::vector<std::int16_t> PulseServer::record(const std::string& source, double seconds,
                                              const std::function<void()>& act) const {
    const auto bytes = static_cast<std::size_t>(seconds * 24000) * 2;
    // The first 100 ms (4800 bytes) are read before act starts, which proves the recording is
    // running. They count towards the requested length: 1.5 s is 72000 bytes in all, lead
    // included.
    const std::size_t lead = 2400 * 2;
    FILE* pipe = popen(("parec --device=" + source +
                        " --rate=24000 --channels=1 --format=s16le --latency-msec=10 --raw 2>/dev/null")
                           .c_str(),
                       "r");
    std::vector<std::int16_t> out;
    if (pipe == nullptr) return out;
    std::vector<char> buffer(std::max(bytes, lead));
    std::size_t n = std::fread(buffer.data(), 1, lead, pipe);
    std::thread acting;
    // A thread of its own lets the recording go on while act runs. It is joined below, so act must
    // return.
    if (act) acting = std::thread(act);
    if (n == lead) n += std::fread(buffer.data() + lead, 1, buffer.size() - lead, pipe);
    if (acting.joinable()) acting.join();
    pclose(pipe);  // parec ends on its closed pipe
    out.resize(n / 2);
    std::memcpy(out.data(), buffer.data(), out.size() * 2);
    return out;
}

double crossing_frequency(const std::vector<float>& samples, double rate) {
    int rises = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (rises == 0) first = i;
            last = i;
            ++rises;
        }
    }
    if (rises < 2) return 0.0;
    // The whole cycles lie between the first and last rise, one fewer than the rises: rises at 24,
    // 48 and 72 at 24000 Hz give 2 * 24000 / 48 = 1000.
    return (rises - 1) * rate / static_cast<double>(last - first);
}

// Measures the frequency within the sounding stretches only, so silence between them does not
// lower it. Stretches of 4 cycles in 96 samples and 2 in 48 give 6 * 24000 / 144 = 1000 Hz.
double sounding_frequency(const std::vector<float>& samples, double rate) {
    float peak = 0.0f;
    for (const float x : samples) peak = std::max(peak, std::abs(x));
    const float quiet = peak * 0.1f;
    // A tone stays this near zero only for a sample or two at each crossing: 1 ms of it is a gap.
    const auto gap = static_cast<std::size_t>(rate / 1000);
    int cycles = 0;
    std::size_t span = 0;
    const auto add_stretch = [&](std::size_t from, std::size_t to) {
        int rises = 0;
        std::size_t first = 0, last = 0;
        for (std::size_t i = from + 1; i < to; ++i) {
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
                if (rises == 0) first = i;
                last = i;
                ++rises;
            }
        }
        if (rises < 2) return;
        cycles += rises - 1;
        span += last - first;
    };
    std::size_t start = 0, quiet_run = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < quiet) {
            // Equality closes the stretch once per gap, however long the gap lasts. The end passed
            // is the first quiet sample, so the gap itself is left out.
            if (++quiet_run == gap) add_stretch(start, i + 1 - gap);
            continue;
        }
        if (quiet_run >= gap) start = i;
        quiet_run = 0;
    }
    // A recording that ends in sound has a stretch still open; one that ends in a gap has closed
    // it already.
    if (quiet_run < gap) add_stretch(start, samples.size());
    return span == 0 ? 0.0 : cycles * rate / static_cast<double>(span);
}

double rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (const float x : samples) sum += double{x} * x;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

std::vector<float> as_float(const std::vector<std::int16_t>& samples) {
    std::vector<float> out;
    out.reserve(samples.size());
    for (const auto s : samples) out.push_back(static_cast<float>(s) / 32767.0f);
    return out;
}

double tone_level(std::span<const float> x, double frequency, double rate) {
    const double coeff = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0, s2 = 0.0, weights = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(n) / double(x.size() - 1));
        const double s0 = w * x[n] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
        weights += w;
    }
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / weights;
}

Continuity continuity(const std::vector<float>& samples, double rate, double frequency, std::size_t skip) {
    const auto window = static_cast<std::size_t>(rate / 100);
    std::vector<double> levels;
    for (std::size_t at = skip; at + window <= samples.size(); at += window)
        levels.push_back(tone_level(std::span(samples).subspan(at, window), frequency, rate));
    Continuity c;
    if (levels.empty()) return c;
    auto sorted = levels;
    std::ranges::sort(sorted);
    c.median_level = sorted[sorted.size() / 2];
    // With next to no tone the ratio to the median would mean nothing, so only the median is
    // filled in.
    if (c.median_level <= 0.01) return c;
    std::size_t carried = 0, run = 0, longest = 0;
    for (const double l : levels) {
        if (l >= 0.4 * c.median_level) {
            ++carried;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    c.carried = double(carried) / double(levels.size());
    c.longest_gap_ms = int(longest * 10);
    return c;
}

std::vector<Burst> bursts(const std::vector<float>& samples, double rate, float threshold) {
    const auto window = static_cast<std::size_t>(rate / 100);
    std::vector<Burst> out;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        const std::vector<float> part(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                      samples.begin() + static_cast<std::ptrdiff_t>(at + window));
        if (rms(part) < threshold) continue;
        const int ms = static_cast<int>(static_cast<double>(at) * 1000.0 / rate);
        // Loud windows less than 150 ms after the last burst's end extend it. After a burst ending
        // at 10 ms, a window at 150 joins it and one at 160 starts another.
        if (!out.empty() && ms - out.back().end_ms < 150) {
            out.back().end_ms = ms + 10;
        } else {
            out.push_back({ms, ms + 10});
        }
    }
    return out;
}

}  // namespace quorvane::testing
