#pragma once
// The heap one thread of a test program holds while a test watches it, counted by the program's
// operator new: the client runs on the test's thread, the loopback backend on threads of its own.
// Replaces the program's operators new and delete, so one file of a program includes it.
#include <malloc.h>

#include <cstdlib>
#include <new>

namespace quorvane::testing::thread_heap {

inline thread_local bool watching = false;
inline thread_local long long now = 0;
inline thread_local long long peak = 0;

//! Counts this thread's heap from zero until `stop`, which gives the most it held at once.
inline void watch() {
    now = peak = 0;
    watching = true;
}
inline long long stop() {
    watching = false;
    return peak;
}

inline void* counted_new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    if (watching) {
        now += static_cast<long long>(malloc_usable_size(p));
        if (now > peak) peak = now;
    }
    return p;
}

inline void* counted_new_nothrow(std::size_t size) noexcept {
    try {
        return counted_new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

inline void counted_delete(void* p) noexcept {
    if (p == nullptr) return;
    if (watching) now -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace quorvane::testing::thread_heap

void* operator new(std::size_t size) { return quorvane::testing::thread_heap::counted_new(size); }
void* operator new[](std::size_t size) { return quorvane::testing::thread_heap::counted_new(size); }
void operator delete(void* p) noexcept { quorvane::testing::thread_heap::counted_delete(p); }
void operator delete[](void* p) noexcept { quorvane::testing::thread_heap::counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { quorvane::testing::thread_heap::counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { quorvane::testing::thread_heap::counted_delete(p); }
// The nothrow forms too: a library's nothrow new would otherwise come from another allocator
// than the delete above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return quorvane::testing::thread_heap::counted_new_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return quorvane::testing::thread_heap::counted_new_nothrow(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { quorvane::testing::thread_heap::counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { quorvane::testing::thread_heap::counted_delete(p); }
