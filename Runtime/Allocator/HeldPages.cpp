#include "Runtime/Allocator/HeldPages.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

std::atomic<std::atomic<uint32_t>*> HeldPages::s_Leaves[1u << HeldPages::kTopBits];

namespace
{
const size_t kLeafBytes = sizeof(std::atomic<uint32_t>) << HeldPages::kLeafBits;

// Page indexes [first, last] of a range; false for an empty range or one reaching past 48 bits (never
// held: the system hands out no such addresses).
bool PageSpan(const void* start, size_t size, uintptr_t& first, uintptr_t& last)
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
    if (size == 0 || begin + size < begin || ((begin + size - 1) >> HeldPages::kAddressBits) != 0)
        return false;
    first = begin >> HeldPages::kPageShift;
    last = (begin + size - 1) >> HeldPages::kPageShift;
    return true;
}
} // namespace

bool HeldPages::MapLeaves(uintptr_t first, uintptr_t last)
{
    // Every leaf first, so a failure leaves nothing half counted. Leaves come from mmap: this table sits
    // below the C library heap that the low-level allocator uses.
    for (uintptr_t top = first >> kLeafBits; top <= last >> kLeafBits; ++top)
    {
        if (s_Leaves[top].load(std::memory_order_acquire) != nullptr)
            continue;
        void* memory = mmap(nullptr, kLeafBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        std::atomic<uint32_t>* expected = nullptr;
        if (!s_Leaves[top].compare_exchange_strong(expected, static_cast<std::atomic<uint32_t>*>(memory),
                                                   std::memory_order_acq_rel, std::memory_order_acquire))
            munmap(memory, kLeafBytes); // another thread installed one first
    }
    return true;
}

void HeldPages::TakePages(uintptr_t first, uintptr_t last)
{
    for (uintptr_t page = first; page <= last; ++page)
    {
        std::atomic<uint32_t>& counter =
            s_Leaves[page >> kLeafBits].load(std::memory_order_relaxed)[page & ((1u << kLeafBits) - 1)];
        const uint32_t before = counter.fetch_add(1, std::memory_order_relaxed);
        if ((before & kEverHeldBit) == 0)
            counter.fetch_or(kEverHeldBit, std::memory_order_relaxed);
    }
}

void HeldPages::GivePages(uintptr_t first, uintptr_t last)
{
    for (uintptr_t page = first; page <= last; ++page)
    {
        std::atomic<uint32_t>* leaf = s_Leaves[page >> kLeafBits].load(std::memory_order_acquire);
        if (leaf != nullptr)
            leaf[page & ((1u << kLeafBits) - 1)].fetch_sub(1, std::memory_order_relaxed);
    }
}

bool HeldPages::Take(const void* start, size_t size)
{
    uintptr_t first, last;
    if (!PageSpan(start, size, first, last))
        return true;
    if (!MapLeaves(first, last))
        return false;
    TakePages(first, last);
    return true;
}

void HeldPages::Give(const void* start, size_t size)
{
    uintptr_t first, last;
    if (PageSpan(start, size, first, last))
        GivePages(first, last);
}

bool HeldPages::Retake(const void* oldStart, size_t oldSize, const void* newStart, size_t newSize)
{
    uintptr_t oldFirst = 0, oldLast = 0, newFirst = 0, newLast = 0;
    const bool hasOld = PageSpan(oldStart, oldSize, oldFirst, oldLast);
    const bool hasNew = PageSpan(newStart, newSize, newFirst, newLast);
    if (!hasOld || !hasNew || newLast < oldFirst || oldLast < newFirst)
    {
        if (!Take(newStart, newSize))
            return false;
        Give(oldStart, oldSize);
        return true;
    }
    // The shared pages keep their count; new pages are counted before old ones are given, so no page
    // of the block ever reads as free.
    if (!MapLeaves(newFirst, newLast))
        return false;
    if (newFirst < oldFirst)
        TakePages(newFirst, oldFirst - 1);
    if (newLast > oldLast)
        TakePages(oldLast + 1, newLast);
    if (oldFirst < newFirst)
        GivePages(oldFirst, newFirst - 1);
    if (oldLast > newLast)
        GivePages(newLast + 1, oldLast);
    return true;
}

bool HeldPages::ReadSafely(const void* ptr, void* out, size_t size)
{
    // The kernel copies through a pipe and answers EFAULT for an unmapped page instead of faulting. Raw
    // system calls: the sanitizers' wrappers would check the (freed) bytes themselves.
    static pthread_mutex_t s_Mutex = PTHREAD_MUTEX_INITIALIZER;
    static int s_Pipe[2] = {-1, -1};
    if (size == 0 || size > 256)
        return false;
    bool read = false;
    pthread_mutex_lock(&s_Mutex);
    if (s_Pipe[0] >= 0 || syscall(SYS_pipe2, s_Pipe, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        const long written = syscall(SYS_write, s_Pipe[1], ptr, size);
        if (written > 0)
        {
            const long got = syscall(SYS_read, s_Pipe[0], out, static_cast<size_t>(written));
            read = written == static_cast<long>(size) && got == written;
        }
    }
    else
    {
        s_Pipe[0] = -1;
        s_Pipe[1] = -1;
    }
    pthread_mutex_unlock(&s_Mutex);
    return read;
}
