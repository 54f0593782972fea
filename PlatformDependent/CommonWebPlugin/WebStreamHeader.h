#pragma once
// The header of a web-stream container: a big-endian record that starts with "HalvoWeb" (LZMA data
// part) or "HalvoRaw" (stored data part). ParseWebStreamHeader reads it from the bytes received so far;
// the data part starts headerSize bytes after the signature's first byte.

#include <cstdint>
#include <string>
#include <vector>

struct WebStreamStep
{
    uint32_t storedValue;
    // Decoded data bytes after which the step is complete.
    uint32_t readyAfterBytes;
};

struct WebStreamHeader
{
    uint32_t version = 0;
    std::string text1;
    std::string text2;
    uint32_t storedValue = 0;
    uint32_t headerSize = 0;
    // Size of the whole container file; 0 for version 1.
    uint32_t totalSize = 0;
    uint32_t requiredSteps = 0;
    std::vector<WebStreamStep> steps;
    // The whole header was read.
    bool complete = false;
    // The signature was "HalvoWeb".
    bool compressed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderComplete = 0,
    kWebStreamHeaderIncomplete = 1,
    kWebStreamHeaderInvalid = 2,
};

enum
{
    // The worker parses the header from the first download block, so a header must fit in it.
    kWebStreamMaxHeaderSize = 131072,
};

// Reads the header from [begin, end). Complete only once all headerSize bytes are there; invalid for
// any other signature, required steps above the step count, a header size that does not cover the
// fields or exceeds kWebStreamMaxHeaderSize, or a total size (when given) below the header size.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// The data part's size the header declares (the total size less the header); 0 when no total is given.
int64_t DeclaredDataPartSize(const WebStreamHeader& header);
