#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
std::string ReadManaged(const std::string& name)
{
    std::string bytes;
    EXPECT_TRUE(ReadStringFromFile(&bytes, AppendPathName(ScriptingTestRuntime::ManagedFolder(), name)))
        << name;
    return bytes;
}

void PutU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The class libraries and the engine assembly pass, among them images whose heaps and tables need wide
// indexes.
TEST(AssemblyImageCheck, AcceptsTheShippedAssemblies)
{
    const char* const names[] = {"mscorlib.dll",    "System.dll",        "System.Xml.dll",
                                 "System.Core.dll", "Mono.Security.dll", "HalvoEngine.dll"};
    for (const char* name : names)
    {
        const std::string bytes = ReadManaged(name);
        std::string reason;
        EXPECT_TRUE(IsWellFormedAssemblyImage(bytes.data(), bytes.size(), &reason)) << name << ": " << reason;
    }
}

TEST(AssemblyImageCheck, RefusesDamageWithItsReason)
{
    const std::string engine = ReadManaged("HalvoEngine.dll");
    const size_t pe = GetU32(engine, 0x3C);
    const size_t root = engine.find("BSJB");
    ASSERT_NE(root, std::string::npos);
    // The tables stream follows the root's version string and its stream headers; the first header is #~.
    const size_t streams = root + 16 + GetU32(engine, root + 12) + 4;
    const size_t tables = root + GetU32(engine, streams);

    struct Case
    {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    std::string noPE = engine;
    noPE[pe] = 'X';
    std::string farPE = engine;
    PutU32(farPE, 0x3C, 0x7FFFFFF0);
    std::string noRoot = engine;
    noRoot[root] = 'X';
    std::string bigStream = engine;
    PutU32(bigStream, streams + 4, 0x7FFFFFFF);
    std::string manyRows = engine;
    // The first row count after the 24-byte table header: the Module table's.
    PutU32(manyRows, tables + 24, 0x00FFFFFF);
    std::string unknownTable = engine;
    unknownTable[tables + 8 + 7] = static_cast<char>(unknownTable[tables + 8 + 7] | 0x80);
    const Case cases[] = {
        {"empty", "", "no bytes"},
        {"text", "namespace HalvoEngine {}", "no DOS header"},
        {"no PE signature", noPE, "no PE signature"},
        {"PE header beyond the file", farPE, "no PE signature"},
        {"truncated", engine.substr(0, engine.size() / 2), nullptr},
        {"no metadata signature", noRoot, "no metadata signature"},
        {"stream beyond the metadata", bigStream, "stream outside the metadata"},
        {"row counts beyond the stream", manyRows, "table rows outside the stream"},
        {"unknown table", unknownTable, "unknown metadata table"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string reason;
        EXPECT_FALSE(IsWellFormedAssemblyImage(c.bytes.data(), c.bytes.size(), &reason));
        if (c.reason != nullptr)
        {
            EXPECT_EQ(reason, c.reason);
        }
        else
        {
            EXPECT_FALSE(reason.empty());
        }
    }
    EXPECT_FALSE(IsWellFormedAssemblyImage(nullptr, 10));
}
} // namespace
