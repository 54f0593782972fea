#pragma once
// Shared by the web-stream tests: decoding a container synchronously through its memory file stream.

#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
#include "tools/WebStreamWriter/WebStreamWriter.h"

struct DecodedContainer
{
    int headerResult = -1;
    WebStreamHeader header;
    std::unique_ptr<FileStream> fileStream;
    // The file stream's error, or "Bad file length." when the data part had the wrong length.
    std::string error;
};

// Parses the header, then feeds the data part in pieces of pieceSize (0: one piece), re-parsing the
// directory between pieces as the main thread does, and runs the end step.
inline DecodedContainer DecodeContainer(const std::vector<uint8_t>& container, size_t pieceSize,
                                        uint32_t expectedCRC)
{
    DecodedContainer result;
    result.headerResult =
        HalvoWebStream::ParseHeader(result.header, container.data(), container.data() + container.size());
    if (result.headerResult != kWebStreamHeaderComplete)
        return result;
    result.fileStream.reset(HalvoWebStream::CreateMemoryFileStream(result.header, expectedCRC));
    FileStream& stream = *result.fileStream;
    const uint8_t* data = container.data() + result.header.headerSize;
    size_t size = container.size() - result.header.headerSize;
    if (pieceSize == 0)
        pieceSize = size == 0 ? 1 : size;
    for (size_t at = 0; at < size; at += pieceSize)
    {
        stream.Feed(data + at, std::min(pieceSize, size - at));
        // The stream fails at the first piece its file stream refuses.
        if (stream.HasError())
        {
            result.error = stream.GetError();
            stream.Finish();
            return result;
        }
        stream.ParseDirectoryFromMemory(true);
    }
    if (HalvoWebStream::HasBadLength(stream))
    {
        result.error = "Bad file length.";
        stream.Finish();
        return result;
    }
    stream.Finish();
    result.error = stream.GetError();
    return result;
}

// Every entry's decoded bytes, in directory order.
inline std::vector<std::vector<uint8_t>> EntryBytes(const FileStream& stream)
{
    std::vector<std::vector<uint8_t>> bytes;
    for (const FileStreamEntry& entry : stream.GetEntries())
    {
        bytes.emplace_back();
        if (!stream.ReadEntry(entry, bytes.back()))
            bytes.back() = {0xDE, 0xAD};
    }
    return bytes;
}

inline std::vector<std::vector<uint8_t>> EntryBytes(const std::vector<WebStreamWriterEntry>& entries)
{
    std::vector<std::vector<uint8_t>> bytes;
    for (const WebStreamWriterEntry& entry : entries)
        bytes.push_back(entry.data);
    return bytes;
}

inline std::vector<uint8_t> WriteContainer(const std::vector<WebStreamWriterEntry>& entries,
                                           const WebStreamWriterOptions& options,
                                           WebStreamLayout* layout = nullptr)
{
    std::vector<uint8_t> container;
    std::string error;
    if (!WriteWebStream(entries, options, container, layout, &error))
        ADD_FAILURE() << error;
    return container;
}
