#pragma once
// The body of one download: one reserved range of address space that never moves. The transfer thread
// writes each chunk once, past the bytes already handed over, and the main thread reads only those, so a
// delivery copies nothing. The range is reserved when the first bytes come (a download waiting for its
// turn holds none) and its unused tail is given back when the transfer ends; memory is committed as bytes
// arrive, in steps that at least double. The address space alone costs none.

#include <cstddef>
#include <cstdint>

enum WWWBodyOverflow
{
    kBodyFits = 0,
    // Past the download's largest body.
    kBodyTooLarge,
    // No address space or memory for it.
    kBodyOutOfMemory,
};

class WWWBodyBuffer
{
public:
    // The largest body in bytes; nothing is reserved yet.
    explicit WWWBodyBuffer(uint64_t limit) : m_Limit(limit) {}
    ~WWWBodyBuffer();
    WWWBodyBuffer(const WWWBodyBuffer&) = delete;
    WWWBodyBuffer& operator=(const WWWBodyBuffer&) = delete;

    uint64_t GetLimit() const { return m_Limit; }

    // The first `size` bytes, once the transfer thread handed them over (under a lock both take); an empty
    // body is readable too. Valid while the buffer lives.
    const uint8_t* Data(uint64_t size) const { return size > 0 && m_Base != nullptr ? m_Base : kEmpty; }

    // Transfer thread: makes room for the first `needed` bytes. Toward a known length (`estimated`, 0 when
    // unknown) it doubles, never straight to it: the peer's figure sizes nothing alone.
    WWWBodyOverflow Commit(uint64_t needed, uint64_t estimated);
    // Transfer thread: only bytes past those handed to the main thread, below the committed size.
    uint8_t* WritableAt(uint64_t offset) { return m_Base + offset; }
    // How often memory was committed (stays logarithmic in the body size).
    size_t GetCommitCount() const { return m_Commits; }

    // Transfer thread, once no byte comes any more: gives back the address space past the committed bytes.
    void Trim();

private:
    bool Reserve();

    static const uint8_t kEmpty[2];
    const uint64_t m_Limit;
    // Written by the transfer thread before the first bytes are handed over.
    uint8_t* m_Base = nullptr;
    // Transfer thread only (and the destructor).
    uint64_t m_Reserved = 0;
    uint64_t m_Committed = 0;
    size_t m_Commits = 0;
};
