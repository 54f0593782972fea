#pragma once
// Reads of the bytes just before a pointer handed to a free, before it is known whose block it is. For
// a foreign block they are the C library's (or a sanitizer's) own header, always mapped but poisoned
// for the sanitizers, so these reads are not instrumented.

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVO_RAW_MEMORY_READ __attribute__((noinline, no_sanitize_address, no_sanitize_thread))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HALVO_RAW_MEMORY_READ __attribute__((noinline, no_sanitize("address", "thread")))
#endif
#endif
#ifndef HALVO_RAW_MEMORY_READ
#define HALVO_RAW_MEMORY_READ
#endif

// The pointer-sized word `offset` bytes before ptr (ptr must be 8-aligned).
HALVO_RAW_MEMORY_READ inline uintptr_t ReadWordBefore(const void* ptr, size_t offset)
{
    typedef uintptr_t __attribute__((may_alias)) AliasWord;
    return *reinterpret_cast<const AliasWord*>(static_cast<const char*>(ptr) - offset);
}
