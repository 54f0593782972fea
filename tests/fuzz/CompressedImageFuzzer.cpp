// libFuzzer target for the software decoders of compressed images: the first bytes choose the format and
// the sides (any sides, powers of two or not), the rest is the image data of whatever length. A decoder
// reads nothing past the data it is given, writes nothing past the picture, and refuses what it cannot
// decode without touching the output.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecompression.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
const int kFormats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4,
                        kTexFormatDXT1,       kTexFormatDXT3,        kTexFormatDXT5,       kTexFormatETC_RGB4};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    if (size < 5)
        return 0;
    const int format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    // Sides up to 512, so every input decodes quickly.
    const int width = (data[1] | data[2] << 8) % 513;
    const int height = (data[3] | data[4] << 8) % 513;
    const uint8_t* source = data + 5;
    const size_t sourceSize = size - 5;
    // The data is copied into a buffer of exactly its length, so a read past it is seen.
    std::vector<uint8_t> exact(source, source + sourceSize);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> out(pixels * 4 + 1, 0xA5);
    const bool decoded = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5
                             ? DecompressDXT(format, width, height, exact.data(), exact.size(), out.data())
                             : DecompressPVRTC(format, width, height, exact.data(), exact.size(), out.data());
    if (out[pixels * 4] != 0xA5)
        std::abort();
    if (!decoded)
    {
        for (size_t i = 0; i < pixels * 4; ++i)
            if (out[i] != 0xA5)
                std::abort();
        return 0;
    }
    // Data long enough for the image: single and block reads of it stay inside it too.
    if (width > 0 && height > 0 && static_cast<uint64_t>(CalculateImageSize(width, height, format)) <= exact.size())
    {
        GetImagePixel(exact.data(), width, height, format, data[0] & 1, width + data[1], -data[2]);
        std::vector<ColorRGBAf> block(16);
        GetImagePixelBlock(exact.data(), width, height, format, data[1] % width, data[3] % height,
                           width - data[1] % width < 4 ? width - data[1] % width : 4,
                           height - data[3] % height < 4 ? height - data[3] % height : 4, block.data());
    }
    return 0;
}
