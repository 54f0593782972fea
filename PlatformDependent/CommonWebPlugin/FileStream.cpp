/*
 * Holds the error state, entry list and directory parsing that the file streams share.
 * ParseDirectoryFromMemory passes the first block to ParseDirectory, which rebuilds m_Entries
 * through the subclass's AddEntry; CheckCRC and ReadEntry then use entries to find bytes in the
 * block table. m_DirectoryMutex guards the entries and the error text, and nested calls such as
 * ParseDirectory to SetError take it again, so it must be re-entrant for the thread that holds it.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <cstdio>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/CRC32.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"

namespace
{
const char kDirectoryError[] = "Invalid Halvo Web File (Can't read Directory).";

uint32_t ReadBigEndian(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}
} // namespace

FileStream::FileStream() : m_HasError(false), m_DroppedData(false), m_ExpectedCRC(0) {}

FileStream::~FileStream() {}

std::string FileStream::GetError() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return m_Error;
}

void FileStream::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    m_Error = error;
    // The flag mirrors m_Error so that HasError can answer without the mutex; an empty text clears
    // it.
    m_HasError.store(!m_Error.empty(), std::memory_order_release);
}

std::vector<FileStreamEntry> FileStream::GetEntries() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    // The copy lets a caller walk the list while a parse rebuilds it. Its blocks pointers are good
    // only while the stream lives.
    return m_Entries;
}

// For the 14 bytes 00 00 00 01, 61 00, 00 00 00 04, 00 00 00 04 the count is 1, the name "a" ends
// at offset 5, start is read at 6 and size at 10, and at moves on to 14.
int FileStream::ParseDirectory(const uint8_t* bytes, size_t length)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    m_Entries.clear();
    if (bytes == nullptr || length < 4)
    {
        SetError(kDirectoryError);
        return 0;
    }
    // Entries are outside input: each must lie inside the decoded data before it is recorded.
    const int64_t totalSize = GetTotalSize();
    const uint32_t count = ReadBigEndian(bytes);
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* nul = at < length ? std::memchr(bytes + at, 0, length - at) : nullptr;
        if (nul == nullptr)
        {
            SetError(kDirectoryError);
            return 0;
        }
        const size_t nameEnd = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
        // The NUL lies before length, so this subtraction cannot wrap.
        if (length - (nameEnd + 1) < 8)
        {
            SetError(kDirectoryError);
            return 0;
        }
        const uint32_t start = ReadBigEndian(bytes + nameEnd + 1);
        const uint32_t size = ReadBigEndian(bytes + nameEnd + 5);
        // Added in 64 bits: start 4294967280 with size 32 gives 4294967312, where 32 bits would
        // wrap to 16 and could pass the check.
        const uint64_t end = uint64_t(start) + size;
        if (totalSize < 0 || end > static_cast<uint64_t>(totalSize))
        {
            SetError(kDirectoryError);
            return 0;
        }
        AddEntry(std::string(reinterpret_cast<const char*>(bytes + at), nameEnd - at), start,
                 static_cast<uint32_t>(end));
        at = nameEnd + 9;
    }
    return 1;
}

int FileStream::ParseDirectoryFromMemory(bool clearNewError)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    const FileStreamBlockTable* blocks = GetMemoryBlocks();
    const uint8_t* first = blocks != nullptr ? blocks->GetBlock(0) : nullptr;
    if (first == nullptr)
        return 1;
    int64_t length = GetProcessedSize();
    // Only block 0 is handed over, so the length must not reach past it.
    if (length > FileStreamBlockTable::kBlockSize)
        length = FileStreamBlockTable::kBlockSize;
    const bool wasHealthy = m_Error.empty();
    const int result = ParseDirectory(first, static_cast<size_t>(length));
    // While data is still arriving, a directory cut off in the middle fails to parse.
    // clearNewError drops that failure, but a stream that had failed before stays failed.
    if (clearNewError && wasHealthy)
        SetError(std::string());
    return result;
}

void FileStream::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return;
    Mutex::AutoLock lock(m_DirectoryMutex);
    uint32_t crc = kCRC32Initial;
    for (const FileStreamEntry& entry : m_Entries)
    {
        if (entry.blocks == nullptr)
            continue;
        uint64_t position = entry.start;
        while (position < entry.end)
        {
            // Pieces stop at block ends. With blocks of B bytes, an entry from B-10 to B+20 is
            // checked as 10 bytes of block 0 and 20 of block 1.
            const uint64_t boundary =
                (position / FileStreamBlockTable::kBlockSize + 1) * FileStreamBlockTable::kBlockSize;
            const uint64_t pieceEnd = entry.end < boundary ? entry.end : boundary;
            const uint8_t* block =
                entry.blocks->GetBlock(static_cast<size_t>(position / FileStreamBlockTable::kBlockSize));
            if (block == nullptr)
                break;
            crc = CRC32Update(crc, block + position % FileStreamBlockTable::kBlockSize,
                              static_cast<size_t>(pieceEnd - position));
            position = pieceEnd;
        }
    }
    crc = CRC32Final(crc);
    if (crc != m_ExpectedCRC)
    {
        char text[128];
        snprintf(text, sizeof(text), "CRC Mismatch. Expected %x, got %x. Will not load AssetBundle",
                 m_ExpectedCRC, crc);
        SetError(text);
    }
}

bool FileStream::ReadEntry(const FileStreamEntry& entry, std::vector<uint8_t>& bytes) const
{
    // An end below start would wrap the unsigned difference into a huge resize.
    if (entry.blocks == nullptr || entry.end < entry.start)
        return false;
    bytes.resize(entry.end - entry.start);
    return entry.blocks->Read(entry.start, bytes.data(), bytes.size());
}
