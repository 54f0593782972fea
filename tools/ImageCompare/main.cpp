// halvo-image-compare ACTUAL EXPECTED TOLERANCE MAX_SHARE: exits 0 when the two PNGs have one size and at most
// MAX_SHARE of the pixels (0.005 = half a percent) differ by more than TOLERANCE in a channel; 1 when they
// differ more, 2 when a file cannot be read or the arguments are wrong.
#include <cstdio>
#include <cstdlib>

#include "tools/ImageCompare/ImageCompare.h"

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: halvo-image-compare ACTUAL EXPECTED TOLERANCE MAX_SHARE\n");
        return 2;
    }
    char* end = nullptr;
    const long tolerance = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || tolerance < 0 || tolerance > 255)
    {
        std::fprintf(stderr, "halvo-image-compare: the tolerance '%s' is not 0 to 255\n", argv[3]);
        return 2;
    }
    const double share = std::strtod(argv[4], &end);
    if (*end != '\0' || !(share >= 0.0 && share <= 1.0))
    {
        std::fprintf(stderr, "halvo-image-compare: the share '%s' is not 0 to 1\n", argv[4]);
        return 2;
    }
    ImageDifference difference;
    std::string error;
    if (!CompareImageFiles(argv[1], argv[2], static_cast<int>(tolerance), &difference, &error))
    {
        std::fprintf(stderr, "halvo-image-compare: %s\n", error.c_str());
        return 2;
    }
    const long pixels = static_cast<long>(difference.width) * difference.height;
    const long allowed = static_cast<long>(share * static_cast<double>(pixels));
    std::printf("%s: %ld of %ld pixels differ by more than %ld (at most %ld allowed), the largest gap %d\n", argv[1],
                difference.differing, pixels, tolerance, allowed, difference.largestGap);
    return difference.differing <= allowed ? 0 : 1;
}
