/*
 * Holds the active colour space as a plain int, stored without a check.
 */
#include "core-math/ColorSpace.h"

namespace
{
int s_ActiveColorSpace = kUninitializedColorSpace;
}

int GetActiveColorSpace()
{
    return s_ActiveColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    s_ActiveColorSpace = colorSpace;
}
