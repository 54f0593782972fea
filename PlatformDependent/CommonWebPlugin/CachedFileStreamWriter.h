#pragma once
// The part the disk-cache file streams share: a temporary folder of the download cache that holds one
// file per stream entry and a locked "__lock" file, the writing of decoded pieces into the entry files,
// and the end step that verifies the entries, writes the entry info file and moves the folder into the
// cache under the download's entry name. Destroying a writer that did not finish deletes its temporary
// folder with everything in it. Used from the web stream's worker thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/File.h"

class FileStream;
struct FileStreamEntry;

class CachedFileStreamWriter
{
public:
    enum
    {
        // Decoded data is written in pieces of at most this size and never kept.
        kPieceSize = 262144,
    };

    // Errors go into the owner's error text. Makes the temporary folder and takes its lock.
    CachedFileStreamWriter(FileStream& owner, const std::string& cacheName, int cacheVersion);
    ~CachedFileStreamWriter();
    CachedFileStreamWriter(const CachedFileStreamWriter&) = delete;
    CachedFileStreamWriter& operator=(const CachedFileStreamWriter&) = delete;

    // False (with "Not enough space in cache to write file.") when the current cache cannot make room.
    bool EnsureSpace(int64_t bytes);
    // Checks a directory entry before it becomes a file name; false (with the error set) for unsafe or
    // repeated names.
    bool CheckEntryName(const std::vector<FileStreamEntry>& entries, const std::string& name);
    // Writes bytes at decoded position into the files of the entries they belong to.
    void WritePiece(const uint8_t* data, size_t count, int64_t position,
                    const std::vector<FileStreamEntry>& entries);
    // The end step; does nothing when the owner has an error.
    void Finish(const std::vector<FileStreamEntry>& entries);

    const std::string& GetTempFolder() const { return m_TempFolder; }
    const std::string& GetFinalFolder() const { return m_FinalFolder; }
    int64_t GetBytesWritten() const { return m_BytesWritten; }

private:
    struct EntryState
    {
        bool opened = false;
        uint32_t written = 0;
    };

    std::string EntryPath(const std::string& name) const;
    bool VerifyEntries(const std::vector<FileStreamEntry>& entries);
    void CloseDataFile();

    FileStream& m_Owner;
    File m_DataFile;
    File m_LockFile;
    // Index of the entry whose file is open, or -1.
    int64_t m_OpenEntry;
    std::string m_TempFolder;
    std::string m_FinalFolder;
    std::string m_CacheName;
    int m_CacheVersion;
    int64_t m_BytesWritten;
    std::vector<EntryState> m_EntryStates;
};
