/*
 * Connects the GUI code to script behaviours by installing function tables, so that events,
 * windows and styles can reach managed code. Around a behaviour's OnGUI, the begin and end hooks
 * open and close the clip stack and the GUI state as a pair. Calls into managed code go through
 * the manager's common classes and do nothing when the manager or the entry is absent.
 * Uninstalling withdraws the tables and drops the state's current event record.
 */
#include "Runtime/Mono/ScriptGUIPass.h"

#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Clip stack first, then the GUI state; they end in the opposite order.
void BeginBehaviourGUI(MonoBehaviour& behaviour)
{
    GUIState& state = GetGUIState();
    state.m_Clip.BeginOnGUI(state.GetEvent());
    state.BeginOnGUI(behaviour.GetScriptGUIState());
}

// Both paths end the state opened by BeginBehaviourGUI and differ only in the clip stack: a normal
// end closes it last, using the event, while an exception empties it first.
void EndBehaviourGUI(MonoBehaviour&, bool fromException)
{
    GUIState& state = GetGUIState();
    if (fromException)
    {
        // Code left early cannot have balanced its clips.
        state.m_Clip.Clear();
        state.EndOnGUI();
        return;
    }
    state.EndOnGUI();
    state.m_Clip.EndOnGUI(state.GetEvent());
}

bool CurrentEventUsed()
{
    return GetGUIState().GetEvent().type == kGUIUsed;
}

bool RunBehaviourOnGUI(Behaviour& behaviour, int layoutType, int skinMode)
{
    // The manager deals in plain behaviours. One that is not a script gives null here and false to
    // the caller, the same answer as a script whose RunOnGUI returns false.
    MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(&behaviour);
    return script != nullptr && script->RunOnGUI(layoutType, skinMode);
}

ScriptGUIState* BehaviourScriptGUIState(Behaviour& behaviour)
{
    MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(&behaviour);
    return script != nullptr ? &script->GetScriptGUIState() : nullptr;
}

bool BehaviourUsesGUILayout(Behaviour& behaviour)
{
    MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(&behaviour);
    return script != nullptr && script->GetUseGUILayout();
}

// Null when there is no dialog or it is not a behaviour, so callers have to test the result.
Behaviour* AuthorizationDialogBehaviour()
{
    return DynamicObjectCast<Behaviour>(GetUserAuthorizationManager().GetAuthorizationDialog());
}

// Runs on every event: the entry point comes from the classes looked up once per domain, not by name.
void MakeMasterEventCurrent()
{
    MonoManager* manager = GetMonoManagerPtr();
    void (*makeCurrent)(MonoException**) =
        manager != nullptr ? manager->GetCommonClasses().makeMasterEventCurrentThunk : nullptr;
    // A missing method was logged when the classes were looked up.
    if (makeCurrent == nullptr)
        return;
    // A thunk is called like a native function and reports a managed exception through this last
    // argument, so it has to start as null.
    MonoException* exception = nullptr;
    makeCurrent(&exception);
    // No object is tied to this call, hence the instance ID of 0.
    if (exception != nullptr)
        ReportScriptException(exception, 0, std::string());
}
// A window's function runs through the managed GUI class, which also sets up its skin and layout.
bool CallWindowFunction(MonoObject* function, int id, MonoObject* skin, bool forceRect, float width,
                        float height, MonoObject* style)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method =
        manager != nullptr ? manager->GetCommonClasses().callGUIWindowDelegate : nullptr;
    // A missing method was logged when the classes were looked up.
    if (method == nullptr)
        return true;
    // Arguments are matched by position, so the order and kinds added here must agree with the
    // managed method's parameters. The flag travels as an int, 1 or 0.
    ScriptingInvocation call(method);
    call.AddObject(function);
    call.AddInt(id);
    call.AddObject(skin);
    call.AddInt(forceRect ? 1 : 0);
    call.AddFloat(width);
    call.AddFloat(height);
    call.AddObject(style);
    MonoException* exception = nullptr;
    call.InvokeWithException(&exception);
    // False means the window function threw. The exception is not reported here, and a missing
    // method returned true above, so it does not look like a throw.
    return exception == nullptr;
}

// The managed style's first field is its native record.
const GUIStyle* NativeStyle(MonoObject* style)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* styleClass = manager != nullptr ? manager->GetCommonClasses().guiStyle : nullptr;
    // The class must match exactly, so an object of a derived class also gives null. This ensures
    // that the field read below belongs to the object's own class.
    if (style == nullptr || styleClass == nullptr || mono_object_get_class(style) != styleClass)
        return nullptr;
    // The field is looked up once per style class. When a new domain brings another class pointer,
    // the comparison fails and the lookup runs again, so a field of the old class is not used. A
    // failed lookup is remembered too.
    static MonoClass* fieldClass = nullptr;
    static MonoClassField* pointerField = nullptr;
    if (fieldClass != styleClass)
    {
        pointerField = mono_class_get_field_from_name(styleClass, "nativePtr");
        fieldClass = styleClass;
    }
    if (pointerField == nullptr)
        return nullptr;
    void* pointer = nullptr;
    mono_field_get_value(style, pointerField, &pointer);
    return static_cast<const GUIStyle*>(pointer);
}
} // namespace

void InstallScriptGUIPass()
{
    // Only the three GUI entries change; the rest of the shared record is written back as it was
    // read. The receiver and window tables below are replaced whole.
    MonoBehaviourSubsystemHooks hooks = GetMonoBehaviourSubsystemHooks();
    hooks.beginGUI = &BeginBehaviourGUI;
    hooks.endGUI = &EndBehaviourGUI;
    hooks.currentEventUsed = &CurrentEventUsed;
    SetMonoBehaviourSubsystemHooks(hooks);

    GUIReceiverFunctions functions;
    functions.runOnGUI = &RunBehaviourOnGUI;
    functions.getScriptGUIState = &BehaviourScriptGUIState;
    functions.usesGUILayout = &BehaviourUsesGUILayout;
    functions.getDialogBehaviour = &AuthorizationDialogBehaviour;
    SetGUIReceiverFunctions(functions);
    SetGUIMasterEventFunction(&MakeMasterEventCurrent);
    GUIWindowScriptFunctions windows;
    windows.callWindowFunction = &CallWindowFunction;
    windows.nativeStyle = &NativeStyle;
    SetGUIWindowScriptFunctions(windows);
}

void UninstallScriptGUIPass()
{
    MonoBehaviourSubsystemHooks hooks = GetMonoBehaviourSubsystemHooks();
    // The begin hook stands for all three, which are installed together. If another installer has
    // replaced it, its hooks are left alone.
    if (hooks.beginGUI == &BeginBehaviourGUI)
    {
        hooks.beginGUI = nullptr;
        hooks.endGUI = nullptr;
        hooks.currentEventUsed = nullptr;
        SetMonoBehaviourSubsystemHooks(hooks);
    }
    if (GetGUIReceiverFunctions().runOnGUI == &RunBehaviourOnGUI)
        SetGUIReceiverFunctions(GUIReceiverFunctions());
    // Unlike the tables around it, this function is cleared without checking whose it is.
    SetGUIMasterEventFunction(nullptr);
    if (GetGUIWindowScriptFunctions().callWindowFunction == &CallWindowFunction)
        SetGUIWindowScriptFunctions(GUIWindowScriptFunctions());
    // The managed master event goes with the domain: the state keeps its own record.
    if (GUIState* state = GetGUIStatePtr())
        state->SetCurrentEventRecord(nullptr);
}
