#pragma once
// Records the pauses (true) and resumes (false) the stand-ins ask of the player, in order.

#include <vector>

#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"

class PauseRecorder
{
public:
    PauseRecorder()
    {
        Calls().clear();
        SetPlayerPauseFunction(&Record);
    }
    ~PauseRecorder() { SetPlayerPauseFunction(nullptr); }
    const std::vector<bool>& calls() const { return Calls(); }
    void Clear() { Calls().clear(); }

private:
    static std::vector<bool>& Calls()
    {
        static std::vector<bool> calls;
        return calls;
    }
    static void Record(bool paused) { Calls().push_back(paused); }
};
