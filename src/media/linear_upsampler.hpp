#pragma once
// Raises a stream of samples to a higher rate by straight-line interpolation between neighbours:
// enough for a device slower than the rate its samples are sent at, which would otherwise play
// fast and high.
#include <cstdint>

namespace quorvane::media {

class LinearUpsampler {
public:
    //! `from` below `to`; both above 0.
    LinearUpsampler(std::uint32_t from, std::uint32_t to)
        : step_(static_cast<double>(from) / static_cast<double>(to)) {}

    //! Takes one input sample and hands `out` each output sample it completes.
    template <class Out>
    void push(float x, Out&& out) {
        // pos_ runs from the previous input (0) to this one (1).
        while (pos_ <= 1.0) {
            out(static_cast<float>(previous_ + (x - previous_) * pos_));
            pos_ += step_;
        }
        pos_ -= 1.0;
        previous_ = x;
    }

private:
    double step_;
    double pos_ = 1.0;  // the first output is the first input
    double previous_ = 0.0;
};

}  // namespace quorvane::media
