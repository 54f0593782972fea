#include "tests/Managed/GUIHostServices.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
// A script behaviour without a game object bound to a new instance of the class, as a stored skin is
// bound when it loads (the engine object exists before the constructor runs); null for a class that is
// no scriptable object. The host's tear-down destroys it.
MonoObject* GUIHost_NewScriptableObject(MonoReflectionType* type)
{
    MonoClass* klass = type != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
    Object* script = klass != nullptr ? MakeCaseHostScript(klass) : nullptr;
    if (script == nullptr)
        return nullptr;
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    behaviour->Reset();
    behaviour->SetName(mono_class_get_name(klass));
    behaviour->SetScript(PPtr<MonoScriptReference>(script->GetInstanceID()));
    return behaviour->GetScriptType() == 1 ? behaviour->GetInstance() : nullptr;
}

void GUIHost_SetLineSpacing(ScriptingObjectWrapper* wrapper, float spacing)
{
    if (Font* font = dynamic_cast<Font*>(WrapperToObject(wrapper)))
        font->SetLineSpacing(spacing);
}

// The text length of the GUI's shared temporary content: the content of the last call that reached the
// native style.
int GUIHost_TempContentLength()
{
    return GetTempGUIContent().m_Text.length;
}

// The whole shared temporary content, as managed values: text, tooltip and image instance id.
MonoString* GUIHost_TempContentText()
{
    return GetTempGUIContent().m_Text.ToScriptingString();
}
MonoString* GUIHost_TempContentTooltip()
{
    return GetTempGUIContent().m_Tooltip.ToScriptingString();
}
int GUIHost_TempContentImage()
{
    return GetTempGUIContent().m_Image;
}

// One OnGUI call of the behaviour, as the GUI manager makes it, for the current event.
ScriptingBool GUIHost_RunOnGUI(ScriptingObjectWrapper* wrapper)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(WrapperToObject(wrapper));
    return BoolToScriptingBool(behaviour != nullptr && behaviour->RunOnGUI(0, 0));
}

// The on-screen keyboard's open request: its control's text and flags, and the player's typing.
const KeyboardTextControl* OpenKeyboardControl()
{
    const KeyboardDelegate* keyboard = GetKeyboardDelegate();
    return keyboard != nullptr ? keyboard->inputView : nullptr;
}
MonoString* GUIHost_KeyboardText()
{
    const KeyboardTextControl* control = OpenKeyboardControl();
    return ScriptingStringNewFromStdString(control != nullptr ? control->text : std::string());
}
ScriptingBool GUIHost_KeyboardMultiline()
{
    const KeyboardDelegate* keyboard = GetKeyboardDelegate();
    return BoolToScriptingBool(keyboard != nullptr && keyboard->multiline);
}
ScriptingBool GUIHost_KeyboardSecure()
{
    const KeyboardTextControl* control = OpenKeyboardControl();
    return BoolToScriptingBool(control != nullptr && control->secureTextEntry);
}
void GUIHost_TypeKeyboardText(MonoString* text)
{
    TypeKeyboardText(ScriptingStringToUTF8(text));
}
// The request's Done button.
void GUIHost_FinishKeyboard()
{
    KeyboardDelegate* keyboard = GetKeyboardDelegate();
    if (keyboard == nullptr)
        return;
    if (keyboard->multiline)
        keyboard->TextViewDone();
    else
        keyboard->TextFieldDone();
}

// The host has no input manager; the composition cases make one, dropped at the tear-down.
InstanceID gCompositionInput = 0;

void GUIHost_SetCompositionString(MonoString* text)
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
    {
        input = dynamic_cast<InputManager*>(
            Object::CreateByClassID(CLASS_InputManager, 0, kMemBaseObject, CreateAndRegister));
        if (input == nullptr)
            return;
        gCompositionInput = input->GetInstanceID();
        SetManagerInTable(ManagerTable::kInputManager, input);
    }
    input->SetCompositionString(ScriptingStringToUTF8(text));
}
void GUIHost_INTERNAL_get_compositionCursorPos(Vector2f* position)
{
    const InputManager* input = GetInputManager();
    *position = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}
} // namespace

void RegisterGUIHostServices()
{
    mono_add_internal_call("HalvoCases.GUIHost::NewScriptableObject",
                           reinterpret_cast<void*>(&GUIHost_NewScriptableObject));
    mono_add_internal_call("HalvoCases.GUIHost::SetLineSpacing", reinterpret_cast<void*>(&GUIHost_SetLineSpacing));
    mono_add_internal_call("HalvoCases.GUIHost::TempContentLength",
                           reinterpret_cast<void*>(&GUIHost_TempContentLength));
    mono_add_internal_call("HalvoCases.GUIHost::RunOnGUI", reinterpret_cast<void*>(&GUIHost_RunOnGUI));
    mono_add_internal_call("HalvoCases.GUIHost::TempContentText", reinterpret_cast<void*>(&GUIHost_TempContentText));
    mono_add_internal_call("HalvoCases.GUIHost::TempContentTooltip",
                           reinterpret_cast<void*>(&GUIHost_TempContentTooltip));
    mono_add_internal_call("HalvoCases.GUIHost::TempContentImage", reinterpret_cast<void*>(&GUIHost_TempContentImage));
    mono_add_internal_call("HalvoCases.GUIHost::KeyboardText", reinterpret_cast<void*>(&GUIHost_KeyboardText));
    mono_add_internal_call("HalvoCases.GUIHost::KeyboardMultiline",
                           reinterpret_cast<void*>(&GUIHost_KeyboardMultiline));
    mono_add_internal_call("HalvoCases.GUIHost::KeyboardSecure", reinterpret_cast<void*>(&GUIHost_KeyboardSecure));
    mono_add_internal_call("HalvoCases.GUIHost::TypeKeyboardText",
                           reinterpret_cast<void*>(&GUIHost_TypeKeyboardText));
    mono_add_internal_call("HalvoCases.GUIHost::FinishKeyboard", reinterpret_cast<void*>(&GUIHost_FinishKeyboard));
    mono_add_internal_call("HalvoCases.GUIHost::SetCompositionString",
                           reinterpret_cast<void*>(&GUIHost_SetCompositionString));
    mono_add_internal_call("HalvoCases.GUIHost::INTERNAL_get_compositionCursorPos",
                           reinterpret_cast<void*>(&GUIHost_INTERNAL_get_compositionCursorPos));
}

void StopGUIHostServices()
{
    TextMeshGenerator2::Flush();
    if (gCompositionInput != 0)
    {
        SetManagerInTable(ManagerTable::kInputManager, nullptr);
        DestroySingleObject(Object::FindLoadedObjectByID(gCompositionInput));
        gCompositionInput = 0;
    }
}
