/*
 * Stands in for scripts in GUI dispatches by supplying the four functions the GUI manager calls to
 * run a behaviour, find its GUI state, ask whether it uses layout and find a pending dialog.
 * Installing them also registers the receiver class, which has to happen before a receiver is
 * made. A new receiver links itself into the manager's list on being enabled, and from then on
 * dispatches reach it through these functions. The pending dialog is a single id shared by the
 * whole process.
 */
#include "tests/Runtime/IMGUI/GUIReceiverDouble.h"

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "tests/ClassRegistration.h"

namespace
{
InstanceID gDialog = 0;

// The parent class record must exist before a derived class is registered, so Behaviour is
// registered here if nothing has done so yet.
void RegisterClass_GUITestReceiver()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(kGUITestReceiverClassID, CLASS_Behaviour, "GUITestReceiver", sizeof(GUITestReceiver),
                          &ProduceObject<GUITestReceiver>, false);
}

// The entry is journaled before the action runs, so it shows the type that was delivered even when
// the action marks the event as used. The result is read at the end to pick up that change. After
// the action only the GUI state is touched, as the receiver may be gone.
bool RunReceiver(Behaviour& behaviour, int layoutType, int)
{
    GUITestReceiver& receiver = static_cast<GUITestReceiver&>(behaviour);
    GUIState& state = GetGUIState();
    ++receiver.runs;
    if (receiver.journal != nullptr)
        receiver.journal->push_back(receiver.name + ":" + GUIEventTypeName(state.GetEvent().type));
    state.m_Clip.BeginOnGUI(state.GetEvent());
    state.BeginOnGUI(receiver.scriptState);
    // A copy: the action may destroy the receiver.
    const auto action = receiver.onGUI;
    if (action)
        action(receiver, state, layoutType);
    state.EndOnGUI();
    state.m_Clip.EndOnGUI(state.GetEvent());
    return state.GetEvent().type == kGUIUsed;
}

ScriptGUIState* ReceiverState(Behaviour& behaviour)
{
    return &static_cast<GUITestReceiver&>(behaviour).scriptState;
}

bool ReceiverUsesLayout(Behaviour& behaviour)
{
    return static_cast<GUITestReceiver&>(behaviour).useGUILayout;
}

// The id is resolved on each call, so no pointer to the dialog is held between dispatches.
Behaviour* Dialog()
{
    return gDialog != 0 ? DynamicObjectCast<Behaviour>(Object::FindLoadedObjectByID(gDialog)) : nullptr;
}
} // namespace

GUITestReceiver::GUITestReceiver(MemoryLabel label) : Behaviour(label), guiNode(this) {}

void GUITestReceiver::AddToManager()
{
    GetGUIManager().AddGUIBehaviour(guiNode);
}

void GUITestReceiver::RemoveFromManager()
{
    guiNode.RemoveFromList();
}

void EnsureGUIReceiverDouble()
{
    // Base classes are listed before the classes derived from them.
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_Component, &RegisterClass_Component},
                         {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, nullptr,
                          &Behaviour::CleanupClass},
                         {kGUITestReceiverClassID, &RegisterClass_GUITestReceiver}},
                        ClassStage::kInitialized);
    GUIReceiverFunctions functions;
    functions.runOnGUI = &RunReceiver;
    functions.getScriptGUIState = &ReceiverState;
    functions.usesGUILayout = &ReceiverUsesLayout;
    functions.getDialogBehaviour = &Dialog;
    SetGUIReceiverFunctions(functions);
    // Forgets a dialog set by an earlier test, so each installation starts with none pending.
    gDialog = 0;
}

void SetGUIReceiverDoubleDialog(InstanceID dialog)
{
    gDialog = dialog;
}

GUITestReceiver* MakeGUIReceiver(const std::string& name, bool useGUILayout, std::vector<std::string>* journal)
{
    GUITestReceiver* receiver = static_cast<GUITestReceiver*>(
        Object::CreateByClassID(kGUITestReceiverClassID, 0, kMemBaseObject, CreateAndRegister));
    if (receiver == nullptr)
        return nullptr;
    receiver->name = name;
    receiver->useGUILayout = useGUILayout;
    receiver->journal = journal;
    // Enabling comes last so that name, layout flag and journal are in place before the receiver
    // can be dispatched to. A caller that wants an action assigns onGUI afterwards.
    receiver->UpdateEnabledState(true);
    return receiver;
}

const char* GUIEventTypeName(int type)
{
    // Indexed directly by the event type, so the order must match the numeric values: 7 gives
    // Repaint and 12 gives Used. Values outside 0 to 12 give Other.
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown",
                                         "KeyUp",     "ScrollWheel", "Repaint", "Layout", "DragUpdated",
                                         "DragPerform", "Ignore", "Used"};
    return type >= 0 && type <= 12 ? kNames[type] : "Other";
}
