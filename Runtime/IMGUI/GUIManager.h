#pragma once
// The immediate-mode GUI's native side: dispatches queued input events to the GUI scripts and repaints
// them. No GUI script exists yet: the repaint runs the callbacks registered here instead. One instance,
// made at engine start-up; the static entry points act on it and do nothing without it. Main thread only.

#include <vector>

typedef void (*GUIRepaintCallback)();

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();

    // Dispatches every queued input event to the GUI scripts (none queue yet).
    static void DoGUIEvents();
    // Whether the GUI used the last event it was given.
    static bool GetDidGUIUseLastEvent();
    // Clears the input manager's text-field focus, then repaints every GUI script (which may set it again).
    static void Repaint();

    // A callback is run once per repaint, in the order added; adding one twice adds it once.
    static void AddRepaintCallback(GUIRepaintCallback callback);
    static void RemoveRepaintCallback(GUIRepaintCallback callback);

private:
    std::vector<GUIRepaintCallback> m_RepaintCallbacks;
    bool m_DidGUIUseLastEvent;
};

// Made once in the engine start-up; a second call changes nothing.
void InitGUIManager();
// Deleted in the engine teardown.
void CleanupGUIManager();
// Null before InitGUIManager and after CleanupGUIManager.
GUIManager* GetGUIManagerPtr();
