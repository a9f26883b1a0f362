#pragma once
// One remote voice waiting for the speaker, at 24 kHz. Packets come in bursts and gaps; the
// speaker takes samples at a steady rate. The queue fills to the depth its receive loop asks for
// before it plays; when it runs dry, or a packet is lost, it carries the voice on by repeating its
// last pitch period while that fades out over 60 ms, so the listener hears no click and two or
// three lost packets pass as voice; a dry run for voice that was late, not lost, makes it ask
// for 10 ms more. When it stays deeper than it needs (the network has calmed down,
// or a burst came in), it cuts single pitch periods out until it is back, which shortens the
// delay without changing the pitch.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace quorvane::media {

//! What a queue has done so far, for the statistics and the benchmarks.
struct JitterStats {
    std::uint32_t underruns = 0;     // times it ran dry while playing
    std::uint32_t lost_packets = 0;  // packets it covered for
    std::uint32_t cuts = 0;          // pitch periods cut out to shorten the delay
};

class JitterQueue {
public:
    //! One packet's samples. `depth` is the level the queue fills to before it plays (one
    //! packet, one device read and the jitter margin); `lost_before` packets of this size were
    //! lost just before it; `device_read` is how much the speaker takes at once.
    void push(std::span<const std::int16_t> samples, std::size_t depth, std::uint32_t lost_before,
              std::size_t device_read);
    //! Adds this voice's next `out.size()` samples to `out` (16-bit units).
    void take(std::span<float> out);

    std::size_t depth() const { return queue_.size(); }
    //! The level it fills to now: the asked depth and what dry runs have added.
    std::size_t fill_level() const;
    bool playing() const { return playing_; }
    JitterStats stats() const { return stats_; }

private:
    std::size_t low_water() const;
    void add(std::span<const float> samples);
    void drop_back(std::size_t n);
    void skip_to(std::size_t level);
    void start_cover();
    float cover_sample(std::size_t at) const;
    void take_one(float& out);
    void end_window();
    void cut_period();

    std::deque<float> queue_;
    std::deque<float> tail_;  // the latest samples queued, for the pitch of a cover
    bool playing_ = false;
    std::size_t depth_ = 0, packet_ = 0, device_read_ = 0;
    std::size_t extra_ = 0;  // what dry runs have added to the depth
    std::uint32_t pushes_since_take_ = 0;

    // The cover of a dry run or a lost packet.
    bool covering_ = false;
    std::vector<float> cover_from_;
    std::size_t cover_lag_ = 0, covered_ = 0;
    std::size_t provisional_ = 0;  // cover samples queued in place of late voice; it replaces them
    bool dry_deepened_ = false;    // the dry run that began the cover deepened the queue

    // The depth's low point over the current window, and the cutting it calls for.
    std::size_t window_taken_ = 0, window_low_ = SIZE_MAX;
    bool window_dry_ = false;
    std::uint32_t calm_windows_ = 0;
    std::size_t to_cut_ = 0, since_cut_ = 0;
    std::vector<float> scratch_;

    JitterStats stats_;
};

}  // namespace quorvane::media
