#pragma once
// The immediate-mode GUI's native side: a queue of input events that the platform fills between frames
// and the player loop hands to the GUI, and the repaint. No GUI script exists yet: events and repaints go
// to the callbacks registered here instead. One instance, made at engine start-up; the static entry points
// act on it and do nothing without it. Main thread only.

#include <cstddef>
#include <vector>

#include "Runtime/Misc/InputEvent.h"

typedef void (*GUIRepaintCallback)();
// Answers whether the GUI used the event.
typedef bool (*GUIEventCallback)(const InputEvent& event);

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();

    // Keeps a copy of the event for the next DoGUIEvents; dropped when there is no GUI manager.
    static void QueueEvent(const InputEvent& event);
    // The events waiting, oldest first; the reference is valid until the queue changes.
    static size_t GetQueuedEventCount();
    static const InputEvent* GetQueuedEvent(size_t index);
    // Hands every queued event, oldest first, to the event callbacks, then empties the queue.
    static void DoGUIEvents();
    // Whether the GUI used the last event it was given.
    static bool GetDidGUIUseLastEvent();
    // Clears the input manager's text-field focus, then repaints every GUI script (which may set it again).
    static void Repaint();

    // A callback is run once per repaint, in the order added; adding one twice adds it once.
    static void AddRepaintCallback(GUIRepaintCallback callback);
    static void RemoveRepaintCallback(GUIRepaintCallback callback);
    // The same for the callbacks that take each dispatched event.
    static void AddEventCallback(GUIEventCallback callback);
    static void RemoveEventCallback(GUIEventCallback callback);

    // Whether GUI windows took the last event (set by the GUI code of scripts).
    static void SetDidGUIWindowsEatLastEvent(bool eaten);
    static bool GetDidGUIWindowsEatLastEvent();
    // Where in its blink the text cursor starts, in seconds.
    static float GetCursorFlashTimeOffset();
    static void SetCursorFlashTimeOffset(float offset);

private:
    std::vector<GUIRepaintCallback> m_RepaintCallbacks;
    std::vector<GUIEventCallback> m_EventCallbacks;
    std::vector<InputEvent> m_Events;
    bool m_DidGUIUseLastEvent;
    bool m_DidGUIWindowsEatLastEvent;
    float m_CursorFlashTimeOffset;
};

// The pass over the scripts' OnGUI code, installed by the scripting host: the dispatch takes each event
// after the event callbacks (its answer counts as theirs), the repaint runs after the repaint callbacks.
// Null skips it. Kept across GUI managers.
void SetGUIScriptPass(GUIEventCallback dispatch, GUIRepaintCallback repaint);

// Made once in the engine start-up; a second call changes nothing.
void InitGUIManager();
// Deleted in the engine teardown.
void CleanupGUIManager();
// Null before InitGUIManager and after CleanupGUIManager.
GUIManager* GetGUIManagerPtr();
