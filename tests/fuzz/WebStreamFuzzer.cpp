// libFuzzer target for web-stream containers: the header parse over every prefix a download could hand
// it, then the data part fed to its memory file stream in pieces whose sizes come from the input, with
// the directory re-parsed between pieces as the main thread does, and the end step. Every recorded entry
// must lie inside the decoded data and read back.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"
#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{

void DiscardLog(const std::string&, const std::string&, LogType) {}

// Piece sizes from a hash of the input: mostly small, sometimes large, so the LZMA header and the
// directory are split at many places.
class PieceSizes
{
public:
    PieceSizes(const uint8_t* data, size_t size) : m_State(2166136261u)
    {
        for (size_t i = 0; i < size; ++i)
            m_State = (m_State ^ data[i]) * 16777619u;
    }
    size_t Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        const uint32_t pick = m_State >> 24;
        if (pick < 96)
            return 1 + (m_State >> 8) % 16;
        if (pick < 200)
            return 1 + (m_State >> 8) % 512;
        return 1 + (m_State >> 8) % 8192;
    }

private:
    uint32_t m_State;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (fuzzsetup::InitializeFuzzerThread())
        SetLogCallback(&DiscardLog, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The download parses every prefix until the answer is not "more bytes needed" (the first few hundred
    // here, then the whole input); a complete header stays complete with the same size.
    WebStreamHeader header;
    int result = kWebStreamHeaderIncomplete;
    const size_t scanned = size < 300 ? size : 300;
    for (size_t length = 0; length <= scanned && result == kWebStreamHeaderIncomplete; ++length)
        result = HalvoWebStream::ParseHeader(header, data, data + length);
    if (result == kWebStreamHeaderIncomplete)
        result = HalvoWebStream::ParseHeader(header, data, data + size);
    if (result != kWebStreamHeaderComplete)
        return 0;
    WebStreamHeader whole;
    if (HalvoWebStream::ParseHeader(whole, data, data + size) != kWebStreamHeaderComplete ||
        whole.headerSize != header.headerSize || header.headerSize > size)
        std::abort();

    std::unique_ptr<FileStream> stream(HalvoWebStream::CreateMemoryFileStream(header, header.storedValue));
    const uint8_t* part = data + header.headerSize;
    const size_t partSize = size - header.headerSize;
    PieceSizes pieces(data, size);
    for (size_t at = 0; at < partSize && !stream->HasError();)
    {
        const size_t piece = std::min(pieces.Next(), partSize - at);
        stream->Feed(part + at, piece);
        at += piece;
        if (stream->GetProcessedSize() > std::max<int64_t>(stream->GetTotalSize(), 0))
            std::abort();
        stream->ParseDirectoryFromMemory(true);
    }
    if (!stream->HasError() && HalvoWebStream::HasBadLength(*stream))
        stream->SetError("Bad file length.");
    stream->Finish();

    const int64_t processed = stream->GetProcessedSize();
    std::vector<uint8_t> bytes;
    for (const FileStreamEntry& entry : stream->GetEntries())
    {
        if (entry.start > entry.end || int64_t(entry.end) > processed || entry.blocks == nullptr)
            std::abort();
        if (!stream->ReadEntry(entry, bytes))
            std::abort();
    }
    return 0;
}
