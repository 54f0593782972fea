// HalvoEngine.Screen: the screen manager, its size in pixels, the orientation it is turned to and the two
// landscape bits of the orientations it may turn to. Without a screen manager (an engine with no display)
// the size reads 0, the orientation unknown, the bits false, and a setter does nothing.

#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// Bits of the enabled-orientation mask.
const int kLandscapeLeftBit = 4;
const int kLandscapeRightBit = 8;

// Scripts read the size every frame, often many times: through the instance's slot and the final class
// the read is two loads, with no call.
ScreenManagerIPhone* const* const kScreenSlot = GetScreenManagerIPhoneSlot();

int Screen_get_width()
{
    const ScreenManagerIPhone* screen = *kScreenSlot;
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_get_height()
{
    const ScreenManagerIPhone* screen = *kScreenSlot;
    return screen != nullptr ? screen->GetHeight() : 0;
}

int Screen_get_orientation()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetRequestedOrientation() : 0;
}

ScriptingBool OrientationBit(int bit)
{
    const ScreenManager* screen = GetScreenManager();
    return BoolToScriptingBool(screen != nullptr && (screen->GetEnabledOrientations() & bit) != 0);
}

void SetOrientationBit(int bit, ScriptingBool value)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetOrientationEnabled(bit, ScriptingBoolToBool(value));
}

ScriptingBool Screen_get_autorotateToLandscapeLeft()
{
    return OrientationBit(kLandscapeLeftBit);
}

void Screen_set_autorotateToLandscapeLeft(ScriptingBool value)
{
    SetOrientationBit(kLandscapeLeftBit, value);
}

ScriptingBool Screen_get_autorotateToLandscapeRight()
{
    return OrientationBit(kLandscapeRightBit);
}

void Screen_set_autorotateToLandscapeRight(ScriptingBool value)
{
    SetOrientationBit(kLandscapeRightBit, value);
}

#define SCREEN_CALL(name, function)                                                                          \
    {                                                                                                        \
        "HalvoEngine.Screen::" name, reinterpret_cast<const void*>(&function)                                \
    }

const InternalCallEntry kScreenInternalCalls[] = {
    SCREEN_CALL("get_width", Screen_get_width),
    SCREEN_CALL("get_height", Screen_get_height),
    SCREEN_CALL("get_orientation", Screen_get_orientation),
    SCREEN_CALL("get_autorotateToLandscapeLeft", Screen_get_autorotateToLandscapeLeft),
    SCREEN_CALL("set_autorotateToLandscapeLeft", Screen_set_autorotateToLandscapeLeft),
    SCREEN_CALL("get_autorotateToLandscapeRight", Screen_get_autorotateToLandscapeRight),
    SCREEN_CALL("set_autorotateToLandscapeRight", Screen_set_autorotateToLandscapeRight),
};
#undef SCREEN_CALL
} // namespace

InternalCallGroup GetScreenInternalCalls()
{
    return {kScreenInternalCalls, sizeof(kScreenInternalCalls) / sizeof(kScreenInternalCalls[0])};
}
