/*
 * Decodes a container header from the start of a download, however little of it has arrived.
 * Nothing is kept between calls: ParseWebStreamHeader clears its result and starts again at the
 * first byte, so after an incomplete answer it can be called with a longer range. HeaderReader
 * walks the range with one cursor, and the order of the reads is the layout of the record. Sizes
 * taken from the data are checked against each other before the step list is allocated.
 */
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"

#include <cstring>

namespace
{
// Both signatures have eight letters, so sizeof gives 9 with the NUL for either one; the checks
// below use one length for both and rely on this.
const char kCompressedSignature[] = "HalvoWeb";
const char kRawSignature[] = "HalvoRaw";

class HeaderReader
{
public:
    HeaderReader(const uint8_t* begin, const uint8_t* end) : m_Begin(begin), m_At(begin), m_End(end) {}

    size_t Offset() const { return static_cast<size_t>(m_At - m_Begin); }
    size_t Left() const { return static_cast<size_t>(m_End - m_At); }

    // With fewer than four bytes left, neither the value nor the cursor changes.
    bool ReadU32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        // The first byte is the highest: 00 02 00 00 reads as 131072. The casts keep the shift by
        // 24 out of signed arithmetic.
        value = (uint32_t(m_At[0]) << 24) | (uint32_t(m_At[1]) << 16) | (uint32_t(m_At[2]) << 8) |
                uint32_t(m_At[3]);
        m_At += 4;
        return true;
    }

    // Answers a header result: complete when the NUL was found, invalid when the text cannot end
    // inside the header's largest size, else incomplete.
    int ReadText(std::string& text)
    {
        const void* nul = Left() == 0 ? nullptr : std::memchr(m_At, 0, Left());
        // Offset() + Left() is the number of bytes received, so a missing NUL is final once 131072
        // bytes are there.
        if (nul == nullptr)
            return Offset() + Left() >= kWebStreamMaxHeaderSize ? kWebStreamHeaderInvalid
                                                                : kWebStreamHeaderIncomplete;
        const uint8_t* stop = static_cast<const uint8_t*>(nul);
        text.assign(reinterpret_cast<const char*>(m_At), static_cast<size_t>(stop - m_At));
        m_At = stop + 1;
        return Offset() > kWebStreamMaxHeaderSize ? kWebStreamHeaderInvalid : kWebStreamHeaderComplete;
    }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_At;
    const uint8_t* m_End;
};

// A signature still arriving stays incomplete only while it can become one of the two.
int CheckSignaturePrefix(const uint8_t* begin, size_t available)
{
    const size_t length = sizeof(kCompressedSignature);
    // Nine bytes without a NUL cannot be a signature. With fewer, "Halvo" may still become either
    // one, while "HalvoX" is already invalid.
    if (available >= length)
        return kWebStreamHeaderInvalid;
    if (std::memcmp(begin, kCompressedSignature, available) == 0 ||
        std::memcmp(begin, kRawSignature, available) == 0)
        return kWebStreamHeaderIncomplete;
    return kWebStreamHeaderInvalid;
}
} // namespace

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    header = WebStreamHeader();
    if (begin == nullptr || end < begin)
        return kWebStreamHeaderIncomplete;
    HeaderReader reader(begin, end);

    std::string signature;
    const void* nul =
        std::memchr(begin, 0, reader.Left() < sizeof(kRawSignature) ? reader.Left() : sizeof(kRawSignature));
    if (nul == nullptr)
        return CheckSignaturePrefix(begin, reader.Left());
    // The NUL was found within the first nine bytes, so this read completes and its result needs
    // no check.
    reader.ReadText(signature);
    if (signature == kCompressedSignature)
        header.compressed = true;
    else if (signature != kRawSignature)
        return kWebStreamHeaderInvalid;

    int result;
    if (!reader.ReadU32(header.version))
        return kWebStreamHeaderIncomplete;
    if ((result = reader.ReadText(header.text1)) != kWebStreamHeaderComplete)
        return result;
    if ((result = reader.ReadText(header.text2)) != kWebStreamHeaderComplete)
        return result;
    uint32_t stepCount = 0;
    if (!reader.ReadU32(header.storedValue) || !reader.ReadU32(header.headerSize) ||
        !reader.ReadU32(header.requiredSteps) || !reader.ReadU32(stepCount))
        return kWebStreamHeaderIncomplete;

    if (header.requiredSteps > stepCount)
        return kWebStreamHeaderInvalid;
    // The steps and the version's fields must lie inside the claimed header, and the header inside the
    // first block: checked before anything is reserved for the steps.
    const uint64_t versionFields = header.version >= 3 ? 8 : header.version == 2 ? 4 : 0;
    // Version 3 with 2 steps needs 2 * 8 + 8 = 24 more bytes. The sum is 64-bit because 0x20000000
    // steps would wrap to 0 in 32 bits and pass the check.
    const uint64_t fieldsEnd = reader.Offset() + uint64_t(stepCount) * 8 + versionFields;
    if (header.headerSize > kWebStreamMaxHeaderSize || fieldsEnd > header.headerSize)
        return kWebStreamHeaderInvalid;
    // From here the remaining fields are known to be present, so the reads below ignore their
    // results.
    if (reader.Left() < fieldsEnd - reader.Offset())
        return kWebStreamHeaderIncomplete;

    header.steps.resize(stepCount);
    for (WebStreamStep& step : header.steps)
    {
        reader.ReadU32(step.storedValue);
        reader.ReadU32(step.readyAfterBytes);
    }
    if (header.version >= 2)
        reader.ReadU32(header.totalSize);
    if (header.version >= 3)
    {
        uint32_t ignored;
        reader.ReadU32(ignored);
    }
    if (header.totalSize != 0 && header.totalSize < header.headerSize)
        return kWebStreamHeaderInvalid;
    // The header may claim more bytes than its fields use; those must arrive too, since the data
    // part starts after them.
    if (static_cast<size_t>(end - begin) < header.headerSize)
        return kWebStreamHeaderIncomplete;
    header.complete = true;
    return kWebStreamHeaderComplete;
}

int64_t DeclaredDataPartSize(const WebStreamHeader& header)
{
    if (header.totalSize == 0 || header.totalSize <= header.headerSize)
        return 0;
    return int64_t(header.totalSize) - int64_t(header.headerSize);
}
