#pragma once
// UTF-8 to UTF-16 conversion for the text handling of the GUI and the audio system's file names.
// Output units are in native byte order. Only well-formed UTF-8 converts: overlong forms, encoded
// surrogates, stray trailing bytes and lead bytes past U+10FFFF are refused. Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>

template <class T> class dynamic_array;

enum Utf8ToUtf16Result
{
    kUtf8Ok = 0,
    // The input ends inside a sequence; the source stops at that sequence's start.
    kUtf8SourceEnd = 1,
    // No room for the next unit (or surrogate pair); the source stops at that sequence's start.
    kUtf8TargetFull = 2,
    // An ill-formed sequence; the source stops at its start.
    kUtf8Illegal = 3,
};

// Converts from *sourceStart up to sourceEnd into *targetStart up to targetEnd and advances both
// positions to where it stopped. Lenient mode writes U+FFFD for decoded values that are not characters
// instead of refusing them.
Utf8ToUtf16Result DecodeUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    uint16_t** targetStart, uint16_t* targetEnd, bool lenient);

// Converts the whole input leniently into target, which must hold byteCount units (never more are
// needed). False with a count of 0 for ill-formed input; otherwise true and the units written, so an
// input cut inside a sequence converts up to the cut.
bool Utf8BufferToUtf16(const char* bytes, size_t byteCount, uint16_t* target, size_t& outUnitCount);

// As Utf8BufferToUtf16 into an array sized to the units written (empty when false).
bool Utf8StringToUtf16(const std::string& text, dynamic_array<uint16_t>& output);
