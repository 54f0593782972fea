#pragma once
// Writes web-stream containers: a big-endian header ("HalvoWeb" or "HalvoRaw", version, two texts, a
// stored value, header size, required steps, steps, total size, the version 3 extra word), then the
// data part: the directory (entry count, then name, start, size per entry) followed by the entries,
// LZMA1-compressed with liblzma's raw encoder behind a 13-byte header that records the real decoded size,
// or stored. The fault options write broken containers on purpose. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WebStreamWriterEntry
{
    std::string name;
    std::vector<uint8_t> data;
};

struct WebStreamWriterStep
{
    uint32_t storedValue;
    uint32_t readyAfterBytes;
};

struct WebStreamWriterOptions
{
    bool compressed = true;
    uint32_t version = 3;
    std::string text1 = "halvo";
    std::string text2 = "4.0.0";
    uint32_t storedValue = 7;
    // Empty: one step per entry, complete at the entry's end, all required.
    std::vector<WebStreamWriterStep> steps;
    uint32_t requiredSteps = 0;
    bool requireAllSteps = true;
    // Unparsed bytes at the end of the header, and zero bytes between the directory and the entries.
    uint32_t extraHeaderBytes = 0;
    uint32_t gapAfterDirectory = 0;
    uint32_t lzmaPreset = 6;
    bool writeEndMarker = true;

    // Faults. Negative / empty: not used.
    std::string signature;
    int64_t headerSizeOverride = -1;
    int64_t totalSizeOverride = -1;
    int64_t stepCountOverride = -1;
    int64_t lzmaDecodedSizeOverride = -1;
    int64_t truncateTo = -1;
    bool corruptLzmaProperties = false;
    // Flips bits in the middle of the compressed data.
    bool corruptCompressedData = false;
    // Replaces the directory's start and size of one entry.
    int64_t overrideEntry = -1;
    uint32_t overrideStart = 0;
    uint32_t overrideSize = 0;
};

struct WebStreamLayout
{
    uint32_t headerSize = 0;
    uint32_t totalSize = 0;
    // The decoded data part (directory and entries) and its size.
    std::vector<uint8_t> decoded;
    std::vector<uint32_t> entryStarts;
    // CRC-32 over every entry in directory order: the value a stream's creator passes to check it.
    uint32_t entriesCRC = 0;
};

// False (with the reason) when the encoder fails.
bool WriteWebStream(const std::vector<WebStreamWriterEntry>& entries, const WebStreamWriterOptions& options,
                    std::vector<uint8_t>& container, WebStreamLayout* layout = nullptr,
                    std::string* error = nullptr);

// count entries named "entry0"... of about size bytes each, mixing runs and noise so LZMA has work.
std::vector<WebStreamWriterEntry> MakeWebStreamTestEntries(size_t count, size_t size, uint32_t seed);

// A plain bitwise CRC-32 (reflected 0x04C11DB7, complemented), independent of the reader's.
uint32_t WebStreamWriterCRC32(const uint8_t* bytes, size_t count, uint32_t crc = 0);

// Writes a small corpus of valid and broken containers into an existing directory; false on failure.
bool WriteWebStreamSeeds(const std::string& directory, std::string* error = nullptr);
