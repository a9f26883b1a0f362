#pragma once
// The app-side dynamic value: every backend function takes its arguments and gives its reply in
// this shape (camelCase keys), whatever the REST body looked like.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quorvane::api {

//! A REST body as the JSON reader gives it (snake_case keys, objects in byte order of keys).
using RestValue = nlohmann::json;

struct BackendValue;
using BackendArray = std::vector<BackendValue>;
//! Keys unique and kept in byte order.
using BackendObject = std::map<std::string, BackendValue, std::less<>>;
using BackendBytes = std::vector<std::uint8_t>;

struct BackendValue {
    enum class Kind { Null, Int64, Float64, Boolean, String, Bytes, Array, Object };

    BackendValue() = default;
    BackendValue(std::nullptr_t) {}
    BackendValue(std::int64_t v) : v(v) {}
    BackendValue(int v) : v(std::int64_t{v}) {}
    BackendValue(double v) : v(v) {}
    BackendValue(bool v) : v(v) {}
    BackendValue(std::string s) : v(std::move(s)) {}
    BackendValue(std::string_view s) : v(std::string(s)) {}
    BackendValue(const char* s) : v(std::string(s)) {}
    BackendValue(BackendBytes b) : v(std::move(b)) {}
    BackendValue(BackendArray a) : v(std::move(a)) {}
    BackendValue(BackendObject o) : v(std::move(o)) {}

    Kind kind() const { return static_cast<Kind>(v.index()); }
    bool is_null() const { return kind() == Kind::Null; }

    const std::int64_t* as_int64() const { return std::get_if<std::int64_t>(&v); }
    const double* as_float64() const { return std::get_if<double>(&v); }
    const bool* as_bool() const { return std::get_if<bool>(&v); }
    const std::string* as_string() const { return std::get_if<std::string>(&v); }
    const BackendBytes* as_bytes() const { return std::get_if<BackendBytes>(&v); }
    const BackendArray* as_array() const { return std::get_if<BackendArray>(&v); }
    const BackendObject* as_object() const { return std::get_if<BackendObject>(&v); }
    BackendArray* as_array() { return std::get_if<BackendArray>(&v); }
    BackendObject* as_object() { return std::get_if<BackendObject>(&v); }

    //! The value under `key` of an Object; nothing for a missing key or another kind.
    const BackendValue* find(std::string_view key) const;

    bool operator==(const BackendValue&) const = default;

    std::variant<std::monostate, std::int64_t, double, bool, std::string, BackendBytes, BackendArray,
                 BackendObject>
        v;
};

//! The debug form used in diagnostics and in the text of an ErrorData failure:
//! Null, Int64(5), Float64(2.0), String("a\"b"), Object({"k": String("v")}).
std::string debug_string(const BackendValue& value);

//! The outcome of one backend call that reached the backend.
struct BackendReply {
    enum class Kind { Value, ErrorMessage, ErrorData };
    Kind kind = Kind::Value;
    BackendValue value;   // Value and ErrorData
    std::string message;  // ErrorMessage
    //! The HTTP status of the refusal an error reply was made from; 0 otherwise. It tells where
    //! the reply came from (a live list pauses after a 429), not what it says, so equality
    //! leaves it out.
    unsigned refused_status = 0;

    static BackendReply ok(BackendValue v) { return {Kind::Value, std::move(v), {}}; }
    static BackendReply error_message(std::string m) { return {Kind::ErrorMessage, {}, std::move(m)}; }
    static BackendReply error_data(BackendValue v) { return {Kind::ErrorData, std::move(v), {}}; }
    bool operator==(const BackendReply& o) const {
        return kind == o.kind && value == o.value && message == o.message;
    }
};

}  // namespace quorvane::api
