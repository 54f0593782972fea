// halvo-damage-assembly IN OUT KIND: writes IN with one damage of KIND (unknown-opcode, call-token,
// branch-past-end, switch-table) to OUT.
// halvo-damage-assembly --seeds IN... DIR: writes each input and its damaged copies into DIR.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/AssemblyDamage/AssemblyDamage.h"

// Exit code 2 means wrong arguments or an unknown kind, 1 a failed read, damage or write, and 0
// success.
int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--seeds") == 0)
    {
        // Everything between the flag and the last argument is an input; the last one is the
        // directory.
        const std::vector<std::string> inputs(argv + 2, argv + argc - 1);
        std::string error;
        if (!WriteAssemblyDamageSeeds(inputs, argv[argc - 1], &error))
        {
            std::fprintf(stderr, "halvo-damage-assembly: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: halvo-damage-assembly IN OUT KIND | --seeds IN... DIR\n");
        return 2;
    }
    int kind = 0;
    // Finds the kind by comparing names; stopping at kDamageKindCount means that none matched.
    while (kind < kDamageKindCount && std::strcmp(GetAssemblyDamageName(static_cast<AssemblyDamageKind>(kind)), argv[3]) != 0)
        ++kind;
    if (kind == kDamageKindCount)
    {
        std::fprintf(stderr, "halvo-damage-assembly: no damage named '%s'\n", argv[3]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    // A failed open sets the fail bit without the end bit, so it is caught here, while an empty
    // file goes on to DamageAssembly.
    if (!in.good() && !in.eof())
        error = "cannot read the input";
    else if (DamageAssembly(bytes, static_cast<AssemblyDamageKind>(kind), &error))
    {
        // Opened only after the damage succeeded, so a refused image leaves an existing output
        // file untouched.
        std::ofstream out(argv[2], std::ios::binary);
        out << bytes;
        if (out)
            return 0;
        error = "cannot write the output";
    }
    std::fprintf(stderr, "halvo-damage-assembly: %s\n", error.c_str());
    return 1;
}
