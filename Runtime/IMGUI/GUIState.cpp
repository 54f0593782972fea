#include "Runtime/IMGUI/GUIState.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUIState* gGUIState = nullptr;
} // namespace

// Windows

GUIWindow* GUIWindowList::Find(int32_t id)
{
    for (GUIWindow& window : windows)
        if (window.id == id)
            return &window;
    return nullptr;
}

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
    delete m_NamedControls;
    delete m_Windows;
    delete m_OwnEvent;
}

void GUIState::SetEvent(const InputEvent& event)
{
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
    m_NextControlName.reset();
    m_MouseTooltip.reset();
    m_KeyboardTooltip.reset();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, int focusType, const Rectf*)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->TakeControlID();
    const int id = m_ObjectGUIState->GetNext(*m_EternalGUIState, m_CurrentEvent->type, m_Enabled != 0,
                                             m_KeyboardControl, hint, focusType);
    // A passive control leaves the name for the next one.
    if (focusType != kFocusPassive && m_NextControlName.has_value())
    {
        GetOrCreateNamedControls()[*m_NextControlName] = GUINamedControl{id, m_CurrentWindow};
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
    if (!m_Enabled)
        return (type == kGUIRepaint || type == kGUILayout || type == kGUIUsed) ? type : kGUIIgnore;
    if (!m_Clip.IsMouseInside() &&
        (type == kGUIMouseDown || type == kGUIMouseUp || type == kGUIDragUpdated || type == kGUIDragPerform))
        return kGUIIgnore;
    return type;
}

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

void GUIState::BeginWindows(bool)
{
    m_CurrentWindow = -1;
}

void GUIState::EndWindows()
{
    m_CurrentWindow = -1;
}

Rectf GUIState::DoWindow(int id, const Rectf& rect, MonoObject*, const GUIContent&, MonoObject*, MonoObject*,
                         bool forceRect)
{
    GUIWindowList& windows = GetOrCreateWindows();
    GUIWindow* window = windows.Find(id);
    if (window == nullptr)
    {
        int32_t lowest = 0;
        for (const GUIWindow& other : windows.windows)
            lowest = std::min(lowest, other.depth);
        windows.windows.push_back({id, rect, windows.windows.empty() ? 0 : lowest - 1, false});
        return rect;
    }
    if (forceRect && !window->moved)
        window->rect = rect;
    window->moved = false;
    return window->rect;
}

void GUIState::DragWindow(const Rectf&)
{
    // Dragging needs the window being run; the window pass that runs window functions does it.
}

void GUIState::BringWindowToFront(int id)
{
    GUIWindow* window = m_Windows != nullptr ? m_Windows->Find(id) : nullptr;
    if (window == nullptr)
        return;
    int32_t lowest = window->depth;
    for (const GUIWindow& other : m_Windows->windows)
        lowest = std::min(lowest, other.depth);
    window->depth = lowest - 1;
}

void GUIState::BringWindowToBack(int id)
{
    GUIWindow* window = m_Windows != nullptr ? m_Windows->Find(id) : nullptr;
    if (window == nullptr)
        return;
    int32_t highest = window->depth;
    for (const GUIWindow& other : m_Windows->windows)
        highest = std::max(highest, other.depth);
    window->depth = highest + 1;
}

Rectf GUIState::GetWindowRect(int id)
{
    const GUIWindow* window = m_Windows != nullptr ? m_Windows->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf();
}

void GUIState::MoveWindow(int id, const Rectf& rect)
{
    GUIWindow* window = m_Windows != nullptr ? m_Windows->Find(id) : nullptr;
    if (window == nullptr)
        return;
    if (window->rect.x != rect.x || window->rect.y != rect.y || window->rect.width != rect.width ||
        window->rect.height != rect.height)
    {
        window->rect = rect;
        window->moved = true;
    }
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
    gGUIState = nullptr;
}

void ResetGUIState()
{
    DestroyGUIState();
}
