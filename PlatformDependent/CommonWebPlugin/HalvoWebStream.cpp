/*
 * Moves downloaded bytes through a ring of pooled blocks to a worker thread, which strips the
 * header and feeds the rest to a file stream. FeedData fills the blocks, RunWorker takes them in
 * order, and Update turns the file stream's processed size into available steps. The global mutex
 * guards what the worker and the polling thread share, while the queue and the error text have
 * mutexes of their own. Atomic flags are stored after the data they announce, so that order must
 * be kept. The worker must be joined before the file stream or the queue is torn down.
 */
#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"

#include <cstring>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBlockPool.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Sleep of an idle worker, and so roughly the longest delay before it notices a new full block,
// the end of the download or a stop request.
const double kWorkerPollSeconds = 0.05;

struct WebStreamGlobals
{
    Mutex mutex;
    LinkedList streams;
    DiskCacheFileStreamFactory diskCacheFactory = nullptr;
};

WebStreamGlobals& GetGlobals()
{
    static WebStreamGlobals globals;
    return globals;
}

// Built before main so the list and its mutex exist before any thread can make a stream.
const bool s_GlobalsBuilt = (GetGlobals(), true);
} // namespace

Mutex& GetWebStreamMutex()
{
    return GetGlobals().mutex;
}

size_t GetPolledWebStreamCount()
{
    Mutex::AutoLock lock(GetGlobals().mutex);
    return GetGlobals().streams.Size();
}

void SetDiskCacheFileStreamFactory(DiskCacheFileStreamFactory factory)
{
    Mutex::AutoLock lock(GetGlobals().mutex);
    GetGlobals().diskCacheFactory = factory;
}

void UpdateHalvoWebStreams()
{
    WebStreamGlobals& globals = GetGlobals();
    // Held over the whole walk so that no stream is linked or destroyed meanwhile. Update locks it
    // again, which works because the mutex is recursive.
    Mutex::AutoLock lock(globals.mutex);
    // From the back, oldest stream first; the next element is read first since an update may unlink its own.
    LinkedListElement* element = globals.streams.prev;
    while (element != &globals.streams)
    {
        LinkedListElement* following = element->prev;
        static_cast<ListNode<HalvoWebStream>*>(element)->GetData()->Update();
        element = following;
    }
}

HalvoWebStream::HalvoWebStream(const char* cacheName, int cacheVersion, uint32_t expectedCRC)
    : m_BlocksInFlight(0), m_CacheVersion(cacheVersion), m_StepsAvailable(0), m_RefCount(0), m_BytesFed(0),
      m_ExpectedCRC(expectedCRC), m_Ready(false), m_HeaderParsed(false), m_StopRequested(false),
      m_DownloadFinished(false), m_Done(false), m_Failed(false), m_ListElement(this), m_FileStream(nullptr),
      m_Queue(), m_QueueFirst(0), m_QueueCount(0)
{
    // The worker reads the cache name, so it is set before Run. The reference count starts at 0:
    // the creator has to call AddRef, and a Release without one destroys the stream.
    if (cacheName != nullptr)
        m_CacheName = cacheName;
    m_Worker.SetName("HalvoWebStream");
    m_Worker.Run(&HalvoWebStream::Worker, this);
    Mutex::AutoLock lock(GetGlobals().mutex);
    GetGlobals().streams.PushFront(m_ListElement);
}

HalvoWebStream::~HalvoWebStream() {}

void HalvoWebStream::AddRef()
{
    Mutex::AutoLock lock(GetGlobals().mutex);
    ++m_RefCount;
}

void HalvoWebStream::Release()
{
    bool destroy;
    {
        Mutex::AutoLock lock(GetGlobals().mutex);
        destroy = --m_RefCount <= 0;
    }
    // Destroy runs outside the lock because it joins the worker, and the worker takes the same
    // mutex to make its file stream. Joining while holding it could deadlock.
    if (destroy)
    {
        Destroy();
        delete this;
    }
}

void HalvoWebStream::Destroy()
{
    // The order matters: after the stop and the join, no other thread of this stream uses the file
    // stream or takes from the queue, so both can be emptied.
    m_StopRequested.store(true, std::memory_order_release);
    m_Worker.WaitForExit(true);
    DeleteFileStream();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        while (m_QueueCount > 0)
        {
            // Unprocessed blocks go back through the pool, which also lowers this stream's
            // in-flight count.
            WebStreamBlockPool::ReleaseBlock(*this, m_Queue[m_QueueFirst].block);
            m_QueueFirst = (m_QueueFirst + 1) % kQueueCapacity;
            --m_QueueCount;
        }
    }
    Mutex::AutoLock lock(GetGlobals().mutex);
    m_ListElement.RemoveFromList();
}

std::string HalvoWebStream::GetError() const
{
    Mutex::AutoLock lock(m_ErrorMutex);
    return m_Error;
}

void HalvoWebStream::Fail(const std::string& error)
{
    {
        Mutex::AutoLock lock(m_ErrorMutex);
        m_Error = error;
    }
    // Set after the text, so a thread that sees IsFailed also finds the error.
    m_Failed.store(true, std::memory_order_release);
}

void HalvoWebStream::FeedData(const uint8_t* data, size_t size, bool isFinal)
{
    while (size > 0)
    {
        QueuedBlock current = {0, nullptr};
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_QueueCount > 0)
            {
                // Index of the newest block in the ring: first 14 with 3 queued gives (14 + 3 - 1)
                // % 16 = 0.
                const size_t last = (m_QueueFirst + m_QueueCount - 1) % kQueueCapacity;
                if (m_Queue[last].usedBytes < WebStreamBlockPool::kBlockSize)
                {
                    // A partly filled tail is taken out of the queue while bytes are added, so the
                    // worker cannot grab it and the copy needs no lock. Topping it up keeps every
                    // queued block but the last full.
                    current = m_Queue[last];
                    --m_QueueCount;
                }
            }
        }
        if (current.block == nullptr)
        {
            current.block = WebStreamBlockPool::AcquireBlock(*this);
            // No block comes back once the stream has failed. The remaining bytes are dropped, but
            // the end of the download is still recorded below.
            if (current.block == nullptr)
                break;
        }
        size_t piece = WebStreamBlockPool::kBlockSize - static_cast<size_t>(current.usedBytes);
        if (piece > size)
            piece = size;
        std::memcpy(current.block + current.usedBytes, data, piece);
        current.usedBytes += static_cast<int32_t>(piece);
        data += piece;
        size -= piece;
        Mutex::AutoLock lock(m_QueueMutex);
        HalvoAssert(m_QueueCount < kQueueCapacity);
        m_Queue[(m_QueueFirst + m_QueueCount) % kQueueCapacity] = current;
        ++m_QueueCount;
    }
    // Stored after the last block is queued; RunWorker relies on this to tell a finished queue
    // from one that is empty for the moment.
    if (isFinal)
        m_DownloadFinished.store(true, std::memory_order_release);
}

bool HalvoWebStream::IsReady() const
{
    // Without an expected CRC, the steps alone decide. With one, the result is known only after
    // the file stream's Finish, which comes before m_Done on the successful path.
    if (m_ExpectedCRC == 0)
        return m_Ready.load(std::memory_order_acquire);
    return m_Ready.load(std::memory_order_acquire) && m_Done.load(std::memory_order_acquire);
}

void HalvoWebStream::WaitForWorkerAndUpdate()
{
    // Joined without the global mutex, which the worker may need in order to end. The worker ends
    // only after the download's end, a failure or a stop request, so this call lasts until then.
    m_Worker.WaitForExit(true);
    Mutex::AutoLock lock(GetGlobals().mutex);
    Update();
}

void HalvoWebStream::Update()
{
    Mutex::AutoLock lock(GetGlobals().mutex);
    if (IsFailed() || m_FileStream == nullptr)
        return;
    const int stepCount = static_cast<int>(m_Header.steps.size());
    const int64_t processed = m_FileStream->GetProcessedSize();
    // Counted in a local, so that a return before the store below leaves the old value and the
    // next frame tries again. With steps ready after 1000 and 5000 bytes and 3000 processed, it
    // goes from 0 to 1.
    int available = m_StepsAvailable;
    while (available < stepCount && processed >= int64_t(m_Header.steps[available].readyAfterBytes))
        ++available;
    if (available == m_StepsAvailable)
        return;
    // Memory data can be used while more arrives, once its directory parses. Other kinds publish
    // no step until the worker is done.
    if (m_FileStream->IsMemoryKind())
    {
        // The directory may still be arriving: a failed parse is tried again next frame.
        if (m_FileStream->ParseDirectoryFromMemory(true) == 0)
            return;
    }
    else if (!IsDone())
        return;
    m_StepsAvailable = available;
    // Ready may come before the last step: with 2 required out of 3, the stream is ready at 2 and
    // stays in the polled list until 3.
    m_Ready.store(uint32_t(m_StepsAvailable) >= m_Header.requiredSteps, std::memory_order_release);
    if (m_StepsAvailable == stepCount && m_ListElement.IsInList())
        m_ListElement.RemoveFromList();
}

void* HalvoWebStream::Worker(void* userData)
{
    static_cast<HalvoWebStream*>(userData)->RunWorker();
    return nullptr;
}

void HalvoWebStream::RunWorker()
{
    while (!m_StopRequested.load(std::memory_order_acquire))
    {
        // Read before the queue is looked at. If it is true, every block is already queued, so an
        // empty queue means the end. Read afterwards, it could hide a last block added in between.
        const bool finished = m_DownloadFinished.load(std::memory_order_acquire);
        QueuedBlock first = {0, nullptr};
        bool drained = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            // Before the end only full blocks are taken, since FeedData may still add to a partial
            // one; afterwards the short last block is taken too.
            if (m_QueueCount > 0 &&
                (finished || m_Queue[m_QueueFirst].usedBytes >= WebStreamBlockPool::kBlockSize))
            {
                first = m_Queue[m_QueueFirst];
                m_QueueFirst = (m_QueueFirst + 1) % kQueueCapacity;
                --m_QueueCount;
            }
            else
                drained = m_QueueCount == 0 && finished;
        }
        if (drained)
        {
            // Everything the download sent was processed.
            if (CheckLength() == 0)
                Finish();
            return;
        }
        if (first.block == nullptr)
        {
            Thread::Sleep(kWorkerPollSeconds);
            continue;
        }
        const int result = Process(first.block, static_cast<size_t>(first.usedBytes));
        WebStreamBlockPool::ReleaseBlock(*this, first.block);
        if (result == 0)
        {
            m_Done.store(true, std::memory_order_release);
            return;
        }
    }
    // Reached only through a stop request, from Destroy or from a header that did not parse. In
    // the second case there is no file stream yet.
    Mutex::AutoLock lock(GetGlobals().mutex);
    if (m_FileStream != nullptr)
        m_FileStream->Finish();
}

bool HalvoWebStream::ParseHeaderBlock(const uint8_t*& data, size_t& size)
{
    WebStreamHeader header;
    // A header that needs more bytes fails as well: the block is either full or the last one, so
    // the header has to fit in the first block.
    if (ParseWebStreamHeader(header, data, data + size) != kWebStreamHeaderComplete)
    {
        Fail("Invalid Halvo Web File (Can't parse header).");
        m_StopRequested.store(true, std::memory_order_release);
        m_Done.store(true, std::memory_order_release);
        data += size;
        size = 0;
        return false;
    }
    {
        // Parsed into a local and copied under the mutex, so Update, which holds it too, cannot
        // meet a half-written header.
        Mutex::AutoLock lock(GetGlobals().mutex);
        m_Header = header;
    }
    // A complete header lies wholly in the block.
    data += m_Header.headerSize;
    size -= m_Header.headerSize;
    m_HeaderParsed.store(true, std::memory_order_release);
    return true;
}

// Answers 1 to go on and 0 when the file stream failed. A bad header also answers 1, because
// ParseHeaderBlock has already set the stop flag that ends the loop.
int HalvoWebStream::Process(const uint8_t* data, size_t size)
{
    const size_t blockSize = size;
    if (!IsHeaderParsed() && !ParseHeaderBlock(data, size))
    {
        m_BytesFed.fetch_add(int64_t(blockSize));
        return 1;
    }
    bool created = false;
    if (m_FileStream == nullptr)
    {
        CreateFileStream();
        created = true;
    }
    // The block held nothing beyond the header.
    if (size == 0)
    {
        m_BytesFed.fetch_add(int64_t(blockSize));
        return 1;
    }
    m_FileStream->Feed(data, size);
    if (!m_FileStream->HasError())
    {
        m_BytesFed.fetch_add(int64_t(size));
        return 1;
    }
    // Only the block that created the file stream can be fed again, since the data of earlier
    // blocks is gone by a later failure. An empty name means the data is already in memory.
    if (created && !m_CacheName.empty())
    {
        // A download cache that fails on its first data: keep the stream in memory instead.
        m_FileStream->Finish();
        {
            Mutex::AutoLock lock(GetGlobals().mutex);
            DeleteFileStream();
            m_CacheName.clear();
        }
        CreateFileStream();
        m_FileStream->Feed(data, size);
        if (!m_FileStream->HasError())
        {
            m_BytesFed.fetch_add(int64_t(size));
            return 1;
        }
    }
    Fail(m_FileStream->GetError());
    m_FileStream->Finish();
    return 0;
}

// The data part is what follows the header: a total of 1000 with a header of 60 gives an expected
// size of 940. The caller owns the result.
FileStream* HalvoWebStream::CreateMemoryFileStream(const WebStreamHeader& header, uint32_t expectedCRC)
{
    FileStream* fileStream;
    if (header.compressed)
    {
        CompressedFileStreamMemory* compressed = new CompressedFileStreamMemory();
        compressed->SetDeclaredDataPartSize(DeclaredDataPartSize(header));
        fileStream = compressed;
    }
    else
        fileStream = new UncompressedFileStream(int64_t(header.totalSize) - int64_t(header.headerSize));
    fileStream->SetExpectedCRC(expectedCRC);
    return fileStream;
}

bool HalvoWebStream::HasBadLength(const FileStream& fileStream)
{
    // Too little data shows in the sizes. Too much may not: with 940 of 940 bytes stored, a
    // further piece is dropped and the sizes still match, so the flag has to tell.
    return fileStream.GetProcessedSize() != fileStream.GetTotalSize() || fileStream.HasDroppedData();
}

void HalvoWebStream::CreateFileStream()
{
    if (!m_Header.complete)
        return;
    WebStreamGlobals& globals = GetGlobals();
    Mutex::AutoLock lock(globals.mutex);
    FileStream* fileStream = nullptr;
    if (!m_CacheName.empty() && globals.diskCacheFactory != nullptr)
        fileStream = globals.diskCacheFactory(m_Header, m_CacheName, m_CacheVersion);
    if (fileStream != nullptr)
        fileStream->SetExpectedCRC(m_ExpectedCRC);
    else
    {
        // Clearing the name records that the stream is in memory, which keeps Process from trying
        // the fallback.
        m_CacheName.clear();
        fileStream = CreateMemoryFileStream(m_Header, m_ExpectedCRC);
    }
    // Published last, so Update never sees a file stream without its expected CRC.
    m_FileStream = fileStream;
}

void HalvoWebStream::DeleteFileStream()
{
    Mutex::AutoLock lock(GetGlobals().mutex);
    delete m_FileStream;
    m_FileStream = nullptr;
}

// Answers 1 when the stream has ended with an error and is already marked done, 0 when Finish
// still has to run.
int HalvoWebStream::CheckLength()
{
    if (m_FileStream == nullptr)
    {
        // The download ended before a whole header arrived.
        if (!IsFailed())
            Fail("Invalid Halvo Web File (Can't parse header).");
        m_Done.store(true, std::memory_order_release);
        return 1;
    }
    if (HasBadLength(*m_FileStream) && !IsFailed())
    {
        Fail("Bad file length.");
        m_Done.store(true, std::memory_order_release);
        m_FileStream->Finish();
        return 1;
    }
    return 0;
}

void HalvoWebStream::Finish()
{
    // This can itself raise an error, such as a CRC mismatch, so the error is read afterwards and
    // passed on before m_Done is set.
    m_FileStream->Finish();
    const std::string error = m_FileStream->GetError();
    if (!error.empty())
        Fail(error);
    m_Done.store(true, std::memory_order_release);
}
