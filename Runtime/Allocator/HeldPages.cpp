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

bool HeldPages::Take(const void* start, size_t size)
{
    uintptr_t first, last;
    if (!PageSpan(start, size, first, last))
        return true;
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
    for (uintptr_t page = first; page <= last; ++page)
    {
        std::atomic<uint32_t>& counter =
            s_Leaves[page >> kLeafBits].load(std::memory_order_relaxed)[page & ((1u << kLeafBits) - 1)];
        const uint32_t before = counter.fetch_add(1, std::memory_order_relaxed);
        if ((before & kEverHeldBit) == 0)
            counter.fetch_or(kEverHeldBit, std::memory_order_relaxed);
    }
    return true;
}

void HeldPages::Give(const void* start, size_t size)
{
    uintptr_t first, last;
    if (!PageSpan(start, size, first, last))
        return;
    for (uintptr_t page = first; page <= last; ++page)
    {
        std::atomic<uint32_t>* leaf = s_Leaves[page >> kLeafBits].load(std::memory_order_acquire);
        if (leaf != nullptr)
            leaf[page & ((1u << kLeafBits) - 1)].fetch_sub(1, std::memory_order_relaxed);
    }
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
