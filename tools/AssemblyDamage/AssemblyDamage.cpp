/*
 * Corrupts one method body inside an assembly image held in memory, overwriting bytes in place so
 * the image keeps its size and every offset stays valid. DamageAssembly has ListAssemblyMethodCode
 * validate the image and locate the bodies, then patches the first body that fits the requested
 * kind. The seed writer runs it on a fresh copy for each kind, and the kind's name becomes the
 * file suffix.
 */
#include "tools/AssemblyDamage/AssemblyDamage.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "Runtime/Mono/AssemblyImageCheck.h"

namespace
{
// No instruction has this one-byte opcode.
const uint8_t kUnusedOpcode = 0xA6;
// Each of these is followed by a four-byte token, so a match needs five bytes of code.
const uint8_t kCallOpcodes[] = {0x28, 0x6F, 0x73};
const uint8_t kBranchOpcode = 0x38;
const uint8_t kSwitchOpcode = 0x45;

// Returns false so that a caller can report and fail in one statement; a null error drops the
// text.
bool Refuse(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

bool IsCall(uint8_t opcode)
{
    for (uint8_t call : kCallOpcodes)
        if (opcode == call)
            return true;
    return false;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

const char* GetAssemblyDamageName(AssemblyDamageKind kind)
{
    switch (kind)
    {
    case kDamageUnknownOpcode:
        return "unknown-opcode";
    case kDamageCallToken:
        return "call-token";
    case kDamageBranchPastEnd:
        return "branch-past-end";
    case kDamageSwitchTable:
        return "switch-table";
    default:
        return "none";
    }
}

bool DamageAssembly(std::string& bytes, AssemblyDamageKind kind, std::string* error)
{
    std::vector<AssemblyMethodCode> methods;
    std::string reason;
    // A refused image is returned to the caller unchanged, since no byte has been written yet.
    if (!ListAssemblyMethodCode(bytes.data(), bytes.size(), methods, &reason))
        return Refuse(error, "not a well-formed assembly (" + reason + ")");
    for (const AssemblyMethodCode& method : methods)
    {
        uint8_t* code = reinterpret_cast<uint8_t*>(&bytes[method.offset]);
        switch (kind)
        {
        case kDamageUnknownOpcode:
            code[0] = kUnusedOpcode;
            return true;
        case kDamageCallToken:
            // A constructor's "ldarg.0; call base ctor" or a body that starts with a call.
            for (size_t at = 0; at < 2 && at + 5 <= method.size; ++at)
            {
                if (!IsCall(code[at]))
                    continue;
                // Tokens are little-endian with the table number in the top byte. Leaving at + 4
                // alone keeps the table, so 0x0A000012 becomes 0x0AFFFFFF.
                code[at + 1] = 0xFF;
                code[at + 2] = 0xFF;
                code[at + 3] = 0xFF;
                return true;
            }
            // Leaves only the switch; the loop goes on to the next method.
            break;
        case kDamageBranchPastEnd:
            if (method.size >= 5)
            {
                code[0] = kBranchOpcode;
                // Little-endian 0x7FFFFFF0, a forward offset just below the signed 32-bit limit.
                code[1] = 0xF0;
                code[2] = 0xFF;
                code[3] = 0xFF;
                code[4] = 0x7F;
                return true;
            }
            break;
        case kDamageSwitchTable:
            if (method.size >= 6)
            {
                code[0] = kSwitchOpcode;
                // The count becomes 0x0000FFFF, so 65535 four-byte targets claim 262140 bytes
                // after the first five.
                code[1] = 0xFF;
                code[2] = 0xFF;
                code[3] = 0x00;
                code[4] = 0x00;
                return true;
            }
            break;
        default:
            return Refuse(error, "no such damage");
        }
    }
    return Refuse(error, std::string("no method fits the damage ") + GetAssemblyDamageName(kind));
}

bool WriteAssemblyDamageSeeds(const std::vector<std::string>& inputs, const std::string& directory,
                              std::string* error)
{
    for (const std::string& input : inputs)
    {
        std::ifstream in(input, std::ios::binary);
        if (!in)
            return Refuse(error, "cannot read " + input);
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = directory + "/" + BaseName(input);
        std::ofstream(name, std::ios::binary) << original;
        for (int kind = 0; kind < kDamageKindCount; ++kind)
        {
            // Starting from the original each time keeps the damages from adding up in one file.
            std::string damaged = original;
            // An input without a fitting method simply has no seed of that kind.
            if (!DamageAssembly(damaged, static_cast<AssemblyDamageKind>(kind), nullptr))
                continue;
            std::ofstream out(name + "." + GetAssemblyDamageName(static_cast<AssemblyDamageKind>(kind)),
                              std::ios::binary);
            out << damaged;
            if (!out)
                return Refuse(error, "cannot write into " + directory);
        }
    }
    return true;
}
