#include "Runtime/Mono/ScriptGUIPass.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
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

Behaviour* AuthorizationDialogBehaviour()
{
    return DynamicObjectCast<Behaviour>(GetUserAuthorizationManager().GetAuthorizationDialog());
}

void MakeMasterEventCurrent()
{
    MonoException* exception = nullptr;
    CallMethodByClassName("Event", "Internal_MakeMasterEventCurrent", nullptr, &exception);
}
} // namespace

void InstallScriptGUIPass()
{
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
}

void UninstallScriptGUIPass()
{
    MonoBehaviourSubsystemHooks hooks = GetMonoBehaviourSubsystemHooks();
    if (hooks.beginGUI == &BeginBehaviourGUI)
    {
        hooks.beginGUI = nullptr;
        hooks.endGUI = nullptr;
        hooks.currentEventUsed = nullptr;
        SetMonoBehaviourSubsystemHooks(hooks);
    }
    if (GetGUIReceiverFunctions().runOnGUI == &RunBehaviourOnGUI)
        SetGUIReceiverFunctions(GUIReceiverFunctions());
    SetGUIMasterEventFunction(nullptr);
    // The managed master event goes with the domain: the state keeps its own record.
    if (GUIState* state = GetGUIStatePtr())
        state->SetCurrentEventRecord(nullptr);
}
