#pragma once
// A behaviour that takes part in GUI dispatches without the scripting host: the double's receiver
// functions bracket its OnGUI action exactly as a script's OnGUI is bracketed (clip stack, then GUI state),
// journal "name:EventType" per call and answer whether the event is used. EnsureGUIReceiverDouble
// registers the class once per process and installs the functions.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/ScriptGUIState.h"

struct GUIState;

enum
{
    kGUITestReceiverClassID = 219,
};

class GUITestReceiver : public Behaviour
{
public:
    explicit GUITestReceiver(MemoryLabel label);

    int GetClassID() const override { return kGUITestReceiverClassID; }
    static int GetClassIDStatic() { return kGUITestReceiverClassID; }
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string name;
    bool useGUILayout = true;
    std::vector<std::string>* journal = nullptr;
    // Runs inside the bracket with the layout type; may use the event, set the depth, destroy objects.
    std::function<void(GUITestReceiver&, GUIState&, int layoutType)> onGUI;
    ScriptGUIState scriptState;
    BehaviourListNode guiNode;
    int runs = 0;
};

// Registers the class and (re)installs the double's receiver functions.
void EnsureGUIReceiverDouble();
// The dialog the double's dialog function answers (0: none).
void SetGUIReceiverDoubleDialog(InstanceID dialog);
// A registered receiver that joined the GUI manager's list (the manager must exist).
GUITestReceiver* MakeGUIReceiver(const std::string& name, bool useGUILayout, std::vector<std::string>* journal);
const char* GUIEventTypeName(int type);
