/*
 * Collects reported service calls through a plain callback into a file-wide list, which a new
 * recorder clears and Stop returns as a copy.
 */
#include "tests/ServiceCallRecorder.h"

#include <gtest/gtest.h>

#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
std::vector<std::string> s_Calls;
bool s_Recording = false;

void RecordCall(const char* name)
{
    s_Calls.push_back(name);
}
} // namespace

ServiceCallRecorder::ServiceCallRecorder()
{
    EXPECT_FALSE(s_Recording) << "one service-call recorder at a time";
    s_Recording = true;
    s_Calls.clear();
    SetServiceCallObserver(&RecordCall);
}

ServiceCallRecorder::~ServiceCallRecorder()
{
    Stop();
    s_Recording = false;
}

std::vector<std::string> ServiceCallRecorder::Stop()
{
    // An observer installed by someone else stays in place, and stopping twice does no harm.
    if (GetServiceCallObserver() == &RecordCall)
        SetServiceCallObserver(nullptr);
    return s_Calls;
}
