/*
 * Sends each line to the current capture, or to stderr when there is none. One mutex guards both
 * the pointer to that capture and the captured text.
 */
#include "util/log.hpp"

#include <cstdio>
#include <mutex>

namespace quorvane::log {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

Capture*& current() {
    static Capture* capture = nullptr;
    return capture;
}

}  // namespace

void line(std::string_view text) {
    std::lock_guard hold(lock());
    if (Capture* capture = current()) {
        capture->text_.append(text);
        capture->text_.push_back('\n');
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

Capture::Capture() {
    std::lock_guard hold(lock());
    outer_ = current();
    current() = this;
}

Capture::~Capture() {
    std::lock_guard hold(lock());
    // Puts back the capture found at construction, so nested captures must end in reverse order.
    current() = outer_;
}

std::string Capture::text() const {
    std::lock_guard hold(lock());
    return text_;
}

}  // namespace quorvane::log
