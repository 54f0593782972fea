#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "tools/AssemblyDamage/AssemblyDamage.h"

namespace
{
std::string ReadManaged(const std::string& name)
{
    std::ifstream in(std::string(HALVO_TEST_MANAGED_FOLDER) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Refusal(const std::string& bytes)
{
    std::string reason;
    if (IsWellFormedAssemblyImage(bytes.data(), bytes.size(), &reason))
        return "accepted";
    return reason;
}

uint8_t& At(std::string& bytes, size_t offset)
{
    return reinterpret_cast<uint8_t&>(bytes[offset]);
}

const char* const kAssemblies[] = {"HalvoEngine.dll", "Assembly-CSharp.dll", "mscorlib.dll", "System.dll"};
} // namespace

// Every method body of the shipped assemblies decodes: the check refuses nothing the compiler writes.
TEST(AssemblyDamage, ShippedMethodBodiesPassAndLieInsideTheirFiles)
{
    for (const char* name : kAssemblies)
    {
        const std::string bytes = ReadManaged(name);
        std::vector<AssemblyMethodCode> methods;
        std::string reason;
        ASSERT_TRUE(ListAssemblyMethodCode(bytes.data(), bytes.size(), methods, &reason)) << name << ": " << reason;
        EXPECT_LT(10u, methods.size()) << name;
        for (const AssemblyMethodCode& method : methods)
        {
            EXPECT_LT(0u, method.size);
            EXPECT_LE(method.offset + method.size, bytes.size()) << name;
        }
    }
}

// One damage of each kind in each assembly never reaches the runtime, with the reason it was refused.
TEST(AssemblyDamage, EachDamageIsRefusedWithItsReason)
{
    const char* const reasons[kDamageKindCount] = {
        "unknown instruction in a method",
        "bad token in a method",
        "branch outside its method's instructions",
        "switch table past the end of its method",
    };
    for (const char* name : kAssemblies)
    {
        const std::string original = ReadManaged(name);
        for (int kind = 0; kind < kDamageKindCount; ++kind)
        {
            std::string damaged = original;
            std::string error;
            ASSERT_TRUE(DamageAssembly(damaged, static_cast<AssemblyDamageKind>(kind), &error)) << name << error;
            EXPECT_NE(original, damaged);
            EXPECT_EQ(reasons[kind], Refusal(damaged))
                << name << " " << GetAssemblyDamageName(static_cast<AssemblyDamageKind>(kind));
        }
    }
}

// Damage inside one body that the damage tool does not make: a branch into the middle of an instruction,
// a token of a table the instruction may not name, a string token past the heap, a fat header's bad
// locals token and an exception clause past its body.
TEST(AssemblyDamage, BodyDetailsAreChecked)
{
    const std::string engine = ReadManaged("HalvoEngine.dll");
    std::vector<AssemblyMethodCode> methods;
    ASSERT_TRUE(ListAssemblyMethodCode(engine.data(), engine.size(), methods));
    const AssemblyMethodCode* fat = nullptr;
    const AssemblyMethodCode* withClauses = nullptr;
    const AssemblyMethodCode* longEnough = nullptr;
    for (const AssemblyMethodCode& method : methods)
    {
        const bool isFat = method.headerSize == 12;
        if (isFat && fat == nullptr)
            fat = &method;
        if (method.hasClauses && withClauses == nullptr)
            withClauses = &method;
        if (method.size >= 6 && longEnough == nullptr)
            longEnough = &method;
    }
    ASSERT_NE(nullptr, fat);
    ASSERT_NE(nullptr, withClauses);
    ASSERT_NE(nullptr, longEnough);

    struct Case
    {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    {
        // br.s -1: back into its own operand byte.
        std::string bytes = engine;
        At(bytes, longEnough->offset) = 0x2B;
        At(bytes, longEnough->offset + 1) = 0xFF;
        cases.push_back({"branch into an instruction", bytes, "branch outside its method's instructions"});
    }
    {
        // call with a field-table token.
        std::string bytes = engine;
        const uint8_t call[] = {0x28, 0x01, 0x00, 0x00, 0x04, 0x2A};
        for (size_t i = 0; i < sizeof(call); ++i)
            At(bytes, longEnough->offset + i) = call[i];
        cases.push_back({"call of a field", bytes, "bad token in a method"});
    }
    {
        // ldstr of an offset past the user-string heap.
        std::string bytes = engine;
        const uint8_t ldstr[] = {0x72, 0xFF, 0xFF, 0xFF, 0x70, 0x2A};
        for (size_t i = 0; i < sizeof(ldstr); ++i)
            At(bytes, longEnough->offset + i) = ldstr[i];
        cases.push_back({"string past the heap", bytes, "bad token in a method"});
    }
    {
        // The runtime's own internal prefix is no instruction of a file.
        std::string bytes = engine;
        At(bytes, longEnough->offset) = 0xF0;
        cases.push_back({"internal opcode", bytes, "unknown instruction in a method"});
    }
    {
        std::string bytes = engine;
        At(bytes, fat->offset - 1) = 0x11;
        At(bytes, fat->offset - 2) = 0xFF;
        At(bytes, fat->offset - 3) = 0xFF;
        At(bytes, fat->offset - 4) = 0xFF;
        cases.push_back({"locals token", bytes, "bad token in a method header"});
    }
    {
        // The first clause's try length (small or fat form) reaches past the body.
        std::string bytes = engine;
        const size_t section = (withClauses->offset + withClauses->size + 3) & ~size_t(3);
        const bool fatSection = (At(bytes, section) & 0x40) != 0;
        if (fatSection)
        {
            At(bytes, section + 4 + 8) = 0xFF;
            At(bytes, section + 4 + 9) = 0xFF;
        }
        else
            At(bytes, section + 4 + 4) = 0xFF;
        cases.push_back({"exception clause", bytes, "exception clause outside its method's instructions"});
    }
    {
        std::string bytes = engine;
        const size_t section = (withClauses->offset + withClauses->size + 3) & ~size_t(3);
        At(bytes, section) = 0x02;
        cases.push_back({"section kind", bytes, "unknown method data section"});
    }
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, Refusal(c.bytes)) << c.label;
}
