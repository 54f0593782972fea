#include "PlatformDependent/Linux/iPhonePlayer/WWWBodyBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>

namespace
{
const uint64_t kPageSize = 4096;
const uint64_t kHugePageSize = 2u << 20;
const uint64_t kSmallestCommit = 64u << 10;

uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}
} // namespace

const uint8_t WWWBodyBuffer::kEmpty[2] = {};

WWWBodyBuffer::~WWWBodyBuffer()
{
    if (m_Base != nullptr && m_Reserved > 0)
        munmap(m_Base, static_cast<size_t>(m_Reserved));
}

WWWBodyOverflow WWWBodyBuffer::Commit(uint64_t needed, uint64_t estimated)
{
    if (needed <= m_Committed)
        return kBodyFits;
    if (needed > m_Limit)
        return kBodyTooLarge;
    if (m_Base == nullptr && !Reserve())
        return kBodyOutOfMemory;
    if (needed > m_Reserved)
        return kBodyOutOfMemory;
    uint64_t capacity = std::max(needed, std::max(m_Committed * 2, kSmallestCommit));
    if (needed <= estimated)
        capacity = std::min(capacity, std::max(needed, estimated));
    // Whole huge pages from the first one on, so each can be one.
    capacity = RoundUp(capacity, capacity > kHugePageSize ? kHugePageSize : kPageSize);
    capacity = std::min(capacity, std::max(needed, std::min(m_Limit, m_Reserved)));
    capacity = std::min(RoundUp(capacity, kPageSize), m_Reserved);
    if (mprotect(m_Base + m_Committed, static_cast<size_t>(capacity - m_Committed), PROT_READ | PROT_WRITE) != 0)
        return kBodyOutOfMemory;
    m_Committed = capacity;
    ++m_Commits;
    return kBodyFits;
}

void WWWBodyBuffer::Trim()
{
    if (m_Base == nullptr || m_Reserved <= m_Committed)
        return;
    munmap(m_Base + m_Committed, static_cast<size_t>(m_Reserved - m_Committed));
    m_Reserved = m_Committed;
}

bool WWWBodyBuffer::Reserve()
{
    uint64_t wanted = RoundUp(std::max<uint64_t>(m_Limit, 1), kHugePageSize);
    wanted = std::min<uint64_t>(wanted, std::numeric_limits<size_t>::max() / 4 / kHugePageSize * kHugePageSize);
    // Reserved one huge page larger, so the body can start on a huge-page boundary. Where address space is
    // limited, a smaller range holds a smaller body.
    void* range = MAP_FAILED;
    size_t span = 0;
    for (; wanted >= kHugePageSize && range == MAP_FAILED; wanted = wanted / 2 / kHugePageSize * kHugePageSize)
    {
        span = static_cast<size_t>(wanted + kHugePageSize);
        range = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED)
            break;
    }
    if (range == MAP_FAILED)
        return false;
    uint8_t* raw = static_cast<uint8_t*>(range);
    uint8_t* base = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(raw), kHugePageSize));
    if (base > raw)
        munmap(raw, static_cast<size_t>(base - raw));
    const size_t tail = static_cast<size_t>((raw + span) - (base + wanted));
    if (tail > 0)
        munmap(base + wanted, tail);
    m_Base = base;
    m_Reserved = wanted;
    // Past the first huge page a body is large: huge pages make it cost few faults. A small body stays on
    // small pages.
    if (m_Reserved > kHugePageSize)
        madvise(m_Base + kHugePageSize, static_cast<size_t>(m_Reserved - kHugePageSize), MADV_HUGEPAGE);
    return true;
}
