/*
 * Remembers reported seam names in a mutex-guarded set, so that each is logged once until a reset.
 */
#include "Runtime/Utilities/MissingSeamLog.h"

#include <mutex>
#include <set>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::mutex& ReportedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<std::string>& Reported()
{
    // Never deleted, so the set stays usable while other static objects are destroyed at exit.
    static std::set<std::string>* reported = new std::set<std::string>();
    return *reported;
}
} // namespace

bool LogMissingSeamOnce(const char* seam, const char* consequence)
{
    if (seam == nullptr)
        return false;
    {
        // Released before logging, since a log callback that reports a seam would lock this mutex
        // again.
        std::lock_guard<std::mutex> lock(ReportedMutex());
        if (!Reported().insert(seam).second)
            return false;
    }
    ErrorString(
        FormatString("No %s is installed: %s", seam, consequence != nullptr ? consequence : "it is skipped"));
    return true;
}

void ResetMissingSeamLog()
{
    std::lock_guard<std::mutex> lock(ReportedMutex());
    Reported().clear();
}
