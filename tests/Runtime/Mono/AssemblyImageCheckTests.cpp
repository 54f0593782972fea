#include <cstring>
#include <string>
#include <vector>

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

// The class loader decodes signatures trusting every byte (a field signature not starting with its marker
// stops the runtime with an assertion): each damage below is refused before it loads.
TEST(AssemblyImageCheck, RefusesDamagedSignatures)
{
    const std::string engine = ReadManaged("HalvoEngine.dll");
    std::vector<size_t> fields;
    std::string reason;
    ASSERT_TRUE(ListAssemblyFieldSignatures(engine.data(), engine.size(), fields, &reason)) << reason;
    ASSERT_FALSE(fields.empty());
    // A field of a class type: the marker, the class element, then its coded type index.
    size_t classField = 0;
    for (size_t at : fields)
        if (static_cast<uint8_t>(engine[at]) == 0x06 && static_cast<uint8_t>(engine[at + 1]) == 0x12)
        {
            classField = at;
            break;
        }
    ASSERT_NE(classField, 0u);

    struct Case
    {
        const char* label;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"no field marker", fields.front(), 0x07},
        {"unknown element type", classField + 1, 0x50},
        {"type index of no table", classField + 2, 0x03},
        {"type index naming row 0", classField + 2, 0x00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string damaged = engine;
        damaged[c.at] = static_cast<char>(c.value);
        std::string why;
        EXPECT_FALSE(IsWellFormedAssemblyImage(damaged.data(), damaged.size(), &why));
        EXPECT_EQ(why, "bad field signature");
    }
}
} // namespace
