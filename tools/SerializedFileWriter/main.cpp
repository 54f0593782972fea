// halvo-serialize: writes a serialized file from a JSON description (schema in README.md).

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/SerializedFileWriter/JsonDescription.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Returns the process exit code: 2 for wrong usage, 1 for a failed read, parse or write, 0 on
// success.
int Run(int argc, char** argv)
{
    if (argc != 3)
    {
        ConsolePrintf("usage: halvo-serialize DESCRIPTION.json OUTPUT\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        ErrorString(std::string("Cannot open description '") + argv[1] + "'.");
        return 1;
    }
    std::ostringstream text;
    text << input.rdbuf();

    SerializedFileDescription description;
    std::vector<uint8_t> bytes;
    if (!ParseSerializedFileDescription(text.str(), description) || !WriteSerializedFile(description, bytes))
        return 1;

    // Opened only after the bytes are complete, because trunc empties an existing file; a refused
    // description leaves the old output alone.
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so the test below also catches an error that shows up only
    // at that point.
    output.close();
    if (!output)
    {
        ErrorString(std::string("Cannot write '") + argv[2] + "'.");
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The memory manager is set up before Run and cleaned up after it returns, when Run's strings,
    // vectors and streams are already destroyed.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    const int result = Run(argc, argv);
    GetMemoryManager().ThreadCleanup();
    return result;
}
