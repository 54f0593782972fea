#pragma once
// The SHA-1 digest of a byte range as 40 lowercase hexadecimal digits; the download cache names its
// folders with it. Safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

std::string SHA1Hex(const uint8_t* bytes, size_t count);
