/*
 * Builds a web-stream container in memory, from the inside out. WriteWebStream first lays out the
 * decoded directory and entries, then Compress turns them into the data part unless it is stored
 * as is, and only then is the header written, since it records sizes that depend on both.
 * Container integers are big-endian, while the size inside the LZMA header is little-endian. The
 * fault options replace recorded values or damage finished bytes, but do not move the real data.
 * WriteWebStreamSeeds runs generated entries through the same path with varied options.
 */
#include "tools/WebStreamWriter/WebStreamWriter.h"

#include <cstdio>
#include <fstream>
#include <lzma.h>

namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Callers may pass null for error when they need only the result.
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

// Appends 5 property bytes, 8 size bytes and the raw LZMA1 stream to out. WriteWebStream passes an
// empty vector and counts on the header being its first 13 bytes. A failure can leave part of the
// output behind.
bool Compress(const std::vector<uint8_t>& decoded, const WebStreamWriterOptions& options,
              std::vector<uint8_t>& out, std::string* error)
{
    lzma_options_lzma lzmaOptions;
    // This liblzma call returns true on failure, unlike the lzma_ret functions below.
    if (lzma_lzma_preset(&lzmaOptions, options.lzmaPreset))
    {
        SetError(error, "unsupported LZMA preset");
        return false;
    }
    lzma_filter filters[2];
    // Without the end marker the decoded size in the header is all a reader has to stop on.
    filters[0].id = options.writeEndMarker ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT;
    // Read by liblzma only for LZMA1EXT. No flag is set, so that filter writes no end marker.
    lzmaOptions.ext_flags = 0;
    lzma_set_ext_size(lzmaOptions, decoded.size());
    filters[0].options = &lzmaOptions;
    // liblzma finds the end of the filter chain by this id.
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;

    uint8_t props[5];
    // The properties are encoded as plain LZMA1 in both cases: they hold the literal and position
    // settings and the dictionary size, and say nothing about an end marker.
    lzma_filter propsFilter = {LZMA_FILTER_LZMA1, &lzmaOptions};
    if (lzma_properties_encode(&propsFilter, props) != LZMA_OK)
    {
        SetError(error, "could not encode the LZMA properties");
        return false;
    }
    out.insert(out.end(), props, props + 5);
    uint64_t size =
        options.lzmaDecodedSizeOverride >= 0 ? uint64_t(options.lzmaDecodedSizeOverride) : decoded.size();
    // Least significant byte first, as the LZMA header has it: 300 becomes 2C 01 and six zeros.
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(size >> (8 * i)));

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
    {
        SetError(error, "could not start the LZMA encoder");
        return false;
    }
    // All input is handed over at once, so every lzma_code call can use LZMA_FINISH; the loop
    // exists only to drain output that exceeds one buffer.
    stream.next_in = decoded.data();
    stream.avail_in = decoded.size();
    uint8_t buffer[65536];
    lzma_ret result;
    do
    {
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        result = lzma_code(&stream, LZMA_FINISH);
        // Only the filled part of the buffer is taken, as the last round rarely fills it.
        out.insert(out.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
    } while (result == LZMA_OK);
    // Runs before the result is tested, so the encoder's memory is released on failure too.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
    {
        SetError(error, "LZMA encoding failed");
        return false;
    }
    return true;
}
} // namespace

// Complementing on entry and exit lets calls be chained: passing the result for one block as crc
// for the next gives the CRC of both joined. WriteWebStream uses this to cover all entries without
// joining them.
uint32_t WebStreamWriterCRC32(const uint8_t* bytes, size_t count, uint32_t crc)
{
    uint32_t value = ~crc;
    for (size_t i = 0; i < count; ++i)
    {
        value ^= bytes[i];
        // Works from the low bit up, so the polynomial constant is the bit-reversed form of
        // 0x04C11DB7.
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    }
    return ~value;
}

// The layout is reset at once, but container is left alone until the data part exists, so a failed
// compression keeps its old contents.
bool WriteWebStream(const std::vector<WebStreamWriterEntry>& entries, const WebStreamWriterOptions& options,
                    std::vector<uint8_t>& container, WebStreamLayout* layout, std::string* error)
{
    WebStreamLayout local;
    WebStreamLayout& out = layout != nullptr ? *layout : local;
    out = WebStreamLayout();

    // The decoded data part: directory, gap, entries back to back.
    size_t directorySize = 4;
    // Each entry takes its name, a NUL and two 32-bit words. For "entry0" and "entry1" that is 4 +
    // 2 * (6 + 1 + 8) = 34, so without a gap the first entry's data starts at 34.
    for (const WebStreamWriterEntry& entry : entries)
        directorySize += entry.name.size() + 1 + 8;
    uint32_t at = uint32_t(directorySize + options.gapAfterDirectory);
    std::vector<uint8_t>& decoded = out.decoded;
    PutU32(decoded, uint32_t(entries.size()));
    uint32_t crc = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        out.entryStarts.push_back(at);
        PutText(decoded, entries[i].name);
        // Only the two directory words change. The running position, entryStarts and the data keep
        // their true values, and the default of -1 matches no index.
        const bool overridden = options.overrideEntry == int64_t(i);
        PutU32(decoded, overridden ? options.overrideStart : at);
        PutU32(decoded, overridden ? options.overrideSize : uint32_t(entries[i].data.size()));
        at += uint32_t(entries[i].data.size());
        // Chained over entry data alone; the directory and the gap do not count.
        crc = WebStreamWriterCRC32(entries[i].data.data(), entries[i].data.size(), crc);
    }
    decoded.insert(decoded.end(), options.gapAfterDirectory, 0);
    for (const WebStreamWriterEntry& entry : entries)
        decoded.insert(decoded.end(), entry.data.begin(), entry.data.end());
    out.entriesCRC = crc;

    std::vector<uint8_t> dataPart;
    if (options.compressed)
    {
        if (!Compress(decoded, options, dataPart, error))
            return false;
        // The first property byte packs three settings and cannot exceed 224 in a valid header, so
        // 0xFF is invalid.
        if (options.corruptLzmaProperties)
            dataPart[0] = 0xFF;
        // Skips the 13 header bytes and flips up to 8 bytes from the middle of the stream. For a
        // 113-byte part those are bytes 63 to 70.
        if (options.corruptCompressedData && dataPart.size() > 20)
        {
            for (size_t i = 13 + (dataPart.size() - 13) / 2;
                 i < dataPart.size() && i < 13 + (dataPart.size() - 13) / 2 + 8; ++i)
                dataPart[i] ^= 0x5A;
        }
    }
    else
        dataPart = decoded;

    std::vector<WebStreamWriterStep> steps = options.steps;
    if (steps.empty())
    {
        // Each step ends where its entry ends in the decoded data. Entries of 300 and 307 bytes
        // starting at 34 give 334 and 641. With no entries the list stays empty.
        for (size_t i = 0; i < entries.size(); ++i)
            steps.push_back({uint32_t(i), out.entryStarts[i] + uint32_t(entries[i].data.size())});
    }
    const uint32_t requiredSteps = options.requireAllSteps ? uint32_t(steps.size()) : options.requiredSteps;
    const std::string signature = !options.signature.empty() ? options.signature
                                  : options.compressed       ? "HalvoWeb"
                                                             : "HalvoRaw";

    // Must agree with the two version tests that write these words further down.
    const size_t versionFields = options.version >= 3 ? 8 : options.version == 2 ? 4 : 0;
    // This sum mirrors the Put calls below term by term, so a new header field needs a change in
    // both places. The 4 is the version and the 16 covers the stored value, header size, required
    // steps and step count. A compressed version 3 container with three steps and default texts
    // gives 9 + 4 + 6 + 6 + 16 + 24 + 8 = 73.
    const size_t headerSize = signature.size() + 1 + 4 + options.text1.size() + 1 + options.text2.size() + 1 +
                              16 + steps.size() * 8 + versionFields + options.extraHeaderBytes;
    out.headerSize =
        options.headerSizeOverride >= 0 ? uint32_t(options.headerSizeOverride) : uint32_t(headerSize);
    // Uses the real header size even if headerSizeOverride is set, and is not adjusted for
    // truncateTo.
    out.totalSize = options.totalSizeOverride >= 0 ? uint32_t(options.totalSizeOverride)
                                                   : uint32_t(headerSize + dataPart.size());

    container.clear();
    PutText(container, signature);
    PutU32(container, options.version);
    PutText(container, options.text1);
    PutText(container, options.text2);
    PutU32(container, options.storedValue);
    PutU32(container, out.headerSize);
    PutU32(container, requiredSteps);
    PutU32(container,
           options.stepCountOverride >= 0 ? uint32_t(options.stepCountOverride) : uint32_t(steps.size()));
    for (const WebStreamWriterStep& step : steps)
    {
        PutU32(container, step.storedValue);
        PutU32(container, step.readyAfterBytes);
    }
    if (options.version >= 2)
        PutU32(container, out.totalSize);
    if (options.version >= 3)
        PutU32(container, 0xA5A5A5A5u);
    container.insert(container.end(), options.extraHeaderBytes, 0xEE);
    container.insert(container.end(), dataPart.begin(), dataPart.end());
    // Can only shorten; a length at or beyond the end leaves the container whole.
    if (options.truncateTo >= 0 && size_t(options.truncateTo) < container.size())
        container.resize(size_t(options.truncateTo));
    return true;
}

std::vector<WebStreamWriterEntry> MakeWebStreamTestEntries(size_t count, size_t size, uint32_t seed)
{
    std::vector<WebStreamWriterEntry> entries(count);
    // One generator state runs through all entries, so equal arguments give equal bytes while the
    // noise differs from entry to entry. Unsigned wraparound is intended.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        entries[i].name = "entry" + std::to_string(i);
        std::vector<uint8_t>& data = entries[i].data;
        data.reserve(size + i);
        // Sizes differ a little so entries do not share boundaries.
        for (size_t n = 0; n < size + i * 7; ++n)
        {
            state = state * 1664525u + 1013904223u;
            // Every third block of 64 bytes is noise, the others cycle through 13 letters. In 300
            // bytes, 0 to 63 and 192 to 255 are noise. The top byte of the state is used because
            // the low bits of such a generator repeat quickly.
            const bool noise = (n / 64) % 3 == 0;
            data.push_back(noise ? uint8_t(state >> 24) : uint8_t('a' + (n + i) % 13));
        }
    }
    return entries;
}

// Stops at the first failure and leaves the files already written. The fixed generator seed makes
// each run produce the same entries.
bool WriteWebStreamSeeds(const std::string& directory, std::string* error)
{
    struct Seed
    {
        const char* name;
        size_t entries;
        size_t size;
        WebStreamWriterOptions options;
    };
    std::vector<Seed> seeds;
    // Each seed starts from default options, so the callback states only what differs.
    auto add = [&](const char* name, size_t count, size_t size, auto change)
    {
        Seed seed{name, count, size, WebStreamWriterOptions()};
        change(seed.options);
        seeds.push_back(seed);
    };
    add("web-three", 3, 300, [](WebStreamWriterOptions&) {});
    add("raw-three", 3, 300, [](WebStreamWriterOptions& o) { o.compressed = false; });
    add("web-no-end-marker", 2, 200, [](WebStreamWriterOptions& o) { o.writeEndMarker = false; });
    add("raw-version1", 1, 64,
        [](WebStreamWriterOptions& o)
        {
            o.compressed = false;
            o.version = 1;
        });
    add("web-version2", 2, 100,
        [](WebStreamWriterOptions& o)
        {
            o.version = 2;
            o.extraHeaderBytes = 5;
        });
    add("raw-gap", 2, 100,
        [](WebStreamWriterOptions& o)
        {
            o.compressed = false;
            o.gapAfterDirectory = 17;
        });
    // Without entries the default rule would give no steps, so one is set by hand; it completes at
    // 4, the size of a directory holding only its count.
    add("web-empty", 0, 0, [](WebStreamWriterOptions& o) { o.steps = {{0, 4}}; });
    add("bad-signature", 1, 50, [](WebStreamWriterOptions& o) { o.signature = "HalvoWeX"; });
    // The header is 57 bytes long with one step, so the cut at 30 lands one byte into the header
    // size field.
    add("truncated-header", 1, 50, [](WebStreamWriterOptions& o) { o.truncateTo = 30; });
    // With three steps the header takes 73 bytes, so this cut falls in the data part.
    add("truncated-data", 3, 200, [](WebStreamWriterOptions& o) { o.truncateTo = 200; });
    add("entry-outside", 2, 100,
        [](WebStreamWriterOptions& o)
        {
            o.compressed = false;
            o.overrideEntry = 1;
            // Start plus size wraps in 32 bits to 0x100, so a reader adding them in that width
            // would see a small, plausible end.
            o.overrideStart = 0xFFFFFF00u;
            o.overrideSize = 0x200;
        });
    add("bad-props", 1, 100, [](WebStreamWriterOptions& o) { o.corruptLzmaProperties = true; });
    add("corrupt-lzma", 2, 400, [](WebStreamWriterOptions& o) { o.corruptCompressedData = true; });
    add("many-steps", 1, 80,
        [](WebStreamWriterOptions& o)
        {
            o.compressed = false;
            // At 8 bytes per step this claims 2 GiB of steps, while the container holds one.
            o.stepCountOverride = 0x10000000;
        });
    for (const Seed& seed : seeds)
    {
        std::vector<uint8_t> container;
        if (!WriteWebStream(MakeWebStreamTestEntries(seed.entries, seed.size, 11), seed.options, container,
                            nullptr, error))
            return false;
        const std::string path = directory + "/" + seed.name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
        if (!file)
        {
            SetError(error, "could not write " + path);
            return false;
        }
    }
    return true;
}
