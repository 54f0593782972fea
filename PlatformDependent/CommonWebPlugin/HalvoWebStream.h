#pragma once
// The streaming reader of web-stream containers. The download thread copies received bytes in with
// FeedData; one worker thread per stream parses the header from the first block and hands the data part
// to a FileStream (memory blocks, or the download cache through the factory hook); the main thread polls
// every stream once per frame with UpdateHalvoWebStreams, which publishes the steps that are available
// and whether the stream is ready.
//
// Ownership: reference counted (AddRef/Release on the main thread); the last Release stops and joins the
// worker and frees the stream. Readable state (error, flags, header once parsed) may be read from any
// thread; a stale read only delays a step to the next frame.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LinkedList.h"

class FileStream;

// Polls every live stream, oldest first; called once per frame by the player loop on the main thread.
void UpdateHalvoWebStreams();

// The recursive mutex guarding the global stream list, every stream's reference count and the making and
// deleting of its file stream.
Mutex& GetWebStreamMutex();
// Number of streams still polled by UpdateHalvoWebStreams.
size_t GetPolledWebStreamCount();

// Makes the disk-cache file stream of a stream created with a cache name, allocated with new (the stream
// deletes it). Answering null, or having no factory, keeps the data in memory.
typedef FileStream* (*DiskCacheFileStreamFactory)(const WebStreamHeader& header, const std::string& cacheName,
                                                  int cacheVersion);
void SetDiskCacheFileStreamFactory(DiskCacheFileStreamFactory factory);

class HalvoWebStream
{
public:
    // cacheName null or empty: the data stays in memory. expectedCRC 0: no check. Starts the worker.
    HalvoWebStream(const char* cacheName, int cacheVersion, uint32_t expectedCRC);
    HalvoWebStream(const HalvoWebStream&) = delete;
    HalvoWebStream& operator=(const HalvoWebStream&) = delete;

    void AddRef();
    // Destroys the stream when the count falls to 0 or below.
    void Release();

    // Download thread: copies the bytes into the block queue (waits while kMaxInFlight blocks are out);
    // isFinal marks the end of the download.
    void FeedData(const uint8_t* data, size_t size, bool isFinal);
    // With an expected CRC, ready only once done.
    bool IsReady() const;
    // Main thread poll.
    void Update();
    // Joins the worker (it first takes every byte of a finished download), then updates.
    void WaitForWorkerAndUpdate();
    void SetWorkerPriority(int priority) { m_Worker.SetPriority(priority); }

    // 0 = complete, 1 = more bytes needed, 2 = not a container or invalid (WebStreamHeaderResult).
    static int ParseHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
    {
        return ParseWebStreamHeader(header, begin, end);
    }
    // The memory file stream a complete header asks for, allocated with new.
    static FileStream* CreateMemoryFileStream(const WebStreamHeader& header, uint32_t expectedCRC);
    // The data part did not have the length the file stream expects.
    static bool HasBadLength(const FileStream& fileStream);

    std::string GetError() const;
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    // The header record: valid once IsHeaderParsed.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    // The container's total size once the header is parsed, else 0.
    uint32_t GetTotalSize() const { return IsHeaderParsed() ? m_Header.totalSize : 0; }
    int GetStepsAvailable() const { return m_StepsAvailable; }
    bool IsPolled() const { return m_ListElement.IsInList(); }
    // Null until the header is parsed; safe to read after IsDone or under GetWebStreamMutex.
    FileStream* GetFileStream() const { return m_FileStream; }
    int GetBlocksInFlight() const { return m_BlocksInFlight.load(); }
    // Atomic add with a full barrier; answers the new value (the block pool's accounting).
    int AdjustBlocksInFlight(int delta) { return m_BlocksInFlight.fetch_add(delta) + delta; }

private:
    enum
    {
        kQueueCapacity = 16,
    };
    struct QueuedBlock
    {
        int32_t usedBytes;
        uint8_t* block;
    };

    ~HalvoWebStream();
    void Destroy();
    static void* Worker(void* userData);
    void RunWorker();
    int Process(const uint8_t* data, size_t size);
    bool ParseHeaderBlock(const uint8_t*& data, size_t& size);
    void CreateFileStream();
    void DeleteFileStream();
    int CheckLength();
    void Finish();
    void Fail(const std::string& error);

    std::atomic<int> m_BlocksInFlight;
    std::string m_CacheName;
    int m_CacheVersion;
    int m_StepsAvailable;
    int m_RefCount;
    std::atomic<int64_t> m_BytesFed;
    uint32_t m_ExpectedCRC;
    std::atomic<bool> m_Ready;
    std::atomic<bool> m_HeaderParsed;
    std::atomic<bool> m_StopRequested;
    std::atomic<bool> m_DownloadFinished;
    std::atomic<bool> m_Done;
    std::atomic<bool> m_Failed;
    std::string m_Error;
    mutable Mutex m_ErrorMutex;
    WebStreamHeader m_Header;
    Thread m_Worker;
    ListNode<HalvoWebStream> m_ListElement;
    FileStream* m_FileStream;
    Mutex m_QueueMutex;
    QueuedBlock m_Queue[kQueueCapacity];
    size_t m_QueueFirst;
    size_t m_QueueCount;
};
