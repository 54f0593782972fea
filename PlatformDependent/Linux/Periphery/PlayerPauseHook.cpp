/*
 * Keeps one process-wide function pointer and forwards pause and resume requests to it, doing
 * nothing while it is null.
 */
#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"

namespace
{
PlayerPauseFunction gPauseFunction = nullptr;
}

void SetPlayerPauseFunction(PlayerPauseFunction function)
{
    gPauseFunction = function;
}

PlayerPauseFunction GetPlayerPauseFunction()
{
    return gPauseFunction;
}

void PausePlayerForPeriphery(bool paused)
{
    if (gPauseFunction != nullptr)
        gPauseFunction(paused);
}
