/*
 * Holds the single copy of the script hooks, handed out by reference.
 */
#include "Runtime/Audio/AudioScriptHooks.h"

namespace
{
AudioScriptHooks s_Hooks = {};
}

void InstallAudioScriptHooks(const AudioScriptHooks& hooks)
{
    s_Hooks = hooks;
}

const AudioScriptHooks& GetAudioScriptHooks()
{
    return s_Hooks;
}
