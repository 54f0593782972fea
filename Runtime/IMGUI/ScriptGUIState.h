#pragma once
// Control ids and keyboard focus. Every behaviour (and every window) keeps the list of the controls that
// asked for ids in its OnGUI, in asking order; a control is matched again by its hint from where the last
// match ended, so it keeps its id in every event of a frame and in later frames, and a control missing for
// one event leaves the ids around it alone. Ids come from the one run-long counter. During key-down events
// the list also records the focusable controls around the focused one, from which Tab and Shift+Tab find
// the next focus. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum FocusType
{
    kFocusNative = 0,
    kFocusKeyboard = 1,
    kFocusPassive = 2,
};

// Kept for the whole run, never reset: ids stay unique and the hot control survives frames.
struct GUIRunState
{
    int32_t m_NextControlID = 1;
    int32_t m_HotControl = 0;

    int32_t TakeControlID() { return m_NextControlID++; }
};

// Made on first request, never freed.
GUIRunState& GetGUIRunState();

struct ScriptGUIState
{
    enum TabState
    {
        kLookingForFocus = 1,
        kFocusSeen = 2,
        kAfterFocusSeen = 3,
    };

    struct Control
    {
        int32_t hint;
        int32_t id;
        bool focusable;
    };

    int32_t m_TabState = kLookingForFocus;
    int32_t m_FirstFocusable = -1;
    int32_t m_LastFocusable = -1;
    int32_t m_BeforeFocused = -1;
    int32_t m_AfterFocused = -1;
    bool m_HasKeyboardFocus = false;
    // Only ever appended to while the owner lives.
    std::vector<Control> m_Controls;
    int32_t m_Cursor = 0;

    // At the start of each OnGUI call: matching starts over, tab tracking too; the records stay.
    void BeginEvent();
    // The id for the next control of this list; -1 while the event is used (nothing matched then).
    int32_t GetNext(GUIRunState& run, int rawEventType, bool guiEnabled, int32_t keyboardControl, int32_t hint,
                    int focusType);

    static bool IsFocusable(int focusType) { return focusType != kFocusNative && focusType != kFocusPassive; }
};

// The keyboard control that Tab (forward) or Shift+Tab gives over the lists of one dispatch, front to
// back; 0 when none of them has a focusable control.
int32_t FindNextKeyboardControl(ScriptGUIState* const* lists, size_t count, bool forward);

// Names scripts gave to controls, in byte-wise name order: the control's id and its window (-1 none).
struct GUINamedControl
{
    int32_t id;
    int32_t windowID;
};
typedef std::map<std::string, GUINamedControl> GUINamedControls;
