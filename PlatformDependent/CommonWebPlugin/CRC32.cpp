#include "PlatformDependent/CommonWebPlugin/CRC32.h"

#include <climits>
#include <zlib.h>

// zlib computes the same CRC; its function takes and answers the complemented value, and its tables are
// built at compile time, so concurrent first use is safe.
uint32_t CRC32Update(uint32_t crc, const uint8_t* bytes, size_t count)
{
    uLong value = ~crc & 0xFFFFFFFFu;
    while (count > 0)
    {
        const uInt piece = count > UINT_MAX ? UINT_MAX : static_cast<uInt>(count);
        value = crc32(value, bytes, piece);
        bytes += piece;
        count -= piece;
    }
    return ~static_cast<uint32_t>(value);
}
