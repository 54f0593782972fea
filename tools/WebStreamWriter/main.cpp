// halvo-webstream: writes a web-stream container of generated entries, or the fuzz seed corpus.
//   halvo-webstream OUT [--raw] [--entries N] [--entry-size BYTES] [--version V] [--seed S]
//                       [--signature TEXT] [--truncate BYTES] [--header-size N] [--total-size N]
//                       [--entry-outside] [--bad-props] [--corrupt-data] [--no-end-marker]
//   halvo-webstream --seeds DIR
// Prints the header size, total size, decoded size and the entries' CRC-32 (the expected value to check).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/WebStreamWriter/WebStreamWriter.h"

namespace
{
// Returns 2 so that main can pass it on as the exit code for bad arguments; failures while
// generating or writing give 1.
int Usage()
{
    fprintf(stderr, "usage: halvo-webstream OUT [--raw] [--entries N] [--entry-size BYTES] [--version V] "
                    "[--seed S] [--signature TEXT] [--truncate BYTES] [--header-size N] [--total-size N] "
                    "[--entry-outside] [--bad-props] [--corrupt-data] [--no-end-marker]\n"
                    "       halvo-webstream --seeds DIR\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // Has to come before the check for a leading dash, which would otherwise reject --seeds as an
    // output name.
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0)
    {
        std::string error;
        if (!WriteWebStreamSeeds(argv[2], &error))
        {
            fprintf(stderr, "halvo-webstream: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // The output path comes first and cannot start with a dash, so a forgotten path is not
    // mistaken for an option.
    if (argc < 2 || argv[1][0] == '-')
        return Usage();
    const std::string outPath = argv[1];
    WebStreamWriterOptions options;
    size_t count = 3, size = 1000;
    uint32_t seed = 1;
    // Options may come in any order, and a repeated one that takes a value replaces the earlier
    // value. A negative number for --truncate, --header-size or --total-size leaves that option
    // off, because WriteWebStream acts only on values from 0 up.
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Options without a value are matched first. After them, a last argument with nothing
        // behind it ends in Usage, so each ++i below stays within argv.
        const bool hasValue = i + 1 < argc;
        if (arg == "--raw")
            options.compressed = false;
        else if (arg == "--entry-outside")
        {
            // Targets the first entry, so it has no effect with --entries 0. The sum of start and
            // size wraps in 32 bits to 0xF00.
            options.overrideEntry = 0;
            options.overrideStart = 0xFFFFFF00u;
            options.overrideSize = 0x1000;
        }
        else if (arg == "--bad-props")
            options.corruptLzmaProperties = true;
        else if (arg == "--corrupt-data")
            options.corruptCompressedData = true;
        else if (arg == "--no-end-marker")
            options.writeEndMarker = false;
        else if (!hasValue)
            return Usage();
        else if (arg == "--entries")
            count = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--entry-size")
            size = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--version")
            options.version = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--seed")
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--signature")
            options.signature = argv[++i];
        else if (arg == "--truncate")
            options.truncateTo = std::strtoll(argv[++i], nullptr, 10);
        else if (arg == "--header-size")
            options.headerSizeOverride = std::strtoll(argv[++i], nullptr, 10);
        else if (arg == "--total-size")
            options.totalSizeOverride = std::strtoll(argv[++i], nullptr, 10);
        else
            return Usage();
    }
    std::vector<uint8_t> container;
    WebStreamLayout layout;
    std::string error;
    // Passes a layout as well, because the summary printed at the end needs the sizes and the CRC
    // gathered while writing.
    if (!WriteWebStream(MakeWebStreamTestEntries(count, size, seed), options, container, &layout, &error))
    {
        fprintf(stderr, "halvo-webstream: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(outPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    if (!file)
    {
        fprintf(stderr, "halvo-webstream: could not write %s\n", outPath.c_str());
        return 1;
    }
    // Header and total size are the overridden values if overrides were given, and neither
    // reflects --truncate. The decoded size is always the real one, measured before compression.
    printf("header size %u, total size %u, decoded size %zu, entries CRC %x\n", layout.headerSize,
           layout.totalSize, layout.decoded.size(), layout.entriesCRC);
    return 0;
}
