/*
 * Keeps the orientation last handed in, exactly as given, starting at portrait.
 */
#include "PlatformDependent/Linux/Device/StatusBar.h"

namespace
{
int s_StatusBarOrientation = 1;
}

int GetStatusBarOrientation()
{
    return s_StatusBarOrientation;
}

void SetStatusBarOrientation(int orientation)
{
    s_StatusBarOrientation = orientation;
}
