// A screen share's work per frame, each printed as a share of the 125 ms one frame may take at
// 8 frames a second (goal: under 25 % each): the sharer's capture of one 1280-wide frame from a
// private X server with its JPEG and chunks, the same from a 2560-wide picture in memory (the
// scaling included), and the viewer's reassembly and decode of such a frame.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <random>

#include "fixtures/desktop/x_desktop.hpp"
#include "fixtures/desktop/x_windows.hpp"
#include "media/screenshare/frame_shape.hpp"
#include "media/screenshare/jpeg_codec.hpp"
#include "media/screenshare/screen_capture.hpp"
#include "media/screenshare/share_chunks.hpp"
#include "media/screenshare/share_sources.hpp"

namespace {

using namespace quorvane;

// Something like a desktop: flat panels, lines of small dark marks like text, a photo-like
// noisy corner. A flat picture would flatter the encoder.
media::RgbaImage desktop_like(std::uint32_t w, std::uint32_t h) {
    media::RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255)};
    std::mt19937 rng(7);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.rgba.data() + (std::size_t(y) * w + x) * 4;
            if (x < w / 5) {
                p[0] = 40, p[1] = 44, p[2] = 52;  // a side panel
            } else if (x > w * 3 / 4 && y > h * 2 / 3) {
                p[0] = static_cast<std::uint8_t>(rng()), p[1] = static_cast<std::uint8_t>(rng()), p[2] = static_cast<std::uint8_t>(rng());
            } else if ((y / 3) % 6 < 2 && (x / 4 + y / 18) % 5 != 0 && rng() % 3 != 0) {
                p[0] = p[1] = p[2] = 30;  // text
            } else {
                p[0] = 245, p[1] = 245, p[2] = 240;
            }
        }
    }
    return image;
}

std::vector<std::vector<std::uint8_t>> shape_encode_chunk(const media::RgbaImage& picture, std::uint32_t frame) {
    const auto [w, h] = media::share_size(picture.width, picture.height);
    const auto rgb = media::scaled_rgb(picture, w, h);
    auto jpeg = media::encode_jpeg(rgb, w, h);
    return media::frame_chunks(frame, *jpeg);
}

void capture_x11(benchmark::State& state) {
    testing::XServer server;
    if (!server.started()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    testing::XWindows windows(server.display());
    windows.show("Pattern", 100, 100, 800, 600);
    auto screen = media::X11Screen::open(server.display().c_str());
    const auto list = media::list_share_sources(server.display().c_str());
    const auto target = media::resolve_share_target(**screen, list.sources.front());
    std::uint32_t frame = 0;
    for (auto _ : state) {
        auto jpeg = media::capture_screen_frame(**screen, *target);
        auto chunks = media::frame_chunks(++frame, *jpeg);
        benchmark::DoNotOptimize(chunks);
    }
    state.counters["width"] = target->monitor.width;
}

void shape_encode(benchmark::State& state) {
    const auto picture = desktop_like(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
    std::uint32_t frame = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto chunks = shape_encode_chunk(picture, ++frame);
        bytes = 0;
        for (const auto& c : chunks) bytes += c.size();
        benchmark::DoNotOptimize(chunks);
    }
    state.counters["frame_bytes"] = static_cast<double>(bytes);
}

void receive_decode(benchmark::State& state) {
    const auto chunks = shape_encode_chunk(desktop_like(2560, 1440), 1);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        media::ShareReceiver receiver;
        ++frame;
        for (auto chunk : chunks) {
            chunk[1] = static_cast<std::uint8_t>(frame);
            for (auto& event : receiver.take(chunk)) {
                if (auto* f = std::get_if<api::call_event::StreamFrame>(&event)) {
                    auto image = media::decode_jpeg(f->bytes);
                    benchmark::DoNotOptimize(image);
                }
            }
        }
    }
}

BENCHMARK(capture_x11)->Unit(benchmark::kMillisecond);
BENCHMARK(shape_encode)->Args({2560, 1440})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(receive_decode)->Unit(benchmark::kMillisecond);

class FrameBudgetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred) share_[run.benchmark_name()] = run.GetAdjustedRealTime() / 125.0;  // milliseconds
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::cout << "\nshare of the 125 ms frame budget (goal: under 25 % each):\n";
        for (const auto& [name, share] : share_) std::cout << "  " << name << ": " << share * 100.0 << " %\n";
    }

private:
    std::map<std::string, double> share_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FrameBudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
