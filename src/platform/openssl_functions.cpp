// Every OpenSSL function that code linked into the program calls, defined under its own name over
// the table of the loaded ones (openssl_table.hpp): the callers link these instead of OpenSSL.
// Hidden, so the program exports none of them: OpenSSL's libraries, and whatever else maps them
// (GStreamer's DTLS plugin), bind to each other, never to these.
#include <string.h>

#include <type_traits>

#include "platform/openssl_table.hpp"

namespace quorvane::platform {
namespace {

// Without OpenSSL a call answers as OpenSSL does when it fails (null, 0, nothing), so no caller
// is handed something it would take apart. A wipe still wipes: the keyring's key reaches memory
// without OpenSSL.
template <class Result, auto function, class... Args>
Result without_openssl(Args... args) {
    if constexpr (std::is_same_v<decltype(function), decltype(&OpenSslFunctions::OPENSSL_cleanse)>)
        if (function == &OpenSslFunctions::OPENSSL_cleanse) explicit_bzero(args...);
    return Result();
}

template <class Result, auto function, class... Args>
Result forward(Args... args) {
    if (const OpenSslFunctions* table = openssl_functions()) return (table->*function)(args...);
    return without_openssl<Result, function>(args...);
}

}  // namespace
}  // namespace quorvane::platform

// One definition per entry of the table, its parameters named a, b, c... after their count.
#define QUORVANE_BODY(result, name, ...) \
    { return ::quorvane::platform::forward<result, &::quorvane::platform::OpenSslFunctions::name>(__VA_ARGS__); }
#define QUORVANE_DEFINE_0(result, name) result name() QUORVANE_BODY(result, name)
#define QUORVANE_DEFINE_1(result, name, A) result name(A a) QUORVANE_BODY(result, name, a)
#define QUORVANE_DEFINE_2(result, name, A, B) result name(A a, B b) QUORVANE_BODY(result, name, a, b)
#define QUORVANE_DEFINE_3(result, name, A, B, C) result name(A a, B b, C c) QUORVANE_BODY(result, name, a, b, c)
#define QUORVANE_DEFINE_4(result, name, A, B, C, D) \
    result name(A a, B b, C c, D d) QUORVANE_BODY(result, name, a, b, c, d)
#define QUORVANE_DEFINE_5(result, name, A, B, C, D, E) \
    result name(A a, B b, C c, D d, E e) QUORVANE_BODY(result, name, a, b, c, d, e)
#define QUORVANE_DEFINE_6(result, name, A, B, C, D, E, F) \
    result name(A a, B b, C c, D d, E e, F f) QUORVANE_BODY(result, name, a, b, c, d, e, f)
#define QUORVANE_DEFINE(count, ...) QUORVANE_DEFINE_##count(__VA_ARGS__)

// In C linkage, as the headers declare them: a definition whose types differ from the header's
// declaration is a compile error, not a second function.
#pragma GCC visibility push(hidden)
extern "C" {
QUORVANE_OPENSSL_FUNCTIONS(QUORVANE_DEFINE)
}
#pragma GCC visibility pop
