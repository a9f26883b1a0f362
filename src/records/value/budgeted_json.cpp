#include "records/value/budgeted_json.hpp"

#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/value/rest_json.hpp"

namespace quorvane::api {

namespace {

// The stretches the library's reader holds, counted as it takes the text's bytes. Its bytes kept
// for error messages start again at each text or number, and a number is held whole: counting
// from the last quote or digit, and the run of digits, bounds both (a text with its quotes and a
// number of three runs of digits).
struct Stretches {
    std::size_t since_mark = 0;
    std::size_t digits = 0;
    bool over = false;
};

// The text as the library's reader takes it. A stretch past the bound ends the text there, so the
// reader stops at once; the parse is then refused whatever it made of the rest.
template <class It>
class Watched {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Watched(It at, It end, Stretches* stretches) : at_(at), end_(end), stretches_(stretches) {}

    reference operator*() const { return *at_; }
    Watched& operator++() {
        const char c = *at_;
        ++at_;
        auto& s = *stretches_;
        const bool digit = c >= '0' && c <= '9';
        s.digits = digit ? s.digits + 1 : 0;
        s.since_mark = digit || c == '"' ? 0 : s.since_mark + 1;
        if (s.digits > budgeted_json_stretch || s.since_mark > budgeted_json_stretch) {
            s.over = true;
            at_ = end_;
        }
        return *this;
    }
    Watched operator++(int) {
        Watched was = *this;
        ++*this;
        return was;
    }
    bool operator==(const Watched& other) const { return at_ == other.at_; }

private:
    It at_;
    It end_;
    Stretches* stretches_;
};

// Builds the document from the reader's events: objects up to the depth asked for, their texts,
// numbers and flags; everything else is passed over, its nesting counted only.
class Builder final : public nlohmann::json_sax<RestValue> {
public:
    explicit Builder(const JsonBudget& budget)
        : members_left_(budget.members), text_left_(budget.text), object_depth_(budget.object_depth) {}

    RestValue root;
    bool malformed = false;
    bool over = false;

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override {
        const std::size_t text = v.size();
        return put(std::move(v), text);
    }
    bool binary(binary_t&) override { return put(nullptr); }  // a JSON text never holds one
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        malformed = true;
        return false;
    }

private:
    // Where a value that comes now goes, with `text` bytes of its own, its member counted; none
    // when its container is passed over or it would pass the budget.
    RestValue* place(std::size_t text) {
        const bool member = !levels_.empty();
        if (member && levels_.back() == nullptr) return nullptr;
        if (member) text += key_.size();
        if ((member && members_left_ == 0) || text > text_left_) {
            over = true;
            return nullptr;
        }
        members_left_ -= member ? 1 : 0;
        text_left_ -= text;
        return member ? &(*levels_.back())[key_] : &root;  // a key given twice is its last value
    }

    template <class V>
    bool put(V&& value, std::size_t text = 0) {
        if (RestValue* at = place(text)) *at = RestValue(std::forward<V>(value));
        return !over;
    }

    bool open(bool object) {
        if (levels_.size() >= max_json_depth) {
            malformed = true;
            return false;
        }
        RestValue* at = nullptr;
        if (object && levels_.size() < object_depth_) {
            at = place(0);
            if (at != nullptr) *at = RestValue::object();
        } else if (!levels_.empty() && levels_.back() != nullptr) {
            levels_.back()->erase(key_);  // as the last one, this key holds nothing read
        }
        levels_.push_back(at);
        return !over;
    }

    bool close() {
        levels_.pop_back();
        return true;
    }

    std::size_t members_left_;
    std::size_t text_left_;
    std::size_t object_depth_;
    //! One per open container: the value built, or none for one passed over.
    std::vector<RestValue*> levels_;
    std::string key_;
};

template <class It>
std::expected<RestValue, JsonRefusal> parse_range(It first, It last, const JsonBudget& budget) {
    Stretches stretches;
    Builder builder(budget);
    const bool read = RestValue::sax_parse(Watched<It>(first, last, &stretches), Watched<It>(last, last, &stretches),
                                           &builder);
    if (stretches.over || builder.over) return std::unexpected(JsonRefusal::OverBudget);
    if (!read || builder.malformed) return std::unexpected(JsonRefusal::Malformed);
    return std::move(builder.root);
}

}  // namespace

std::expected<RestValue, JsonRefusal> parse_budgeted_json(std::string_view text, const JsonBudget& budget) {
    return parse_range(text.begin(), text.end(), budget);
}

std::expected<RestValue, JsonRefusal> parse_budgeted_json(const std::deque<char>& text, const JsonBudget& budget) {
    return parse_range(text.begin(), text.end(), budget);
}

}  // namespace quorvane::api
