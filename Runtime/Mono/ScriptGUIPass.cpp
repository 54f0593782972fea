#include "Runtime/Mono/ScriptGUIPass.h"

#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LinkedList.h"

namespace
{
// Control ids and layout caches per behaviour, by instance id; dropped when the behaviour is gone.
std::map<InstanceID, ObjectGUIState>& ObjectStates()
{
    static std::map<InstanceID, ObjectGUIState> states;
    return states;
}

// Used when the managed master event cannot be made (no engine assembly): the pass still has an event.
InputEvent gFallbackEvent;

void BeginBehaviourGUI(MonoBehaviour& behaviour)
{
    GUIState& state = GetGUIState();
    state.BeginOnGUI(ObjectStates()[behaviour.GetInstanceID()]);
    state.m_Clip.BeginOnGUI(state.GetEvent());
}

void EndBehaviourGUI(MonoBehaviour&, bool fromException)
{
    GUIState& state = GetGUIState();
    // Code left early by an exception cannot have balanced its clips.
    if (fromException)
        state.m_Clip.Reset();
    else
        state.m_Clip.EndOnGUI(state.GetEvent());
    state.EndOnGUI();
}

bool CurrentEventUsed()
{
    const InputEvent* event = GetGUIState().m_CurrentEvent;
    return event != nullptr && event->type == kGUIUsed;
}

bool DispatchEvent(const InputEvent& event)
{
    return RunScriptGUIPass(event);
}

void Repaint()
{
    InputEvent repaint;
    repaint.type = kGUIRepaint;
    RunScriptGUIPass(repaint);
}

void PruneObjectStates()
{
    std::map<InstanceID, ObjectGUIState>& states = ObjectStates();
    for (auto it = states.begin(); it != states.end();)
        it = Object::FindLoadedObjectByID(it->first) == nullptr ? states.erase(it) : std::next(it);
}
} // namespace

bool RunScriptGUIPass(const InputEvent& event)
{
    LinkedList& list = GetScriptGUIList();
    if (list.empty())
        return false;
    // A behaviour's OnGUI may add, remove or destroy behaviours: walk a copy of the ids.
    std::vector<InstanceID> ids;
    for (LinkedListElement* element = list.back(); element != &list; element = element->prev)
    {
        MonoBehaviour* behaviour = static_cast<ListNode<MonoBehaviour>*>(element)->GetData();
        if (behaviour != nullptr)
            ids.push_back(behaviour->GetInstanceID());
    }

    GUIState& state = GetGUIState();
    state.m_CurrentEvent = nullptr;
    MonoException* exception = nullptr;
    CallMethodByClassName("Event", "Internal_MakeMasterEventCurrent", nullptr, &exception);
    if (state.m_CurrentEvent == nullptr)
        state.m_CurrentEvent = &gFallbackEvent;
    *state.m_CurrentEvent = event;

    bool used = false;
    for (InstanceID id : ids)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::FindLoadedObjectByID(id));
        if (behaviour == nullptr)
            continue;
        used = behaviour->RunOnGUI(behaviour->GetUseGUILayout() ? 1 : 0, 0) || used;
        if (used)
            break;
    }
    PruneObjectStates();
    return used;
}

void InstallScriptGUIPass()
{
    MonoBehaviourSubsystemHooks hooks = GetMonoBehaviourSubsystemHooks();
    hooks.beginGUI = &BeginBehaviourGUI;
    hooks.endGUI = &EndBehaviourGUI;
    hooks.currentEventUsed = &CurrentEventUsed;
    SetMonoBehaviourSubsystemHooks(hooks);
    SetGUIScriptPass(&DispatchEvent, &Repaint);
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
    SetGUIScriptPass(nullptr, nullptr);
    ObjectStates().clear();
}
