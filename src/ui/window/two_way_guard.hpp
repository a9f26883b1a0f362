#pragma once
// The edit sequence guard of the two-way texts. An input writes its property at once and posts
// its text; the network loop reduces the edits in order, and each snapshot says how many edits of
// a text the state has taken in (`acked`) and how often the state changed the text by itself
// (`rev`: a reset, a normalisation). A snapshot writes the text back only when it has caught up
// with every edit sent, or when the state changed the text itself; a stale snapshot never
// overwrites newer typing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane::ui {

struct EditMark {
    std::uint64_t acked = 0;  // edits of this text the state has taken in
    std::uint64_t rev = 0;    // changes the state made to the text by itself
    bool operator==(const EditMark&) const = default;
};

class TwoWayGuard {
public:
    explicit TwoWayGuard(std::size_t fields) : sent_(fields, 0), seen_rev_(fields, 0) {}

    //! The input posted one more edit of `field`.
    void sent(std::size_t field) { ++sent_.at(field); }

    //! Whether a snapshot's text for `field`, marked `mark`, may be written.
    bool accept(std::size_t field, const EditMark& mark) {
        if (mark.rev != seen_rev_.at(field)) {
            seen_rev_[field] = mark.rev;
            return true;
        }
        return mark.acked >= sent_.at(field);
    }

    std::uint64_t sent_count(std::size_t field) const { return sent_.at(field); }

private:
    std::vector<std::uint64_t> sent_;
    std::vector<std::uint64_t> seen_rev_;
};

}  // namespace quorvane::ui
