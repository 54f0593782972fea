/*
 * Shows that a traced service call goes to the one observer installed at that moment, by swapping
 * two recording callbacks that append to separate global lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
std::vector<std::string> gFirst;
std::vector<std::string> gSecond;

void RecordFirst(const char* name)
{
    gFirst.push_back(name);
}

void RecordSecond(const char* name)
{
    gSecond.push_back(name);
}

TEST(ServiceCallTraceTest, ReportsToTheCurrentObserverOnly)
{
    // Without an observer nothing happens.
    TraceServiceCall("Before");
    EXPECT_EQ(GetServiceCallObserver(), nullptr);

    SetServiceCallObserver(&RecordFirst);
    TraceServiceCall("A::One");
    // A null name has to be dropped before the observer sees it, because RecordFirst would build a
    // std::string from the null pointer.
    TraceServiceCall(nullptr);
    TraceServiceCall("A::Two");
    SetServiceCallObserver(&RecordSecond);
    TraceServiceCall("B::One");
    SetServiceCallObserver(nullptr);
    TraceServiceCall("After");

    EXPECT_EQ(gFirst, (std::vector<std::string>{"A::One", "A::Two"}));
    EXPECT_EQ(gSecond, (std::vector<std::string>{"B::One"}));
}
} // namespace
