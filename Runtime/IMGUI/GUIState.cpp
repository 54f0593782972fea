/*
 * Keeps the one GUI state of the process and answers what a control may see of the current event.
 * BeginOnGUI attaches a script's control-id list, GetControlID draws ids from it and ties a
 * pending name to the next focusable control, and EndOnGUI detaches the list. Focus by name goes
 * through those recorded names and also moves the window focus. The two event filters narrow an
 * event's type by the enabled flag, the clip and the hot control, without changing the event
 * itself.
 */
#include "Runtime/IMGUI/GUIState.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUIState* gGUIState = nullptr;
} // namespace

// The state

namespace
{
void (*gMakeMasterEventCurrent)() = nullptr;
} // namespace

void SetGUIMasterEventFunction(void (*makeMasterEventCurrent)())
{
    gMakeMasterEventCurrent = makeMasterEventCurrent;
}

GUIState::GUIState() : m_EternalGUIState(&GetGUIRunState()), m_OwnEvent(new InputEvent())
{
    m_CurrentEvent = m_OwnEvent;
}

GUIState::~GUIState()
{
    // Whatever lists the state still holds die with it, so a lender has to take its pointers back
    // first. An outside event record is not deleted.
    delete m_NamedControls;
    delete m_Windows;
    delete m_OwnEvent;
}

void GUIState::SetEvent(const InputEvent& event)
{
    // The hook runs first because it may redirect m_CurrentEvent; copying earlier would fill the
    // record that is being left.
    if (gMakeMasterEventCurrent != nullptr)
        gMakeMasterEventCurrent();
    *m_CurrentEvent = event;
}

void GUIState::SetCurrentEventRecord(InputEvent* event)
{
    m_CurrentEvent = event != nullptr ? event : m_OwnEvent;
}

void GUIState::BeginOnGUI(ScriptGUIState& objectState)
{
    // Colours and flags start afresh for each script, so one script's tint or disabled state does
    // not reach the next.
    m_ObjectGUIState = &objectState;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf::white();
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    objectState.BeginEvent();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    // A name that no control took is dropped here, or it would attach to the first control of
    // another script.
    m_NextControlName.reset();
    m_MouseTooltip.reset();
    m_KeyboardTooltip.reset();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, int focusType, const Rectf*)
{
    // Outside OnGUI there is no list to match hints against, so the id comes straight from the run
    // state.
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->TakeControlID();
    const int id = m_ObjectGUIState->GetNext(*m_EternalGUIState, m_CurrentEvent->type, m_Enabled != 0,
                                             m_KeyboardControl, hint, focusType);
    // A passive control leaves the name for the next one.
    if (focusType != kFocusPassive && m_NextControlName.has_value())
    {
        // The window id is kept with the control id so that FocusKeyboardControl can focus both. A
        // repeated name keeps the later control.
        GetOrCreateNamedControls()[*m_NextControlName] = GUINamedControl{id, GUIWindows::GetCurrentWindowID(*this)};
        m_NextControlName.reset();
    }
    return id;
}

void GUIState::SetNextControlName(const std::string& name)
{
    m_NextControlName = name;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (m_NamedControls == nullptr)
        return std::string();
    for (const auto& named : *m_NamedControls)
        if (named.second.id == m_KeyboardControl)
            return named.first;
    return std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    const GUINamedControl* found = nullptr;
    if (m_NamedControls != nullptr)
    {
        const auto it = m_NamedControls->find(name);
        if (it != m_NamedControls->end())
            found = &it->second;
    }
    // An unknown name clears the focus: control 0 and window -1.
    m_KeyboardControl = found != nullptr ? found->id : 0;
    if (m_Windows != nullptr)
        m_Windows->focusedWindow = found != nullptr ? found->windowID : -1;
}

void GUIState::MoveKeyboardFocus(ScriptGUIState* const* lists, size_t count, bool forward)
{
    m_KeyboardControl = FindNextKeyboardControl(lists, count, forward);
}

GUINamedControls& GUIState::GetOrCreateNamedControls()
{
    if (m_NamedControls == nullptr)
        m_NamedControls = new GUINamedControls();
    return *m_NamedControls;
}

GUIWindowList& GUIState::GetOrCreateWindows()
{
    if (m_Windows == nullptr)
        m_Windows = new GUIWindowList();
    return *m_Windows;
}

int GUIState::GetEventType(const InputEvent& event) const
{
    const int type = event.type;
    // A disabled GUI still lays out and repaints; a key press (4), for example, reads as ignore
    // (11).
    if (!m_Enabled)
        return (type == kGUIRepaint || type == kGUILayout || type == kGUIUsed) ? type : kGUIIgnore;
    if (!m_Clip.IsMouseInside() &&
        (type == kGUIMouseDown || type == kGUIMouseUp || type == kGUIDragUpdated || type == kGUIDragPerform))
        return kGUIIgnore;
    return type;
}

// With no hot control the id plays no part. With control 7 hot, a mouse-up outside the clip still
// reads as 1 for control 7 but as 11 for control 8, so a drag can end outside its control's clip.
int GUIState::GetEventTypeForControl(const InputEvent& event, int controlID) const
{
    const int type = event.type;
    const int hot = m_EternalGUIState->m_HotControl;
    if (hot == 0)
        return GetEventType(event);
    if (type >= kGUIKeyDown && type <= kGUIScrollWheel)
    {
        if (!m_Enabled)
            return kGUIIgnore;
        // Unlike the mouse types below, keys and scrolling also reach the keyboard control outside
        // the clip.
        return (m_Clip.IsMouseInside() || controlID == hot || controlID == m_KeyboardControl) ? type : kGUIIgnore;
    }
    if (type >= kGUIMouseDown && type <= kGUIMouseDrag)
    {
        if (!m_Enabled)
            return kGUIIgnore;
        return (m_Clip.IsMouseInside() || controlID == hot) ? type : kGUIIgnore;
    }
    return type;
}

GUIState& GetGUIState()
{
    if (gGUIState == nullptr)
        CreateGUIState();
    return *gGUIState;
}

GUIState* GetGUIStatePtr()
{
    return gGUIState;
}

void CreateGUIState()
{
    if (gGUIState == nullptr)
        gGUIState = new GUIState();
}

void DestroyGUIState()
{
    delete gGUIState;
    // Cleared so that the next GetGUIState makes a new state instead of returning the deleted one.
    gGUIState = nullptr;
}

void ResetGUIState()
{
    DestroyGUIState();
}
