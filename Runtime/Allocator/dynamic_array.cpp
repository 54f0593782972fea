/*
 * Formats and logs the error for an adopted range whose element count exceeds what 31 bits can
 * hold.
 */
#include "Runtime/Allocator/dynamic_array.h"

#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

void DynamicArrayReportTooLarge(size_t count)
{
    char text[128];
    snprintf(text, sizeof(text), "dynamic_array cannot adopt %zu elements (the limit is 2147483647)", count);
    LogMessage(text, 0, "Runtime/Allocator/dynamic_array", __LINE__, kLogModeError);
}
