#pragma once
// The GUI manager turns input events into OnGUI calls. The platform queues pointer events here; once per
// frame the player loop dispatches them all (event order: front to back by GUI depth, until one is used)
// and after the cameras one repaint (paint order: back to front). Every dispatch first runs a layout pass
// over the behaviours with automatic layout, which also reads their depths. Between dispatches the manager
// keeps the keyboard focus, the named controls and the window list, and whether the GUI used the mouse.
// Behaviours are run through functions the scripting host installs. One manager, made at engine start.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;
struct GUIState;
struct GUIWindowList;
typedef int32_t InstanceID;

// How the manager reaches behaviours; the scripting host installs them. Each may be null (then: nothing
// runs, no state, no layout, no dialog).
struct GUIReceiverFunctions
{
    // Runs the behaviour's OnGUI with a layout type and a skin mode; true when the event is now used.
    bool (*runOnGUI)(Behaviour& behaviour, int layoutType, int skinMode) = nullptr;
    // The behaviour's control-id list, made on first request.
    ScriptGUIState* (*getScriptGUIState)(Behaviour& behaviour) = nullptr;
    bool (*usesGUILayout)(Behaviour& behaviour) = nullptr;
    // While a user-authorisation request is pending: the dialog's behaviour, the only one that runs.
    Behaviour* (*getDialogBehaviour)() = nullptr;
};
void SetGUIReceiverFunctions(const GUIReceiverFunctions& functions);
const GUIReceiverFunctions& GetGUIReceiverFunctions();

// What survives from one dispatch to the next; moved into the GUI state for each dispatch.
struct GUIKeyboardState
{
    GUIKeyboardState() = default;
    ~GUIKeyboardState();
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;

    int32_t m_KeyboardControl = 0;
    int32_t m_ShowKeyboardFocus = 1;
    GUIWindowList* m_Windows = nullptr;
    GUINamedControls* m_NamedControls = nullptr;

    void LoadInto(GUIState& state);
    void StoreFrom(GUIState& state);
    // Drops the script references the windows hold until they are declared again.
    void EndEvent();
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Entry points of the platform layer, the player loop and the frame drawing; nothing without a manager.
    static void QueueEvent(const InputEvent& event);
    static void DoGUIEvents();
    static void Repaint();
    // Whether the GUI used the mouse in the last dispatch; read right after DoGUIEvents.
    static bool GetDidGUIUseMouse();
    static void SetDidGUIWindowsEatLastEvent(bool eaten);
    static bool GetDidGUIWindowsEatLastEvent();
    // Real time since start-up of the last queued press, release or key press.
    static float GetLastInputEventTime();

    // A behaviour's list node joins at the end of the list (leaving any list it is in).
    void AddGUIBehaviour(ListNode<Behaviour>& node);
    void DispatchEvent(const InputEvent& event, bool eventOrder);

    size_t GetQueuedEventCount() const { return m_Events.size(); }
    const InputEvent* GetQueuedEvent(size_t index) const
    {
        return index < m_Events.size() ? &m_Events[index] : nullptr;
    }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    uint32_t GetHeldMouseButtons() const { return m_HeldMouseButtons; }
    const GUIKeyboardState& GetKeyboardState() const { return m_KeyboardState; }
    bool GetMouseUsed() const { return m_MouseUsed; }

private:
    struct GUIReceiver
    {
        // Behaviours may be destroyed by an OnGUI of the same dispatch: kept by id, resolved at each use.
        InstanceID object;
    };
    struct ReceiverNode
    {
        ReceiverNode* next;
        ReceiverNode* prev;
        int32_t depth;
        GUIReceiver receiver;
    };

    void QueueOne(const InputEvent& event);
    Behaviour* Resolve(const GUIReceiver& receiver) const;
    bool RunReceiver(const GUIReceiver& receiver, int layoutType);
    void InsertReceiver(int32_t depth, const GUIReceiver& receiver);
    void ClearReceivers();

    LinkedList m_Behaviours;
    std::deque<InputEvent> m_Events;
    bool m_MouseUsed;
    bool m_DidGUIWindowsEatLastEvent;
    bool m_Dispatching = false;
    uint32_t m_HeldMouseButtons;
    // Sorted by depth, equal depths in joining order; nodes from the pool.
    ReceiverNode* m_Receivers;
    float m_LastInputEventTime;
    InputEvent m_LastEvent;
    GUIKeyboardState m_KeyboardState;
    // Per-dispatch scratch kept for its storage.
    std::vector<GUIReceiver> m_ReceiverArray;
    std::vector<ScriptGUIState*> m_TabLists;
};

// Made at engine start (then the GUI state), destroyed at shutdown (the GUI state first).
void CreateGUIManager();
void DestroyGUIManager();
// Null outside that span.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();

// Earlier names of the start-up and shutdown calls.
inline void InitGUIManager()
{
    CreateGUIManager();
}
inline void CleanupGUIManager()
{
    DestroyGUIManager();
}
