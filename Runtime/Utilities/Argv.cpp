/*
 * Stores the command line and answers option queries from it; the batchmode and automated answers
 * are computed once during set-up, while HasARGV scans the arguments at each call.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/Word.h"

namespace
{
int s_Argc = 0;
const char* const* s_Argv = nullptr;
bool s_IsBatchmode = false;
bool s_IsAutomated = false;
} // namespace

void SetupArgv(int argc, const char* const* argv)
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    // The count and vector must be stored before this, because HasARGV reads them.
    s_IsBatchmode = HasARGV("batchmode");
    s_IsAutomated = HasARGV("automated");
}

bool HasARGV(const std::string& name)
{
    const std::string option = "-" + name;
    for (int i = 0; i < s_Argc; ++i)
        if (s_Argv[i] != nullptr && StrICmp(s_Argv[i], option) == 0)
            return true;
    return false;
}

bool IsBatchmode()
{
    return s_IsBatchmode;
}

bool IsAutomated()
{
    return s_IsAutomated;
}

bool IsHumanControllingUs()
{
    return !(s_IsBatchmode || s_IsAutomated);
}
