// HalvoEngine.Input, the on-screen keyboard (HalvoEngine.TouchScreenKeyboard and its older name
// HalvoEngine.iPhoneKeyboard) and HalvoEngine.iPhoneSettings: reads of the platform's touch table, the
// input manager as the mouse emulation fills it, the accelerometer, the keyboard model and the device
// services. No engine object crosses here.

#include <cstdint>
#include <string>

#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/DeviceServices.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Threads/Thread.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

namespace
{
// Answers script reads of touches, mouse, acceleration and composition text by asking the platform
// layer or the input manager at the moment of the call. Where the input manager is absent, the
// answer is zero, false or empty text and no error is raised. The keyboard calls do keep
// something: a native request owned by the managed object through its native pointer field, stored
// by the constructor helper, read by get_text and released by Destroy. The done and visible
// answers come from the one keyboard, not from the request.
int Input_get_touchCount()
{
    return static_cast<int>(GetTouchCount());
}

Touch Input_GetTouch(int index)
{
    // Zero-filled so that the error paths below still return a defined record.
    Touch touch = {};
    // The sign is tested before the cast to unsigned. With two touches, 0 and 1 pass while 2 and
    // -1 raise the error.
    if (index < 0 || static_cast<uint32_t>(index) >= GetTouchCount())
    {
        ThrowScriptEngineError("Index out of bounds.");
        return touch;
    }
    // A valid index can still be refused by the touch table; that is reported separately from a
    // bad index.
    if (!GetTouch(static_cast<uint32_t>(index), touch))
        ThrowScriptEngineError("Internal error.");
    return touch;
}

void Input_set_multiTouchEnabled(ScriptingBool enabled)
{
    SetMultiTouchEnabled(ScriptingBoolToBool(enabled));
}

ScriptingBool Input_get_multiTouchEnabled()
{
    return BoolToScriptingBool(IsMultiTouchEnabled());
}

Vector3f Input_get_acceleration()
{
    return GetAcceleration();
}

Vector3f Input_get_mousePosition()
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector2f& position = input->GetMousePosition();
    // The mouse has only two coordinates; z is always 0.
    return Vector3f(position.x, position.y, 0.0f);
}

// Button b is key 323 + b whatever b is; the sum is formed wide so that no button overflows it, and the
// input manager answers false for a key outside its table.
int MouseButtonKey(int button, bool& inTable)
{
    // With the first key at 323, button 2 gives 325 and button -324 gives -1, which fails the
    // range test. Button 2147483647 gives 2147483970, which no longer fits an int.
    const int64_t key = static_cast<int64_t>(kMouseButtonFirstKey) + button;
    inTable = key >= 0 && key < kKeyCodeCount;
    // Narrowing is harmless only inside the table. The 0 returned otherwise is a filler, so
    // callers must look at inTable before using the key.
    return inTable ? static_cast<int>(key) : 0;
}

ScriptingBool Input_GetMouseButton(int button)
{
    bool inTable = false;
    const int key = MouseButtonKey(button, inTable);
    const InputManager* input = GetInputManager();
    // The order of the tests matters: the key must be in the table and the manager present before
    // GetKey is called. The down and up versions below follow the same order.
    return BoolToScriptingBool(inTable && input != nullptr && input->GetKey(key));
}

ScriptingBool Input_GetMouseButtonDown(int button)
{
    bool inTable = false;
    const int key = MouseButtonKey(button, inTable);
    const InputManager* input = GetInputManager();
    return BoolToScriptingBool(inTable && input != nullptr && input->GetKeyDown(key));
}

ScriptingBool Input_GetMouseButtonUp(int button)
{
    bool inTable = false;
    const int key = MouseButtonKey(button, inTable);
    const InputManager* input = GetInputManager();
    return BoolToScriptingBool(inTable && input != nullptr && input->GetKeyUp(key));
}

MonoString* Input_get_compositionString()
{
    const InputManager* input = GetInputManager();
    return ScriptingStringNewFromStdString(input != nullptr ? input->GetCompositionString() : std::string());
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    InputManager* input = GetInputManager();
    // The position arrives by pointer, so it is tested as well as the manager; if either is
    // missing the call does nothing.
    if (input != nullptr && position != nullptr)
        input->SetCompositionCursorPos(*position);
}

// The record the managed constructor passes whole, in the managed field order.
struct KeyboardConstructorArguments
{
    MonoString* text;
    MonoString* placeholder;
    // This and the four flags are each 32 bits wide. The record is passed by value, so a narrower
    // type such as bool would shift or misread the fields and break the match with the managed
    // side.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// Null means that no request has been stored yet or that Destroy has already run. The pointer is
// only borrowed; the managed object's field keeps the ownership.
OnScreenKeyboard* KeyboardRequest(MonoObject* self)
{
    return static_cast<OnScreenKeyboard*>(GetNativePointerField(self));
}

void TouchScreenKeyboard_InternalConstructorHelper(MonoObject* self, KeyboardConstructorArguments arguments)
{
    if (self == nullptr)
    {
        ThrowScriptNullReference();
        return;
    }
    const std::string text = ScriptingStringToUTF8(arguments.text);
    const std::string placeholder = ScriptingStringToUTF8(arguments.placeholder);
    // A second construction of the same object (only reflection can do it) drops the first request.
    delete KeyboardRequest(self);
    OnScreenKeyboard* request = new OnScreenKeyboard();
    // The placeholder goes last here although it is second in the record, and the flags count as
    // set for any nonzero value.
    OpenKeyboard(*request, text, static_cast<int>(arguments.keyboardType), arguments.autocorrection != 0,
                 arguments.multiline != 0, arguments.secure != 0, arguments.alert != 0, placeholder);
    // From the delete above until this line the field may still hold the freed request, so nothing
    // in between may read it.
    SetNativePointerField(self, request);
}

MonoString* TouchScreenKeyboard_get_text(MonoObject* self)
{
    const OnScreenKeyboard* request = KeyboardRequest(self);
    // An object without a request reads as empty text, not null.
    return ScriptingStringNewFromStdString(request != nullptr ? GetKeyboardText(*request) : std::string());
}

ScriptingBool TouchScreenKeyboard_get_done(MonoObject* self)
{
    // The request is only checked for presence. Two objects that both hold one therefore get the
    // same answer, since the question goes to the shared keyboard.
    return BoolToScriptingBool(KeyboardRequest(self) != nullptr && IsKeyboardDone());
}

ScriptingBool TouchScreenKeyboard_get_visible()
{
    return BoolToScriptingBool(IsKeyboardVisible());
}

// Takes a void pointer to fit the release queue, and casts it back so that delete works on the
// real type.
void FreeKeyboardRequest(void* request)
{
    delete static_cast<OnScreenKeyboard*>(request);
}

// Also the finaliser's call, which runs on the runtime's finaliser thread: the field is cleared there and
// the request freed on the main thread. The keyboard itself stays as it is.
void TouchScreenKeyboard_Destroy(MonoObject* self)
{
    void* request = GetNativePointerField(self);
    if (request == nullptr)
        return;
    SetNativePointerField(self, nullptr);
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        // The queue now owns the request, so the return after this is essential: falling through
        // would free it here as well, and on the wrong thread.
        QueueMainThreadRelease(&FreeKeyboardRequest, request);
        return;
    }
    // Requests queued earlier by the finaliser are freed first, then this one.
    RunQueuedMainThreadReleases();
    FreeKeyboardRequest(request);
}

int iPhoneSettings_get_generation()
{
    return GetDeviceGeneration();
}

// The older iPhoneKeyboard name has a row for Destroy alone, and it shares the function with
// TouchScreenKeyboard. The signatures are erased by the casts, so each must be kept in step with
// its managed declaration by hand.
const InternalCallEntry kInputInternalCalls[] = {
    {"HalvoEngine.Input::get_touchCount", reinterpret_cast<const void*>(&Input_get_touchCount)},
    {"HalvoEngine.Input::GetTouch", reinterpret_cast<const void*>(&Input_GetTouch)},
    {"HalvoEngine.Input::set_multiTouchEnabled", reinterpret_cast<const void*>(&Input_set_multiTouchEnabled)},
    {"HalvoEngine.Input::get_multiTouchEnabled", reinterpret_cast<const void*>(&Input_get_multiTouchEnabled)},
    {"HalvoEngine.Input::get_acceleration", reinterpret_cast<const void*>(&Input_get_acceleration)},
    {"HalvoEngine.Input::get_mousePosition", reinterpret_cast<const void*>(&Input_get_mousePosition)},
    {"HalvoEngine.Input::GetMouseButton", reinterpret_cast<const void*>(&Input_GetMouseButton)},
    {"HalvoEngine.Input::GetMouseButtonDown", reinterpret_cast<const void*>(&Input_GetMouseButtonDown)},
    {"HalvoEngine.Input::GetMouseButtonUp", reinterpret_cast<const void*>(&Input_GetMouseButtonUp)},
    {"HalvoEngine.Input::get_compositionString", reinterpret_cast<const void*>(&Input_get_compositionString)},
    {"HalvoEngine.Input::INTERNAL_set_compositionCursorPos",
     reinterpret_cast<const void*>(&Input_INTERNAL_set_compositionCursorPos)},
    {"HalvoEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
     reinterpret_cast<const void*>(&TouchScreenKeyboard_InternalConstructorHelper)},
    {"HalvoEngine.TouchScreenKeyboard::get_text",
     reinterpret_cast<const void*>(&TouchScreenKeyboard_get_text)},
    {"HalvoEngine.TouchScreenKeyboard::get_done",
     reinterpret_cast<const void*>(&TouchScreenKeyboard_get_done)},
    {"HalvoEngine.TouchScreenKeyboard::get_visible",
     reinterpret_cast<const void*>(&TouchScreenKeyboard_get_visible)},
    {"HalvoEngine.TouchScreenKeyboard::Destroy", reinterpret_cast<const void*>(&TouchScreenKeyboard_Destroy)},
    {"HalvoEngine.iPhoneKeyboard::Destroy", reinterpret_cast<const void*>(&TouchScreenKeyboard_Destroy)},
    {"HalvoEngine.iPhoneSettings::get_generation",
     reinterpret_cast<const void*>(&iPhoneSettings_get_generation)},
};
} // namespace

InternalCallGroup GetInputInternalCalls()
{
    return {kInputInternalCalls, sizeof(kInputInternalCalls) / sizeof(kInputInternalCalls[0])};
}
