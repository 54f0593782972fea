#include <string>

#include "Runtime/Utilities/LogAssert.h"

int main(int, char**)
{
    ConsolePrintf("%s\n", "Halvo player");
    return 0;
}
