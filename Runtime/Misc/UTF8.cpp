/*
 * Converts UTF-8 to UTF-16 one sequence at a time: the lead byte gives the length, the bytes are
 * checked, and only then are they combined into a value and written as one unit or a surrogate
 * pair. DecodeUtf8ToUtf16 does this work and stops at the first sequence it cannot complete,
 * leaving both positions there. The buffer and string functions wrap it with a target of one unit
 * per input byte, and count input that ends inside a sequence as converted.
 */
#include "Runtime/Misc/UTF8.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint32_t kReplacementCharacter = 0xFFFD;
const uint32_t kMaxBmp = 0xFFFF;
const uint32_t kMaxLegalUtf32 = 0x10FFFF;
const uint32_t kSurrogateHighStart = 0xD800;
const uint32_t kSurrogateLowStart = 0xDC00;
const uint32_t kSurrogateLowEnd = 0xDFFF;

// What the six-bit shifts of a sequence of 1 to 4 bytes add on top of the value: the lead and trailing
// bytes' marker bits.
const uint32_t kOffsetsFromUtf8[4] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u};

// Sorts by the lead byte's range alone. A stray trailing byte such as 0x80 gets 0 and leads from
// 0xF8 get 4 or 5; the decoder refuses these with its later checks.
int TrailingByteCount(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// The well-formed byte sequences of the Unicode standard; length is 1 to 4.
bool IsLegalUtf8(const uint8_t* source, int length)
{
    const uint8_t lead = source[0];
    // Trailing bytes all lie in 0x80..0xBF; the second byte's range also depends on the lead.
    for (int i = length - 1; i >= 1; --i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length > 1)
    {
        const uint8_t second = source[1];
        // For these leads the general trailing range is too wide. E0 80 80, for example, would
        // decode to 0, which already has a one-byte form.
        switch (lead)
        {
        case 0xE0:
            if (second < 0xA0) // overlong three-byte form
                return false;
            break;
        case 0xED:
            if (second > 0x9F) // an encoded surrogate
                return false;
            break;
        case 0xF0:
            if (second < 0x90) // overlong four-byte form
                return false;
            break;
        case 0xF4:
            if (second > 0x8F) // past U+10FFFF
                return false;
            break;
        default:
            break;
        }
    }
    // Stray trailing bytes, overlong two-byte leads and leads past U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    if (lead > 0xF4)
        return false;
    return true;
}
} // namespace

Utf8ToUtf16Result DecodeUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    uint16_t** targetStart, uint16_t* targetEnd, bool lenient)
{
    Utf8ToUtf16Result result = kUtf8Ok;
    const uint8_t* source = *sourceStart;
    uint16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        const int trailing = TrailingByteCount(*source);
        // Tested before any trailing byte is read, so the reads below stay inside the input. With
        // E2 82 at the end, trailing is 2 and 2 bytes remain, so the sequence is incomplete.
        if (trailing >= sourceEnd - source)
        {
            result = kUtf8SourceEnd;
            break;
        }
        // The length test comes first: it keeps the call within the 4 bytes IsLegalUtf8 handles
        // and the index into kOffsetsFromUtf8 within its 4 entries.
        if (trailing > 3 || !IsLegalUtf8(source, trailing + 1))
        {
            result = kUtf8Illegal;
            break;
        }

        // Reading moves source past the sequence, so the exits below set it back here and the
        // caller can resume with the whole sequence.
        const uint8_t* sequenceStart = source;
        uint32_t value = 0;
        for (int i = 0; i < trailing; ++i)
        {
            value += *source++;
            value <<= 6;
        }
        value += *source++;
        // Removes the marker bits in one subtraction. For C2 A9 the loop gives 0xC2 << 6 = 0x3080,
        // adding 0xA9 makes 0x3129, and taking off 0x3080 leaves U+00A9.
        value -= kOffsetsFromUtf8[trailing];

        // Reached only with a sequence still to write, so input that exactly fills the target ends
        // with kUtf8Ok.
        if (target >= targetEnd)
        {
            source = sequenceStart;
            result = kUtf8TargetFull;
            break;
        }
        if (value <= kMaxBmp)
        {
            if (value >= kSurrogateHighStart && value <= kSurrogateLowEnd)
            {
                if (!lenient)
                {
                    source = sequenceStart;
                    result = kUtf8Illegal;
                    break;
                }
                *target++ = static_cast<uint16_t>(kReplacementCharacter);
            }
            else
            {
                *target++ = static_cast<uint16_t>(value);
            }
        }
        else if (value > kMaxLegalUtf32)
        {
            if (!lenient)
            {
                source = sequenceStart;
                result = kUtf8Illegal;
                break;
            }
            *target++ = static_cast<uint16_t>(kReplacementCharacter);
        }
        else
        {
            // A pair is written whole or not at all; with a single unit left, target + 1 equals
            // targetEnd and the sequence waits.
            if (target + 1 >= targetEnd)
            {
                source = sequenceStart;
                result = kUtf8TargetFull;
                break;
            }
            // U+1F600 becomes 0xF600 here: its upper bits 0x3D give 0xD83D and its lower ten bits
            // 0x200 give 0xDE00.
            value -= 0x10000u;
            *target++ = static_cast<uint16_t>((value >> 10) + kSurrogateHighStart);
            *target++ = static_cast<uint16_t>((value & 0x3FFu) + kSurrogateLowStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool Utf8BufferToUtf16(const char* bytes, size_t byteCount, uint16_t* target, size_t& outUnitCount)
{
    outUnitCount = 0;
    // Empty input succeeds before the pointers are tested, so either may be null then.
    if (byteCount == 0)
        return true;
    if (bytes == nullptr || target == nullptr)
    {
        ErrorString("Utf8BufferToUtf16: no source or target buffer");
        return false;
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    uint16_t* out = target;
    // This target cannot run full: sequences of 1 to 3 bytes give one unit and those of 4 bytes
    // give two.
    const Utf8ToUtf16Result result =
        DecodeUtf8ToUtf16(&source, source + byteCount, &out, target + byteCount, true);
    // The count stays 0 here, although units before the bad sequence may already be in target.
    if (result == kUtf8Illegal)
        return false;
    outUnitCount = static_cast<size_t>(out - target);
    return true;
}

bool Utf8StringToUtf16(const std::string& text, dynamic_array<uint16_t>& output)
{
    if (text.size() > dynamic_array<uint16_t>::kCapacityMask)
    {
        ErrorString("Utf8StringToUtf16: the text is too long to convert");
        output.resize_uninitialized(0);
        return false;
    }
    // Sized for the worst case, then cut to the units written. A two-byte character shrinks the
    // array from 2 to 1; a failed conversion leaves units at 0 and so empties it.
    output.resize_uninitialized(text.size());
    size_t units = 0;
    const bool converted = Utf8BufferToUtf16(text.data(), text.size(), output.data(), units);
    output.resize_uninitialized(units);
    return converted;
}
