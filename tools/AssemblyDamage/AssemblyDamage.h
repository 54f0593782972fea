#pragma once
// Makes damaged copies of a compiled assembly for the tests and the fuzz seeds: each kind changes one
// method body the way a flipped or replaced byte would, in a place where the runtime's compiler would
// read it. The image must be well-formed before the damage.

#include <string>
#include <vector>

enum AssemblyDamageKind
{
    // The first instruction of the first method becomes an opcode no instruction has.
    kDamageUnknownOpcode,
    // The first call's token names a row far past its table's end.
    kDamageCallToken,
    // The first method of five bytes or more starts with a branch far past its end.
    kDamageBranchPastEnd,
    // The first method of six bytes or more starts with a switch whose table runs past its end.
    kDamageSwitchTable,
    kDamageKindCount,
};

// "unknown-opcode", "call-token", "branch-past-end", "switch-table".
const char* GetAssemblyDamageName(AssemblyDamageKind kind);

// Applies the damage to bytes; false (with *error) when the image is not well-formed or has no method the
// damage fits.
bool DamageAssembly(std::string& bytes, AssemblyDamageKind kind, std::string* error = nullptr);

// Writes each input's copy and one damaged copy per kind into directory ("<name>", "<name>.<kind>").
bool WriteAssemblyDamageSeeds(const std::vector<std::string>& inputs, const std::string& directory,
                              std::string* error = nullptr);
