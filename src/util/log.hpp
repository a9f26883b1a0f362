#pragma once
// The one log sink: lines go to stderr, or to the capture a test holds. Callers write whole
// lines ("[area] what happened") without the newline.
#include <string>
#include <string_view>

namespace quorvane::log {

//! Writes one line and its newline.
void line(std::string_view text);

//! While alive, every line goes into it instead of stderr (the latest capture wins; captures nest).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    //! Every line written since it started, each followed by its newline.
    std::string text() const;

private:
    friend void line(std::string_view text);
    Capture* outer_;
    std::string text_;
};

}  // namespace quorvane::log
