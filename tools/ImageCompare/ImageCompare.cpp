/*
 * Decodes both pictures with libpng's simplified API into 8-bit RGBA buffers, then walks the two
 * buffers together, four bytes to a pixel. The first failure, an unreadable file or a size
 * mismatch, ends the work with a message in *error and leaves *result untouched. A true return
 * means only that the comparison ran; the caller judges the match from the counts.
 */
#include "tools/ImageCompare/ImageCompare.h"

#include <cstdlib>
#include <png.h>
#include <vector>

namespace
{
bool ReadRgba(const std::string& path, png_uint_32* width, png_uint_32* height, std::vector<png_byte>* pixels,
              std::string* error)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        *error = path + ": " + image.message;
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it; a grey or palette
    // file is then also decoded to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    pixels->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr))
    {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}
} // namespace

bool CompareImageFiles(const std::string& actual, const std::string& expected, int tolerance, ImageDifference* result,
                       std::string* error)
{
    png_uint_32 aw = 0, ah = 0, ew = 0, eh = 0;
    std::vector<png_byte> a, e;
    if (!ReadRgba(actual, &aw, &ah, &a, error) || !ReadRgba(expected, &ew, &eh, &e, error))
        return false;
    if (aw != ew || ah != eh)
    {
        *error = actual + " is " + std::to_string(aw) + " x " + std::to_string(ah) + ", " + expected + " is " +
                 std::to_string(ew) + " x " + std::to_string(eh);
        return false;
    }
    *result = ImageDifference();
    result->width = static_cast<int>(aw);
    result->height = static_cast<int>(ah);
    for (size_t p = 0; p + 3 < a.size(); p += 4)
    {
        int gap = 0;
        for (size_t c = 0; c < 4; ++c)
        {
            const int d = std::abs(static_cast<int>(a[p + c]) - static_cast<int>(e[p + c]));
            gap = d > gap ? d : gap;
        }
        // The widest channel gap decides for the pixel: gaps of 3, 0, 7 and 0 give 7, which counts
        // at tolerance 6 but not at 7.
        if (gap > tolerance)
            ++result->differing;
        result->largestGap = gap > result->largestGap ? gap : result->largestGap;
    }
    return true;
}
