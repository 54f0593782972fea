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
// Answered as the event when none is current, so callers never see null; kept ignored.
InputEvent gIgnoredEvent;

bool IgnoredOrUsed(const InputEvent& event)
{
    return event.type == kGUIIgnore || event.type == kGUIUsed;
}

bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

const int kButtonHint = 2001146706;
const float kLargeScreen = 1.0e6f;
} // namespace

// The clip stack

void GUIClip::BeginOnGUI(const InputEvent&)
{
    Reset();
    // The base entry covers everything the screen can show.
    m_Stack.push_back({Rectf(0.0f, 0.0f, kLargeScreen, kLargeScreen), Vector2f(0.0f, 0.0f)});
}

void GUIClip::EndOnGUI(const InputEvent& event)
{
    if (!IgnoredOrUsed(event))
    {
        if (m_Stack.size() > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                        "balanced)");
        else if (m_PoppedTooMuch)
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                        "balanced)");
    }
    Reset();
}

void GUIClip::Reset()
{
    m_Stack.clear();
    m_Matrix.SetIdentity();
    m_PoppedTooMuch = false;
}

void GUIClip::Push(const InputEvent&, const Rectf& screenRect, const Vector2f& scrollOffset,
                   const Vector2f& renderOffset, bool resetOffset)
{
    const Vector2f parent = (m_Stack.empty() || resetOffset) ? Vector2f(0.0f, 0.0f) : m_Stack.back().offset;
    const Rectf onScreen(screenRect.x + parent.x, screenRect.y + parent.y, screenRect.width, screenRect.height);
    const Vector2f offset(onScreen.x + scrollOffset.x + renderOffset.x, onScreen.y + scrollOffset.y + renderOffset.y);
    m_Stack.push_back({onScreen, offset});
}

void GUIClip::Pop(const InputEvent&)
{
    if (m_Stack.size() <= 1)
    {
        m_PoppedTooMuch = true;
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
}

void GUIClip::SetMatrix(const InputEvent&, const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
}

Vector2f GUIClip::Clip(const Vector2f& absolute) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    return Vector2f(absolute.x - m_Stack.back().offset.x, absolute.y - m_Stack.back().offset.y);
}

Vector2f GUIClip::Unclip(const Vector2f& clipped) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    return Vector2f(clipped.x + m_Stack.back().offset.x, clipped.y + m_Stack.back().offset.y);
}

Rectf GUIClip::Unclip(const Rectf& clipped) const
{
    if (m_Stack.empty())
        return Rectf();
    const Vector2f& offset = m_Stack.back().offset;
    return Rectf(clipped.x + offset.x, clipped.y + offset.y, clipped.width, clipped.height);
}

Rectf GUIClip::GetVisibleRect() const
{
    if (m_Stack.empty())
        return Rectf();
    const Entry& top = m_Stack.back();
    return Rectf(top.screenRect.x - top.offset.x, top.screenRect.y - top.offset.y, top.screenRect.width,
                 top.screenRect.height);
}

// Windows

GUIWindow* GUIWindowList::Find(int32_t id)
{
    for (GUIWindow& window : windows)
        if (window.id == id)
            return &window;
    return nullptr;
}

ObjectGUIState::ObjectGUIState() = default;
ObjectGUIState::~ObjectGUIState() = default;

// The state

void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf::white();
    m_Enabled = true;
    m_Changed = false;
    m_Depth = 1;
    m_ObjectState = &objectState;
    m_ObjectState->m_NextControlIndex = 0;
    m_NamedControls.clear();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_ObjectState = nullptr;
    if (m_OnGUIDepth > 0)
        --m_OnGUIDepth;
}

InputEvent& GUIState::GetEvent()
{
    if (m_CurrentEvent != nullptr)
        return *m_CurrentEvent;
    gIgnoredEvent = InputEvent();
    return gIgnoredEvent;
}

int GUIState::GetControlID(int, int, const Rectf*)
{
    // Inside OnGUI the n-th control of a pass gets the id the n-th control had before; new controls and
    // calls outside OnGUI take the permanent counter.
    int id;
    if (m_ObjectState != nullptr)
    {
        std::vector<int32_t>& ids = m_ObjectState->m_ControlIDs;
        if (m_ObjectState->m_NextControlIndex >= ids.size())
            ids.push_back(m_Eternal.permanentIDCounter++);
        id = ids[m_ObjectState->m_NextControlIndex++];
    }
    else
    {
        id = m_Eternal.permanentIDCounter++;
    }
    if (!m_NextControlName.empty())
    {
        m_NamedControls[m_NextControlName] = {id, m_CurrentWindow};
        m_NextControlName.clear();
    }
    return id;
}

void GUIState::SetNextControlName(const std::string& name)
{
    m_NextControlName = name;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    for (const auto& named : m_NamedControls)
        if (named.second.id == m_KeyboardControl && m_KeyboardControl != 0)
            return named.first;
    return std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    const auto found = m_NamedControls.find(name);
    if (found == m_NamedControls.end())
    {
        m_KeyboardControl = 0;
        m_Windows.focusedWindow = -1;
        return;
    }
    m_KeyboardControl = found->second.id;
    m_Windows.focusedWindow = found->second.window;
}

int GUIState::GetEventType(const InputEvent& event) const
{
    const int type = event.type;
    if (!m_Enabled)
        return (type == kGUIRepaint || type == kGUILayout || type == kGUIUsed) ? type : kGUIIgnore;
    if (m_PassAllEvents || type > kGUIDragPerform)
        return type;
    if (type == kGUIMouseDown || type == kGUIMouseUp || type == kGUIDragUpdated || type == kGUIDragPerform)
        return kGUIIgnore;
    return type;
}

int GUIState::GetEventTypeForControl(const InputEvent& event, int controlID) const
{
    const int type = event.type;
    const int hot = m_Eternal.hotControl;
    if (hot == 0)
        return GetEventType(event);
    if (type >= kGUIKeyDown && type <= kGUIScrollWheel)
    {
        if (!m_Enabled)
            return kGUIIgnore;
        if (!m_PassAllEvents && controlID != hot)
            return controlID == m_KeyboardControl ? type : kGUIIgnore;
        return type;
    }
    if (type >= kGUIMouseDown && type <= kGUIMouseDrag)
    {
        if (!m_Enabled)
            return kGUIIgnore;
        if (!m_PassAllEvents)
            return controlID == hot ? type : kGUIIgnore;
        return type;
    }
    return type;
}

void GUIState::DoLabel(const Rectf& rect, const GUIContent& content, const GUIStyle* style)
{
    InputEvent& event = GetEvent();
    if (event.type != kGUIRepaint)
        return;
    if (style != nullptr)
        style->Draw(*this, rect, content, false, false, false, false);
    if (!content.m_Tooltip.IsEmpty() && Contains(rect, event.mousePosition) &&
        Contains(m_Clip.GetVisibleRect(), event.mousePosition))
        m_MouseTooltip = content.m_Tooltip.ToU16String();
}

bool GUIState::DoButton(const Rectf& rect, const GUIContent& content, const GUIStyle* style)
{
    const int id = GetControlID(kButtonHint, 1, &rect);
    InputEvent& event = GetEvent();
    switch (GetEventTypeForControl(event, id))
    {
    case kGUIMouseDown:
        if (Contains(rect, event.mousePosition))
        {
            m_Eternal.hotControl = id;
            event.type = kGUIUsed;
        }
        return false;
    case kGUIMouseUp:
        if (m_Eternal.hotControl != id)
            return false;
        m_Eternal.hotControl = 0;
        event.type = kGUIUsed;
        return Contains(rect, event.mousePosition);
    case kGUIRepaint:
        if (style != nullptr)
            style->DrawWithControlID(*this, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

bool GUIState::DoToggle(const Rectf& rect, int controlID, bool value, const GUIContent& content,
                        const GUIStyle* style)
{
    InputEvent& event = GetEvent();
    switch (GetEventTypeForControl(event, controlID))
    {
    case kGUIMouseDown:
        if (Contains(rect, event.mousePosition))
        {
            m_Eternal.hotControl = controlID;
            event.type = kGUIUsed;
        }
        break;
    case kGUIMouseUp:
        if (m_Eternal.hotControl == controlID)
        {
            m_Eternal.hotControl = 0;
            event.type = kGUIUsed;
            if (Contains(rect, event.mousePosition))
            {
                value = !value;
                m_Changed = true;
            }
        }
        break;
    case kGUIRepaint:
        if (style != nullptr)
            style->DrawWithControlID(*this, rect, content, controlID, value);
        break;
    default:
        break;
    }
    return value;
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
    GUIWindow* window = m_Windows.Find(id);
    if (window == nullptr)
    {
        int32_t lowest = 0;
        for (const GUIWindow& other : m_Windows.windows)
            lowest = std::min(lowest, other.depth);
        m_Windows.windows.push_back({id, rect, m_Windows.windows.empty() ? 0 : lowest - 1, false});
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
    GUIWindow* window = m_Windows.Find(id);
    if (window == nullptr)
        return;
    int32_t lowest = window->depth;
    for (const GUIWindow& other : m_Windows.windows)
        lowest = std::min(lowest, other.depth);
    window->depth = lowest - 1;
}

void GUIState::BringWindowToBack(int id)
{
    GUIWindow* window = m_Windows.Find(id);
    if (window == nullptr)
        return;
    int32_t highest = window->depth;
    for (const GUIWindow& other : m_Windows.windows)
        highest = std::max(highest, other.depth);
    window->depth = highest + 1;
}

Rectf GUIState::GetWindowRect(int id)
{
    const GUIWindow* window = m_Windows.Find(id);
    return window != nullptr ? window->rect : Rectf();
}

void GUIState::MoveWindow(int id, const Rectf& rect)
{
    GUIWindow* window = m_Windows.Find(id);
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
        gGUIState = new GUIState();
    return *gGUIState;
}

void ResetGUIState()
{
    delete gGUIState;
    gGUIState = nullptr;
}

// Built-in assets

namespace
{
InstanceID gBlitMaterial = 0;
InstanceID gBlendMaterial = 0;
bool gClipTextureInitialized = false;

Halvo::Material* GetOrMakeMaterial(InstanceID& slot, const char* shaderName)
{
    if (slot != 0)
    {
        if (Halvo::Material* live = dynamic_cast<Halvo::Material*>(Object::FindLoadedObjectByID(slot)))
            return live;
    }
    Halvo::Material* material = static_cast<Halvo::Material*>(
        Object::CreateByClassID(CLASS_Material, 0, kMemDefault, CreateAndRegister));
    if (material == nullptr)
        return nullptr;
    // Made by the engine, never saved with a scene.
    material->SetHideFlags(4);
    material->SetShader(
        static_cast<Shader*>(ResourceManager::GetResource(GetResourceManager(), CLASS_Shader, shaderName)));
    slot = material->GetInstanceID();
    return material;
}
} // namespace

Halvo::Material* GetGUIBlitMaterial()
{
    return GetOrMakeMaterial(gBlitMaterial, "Internal-GUITextureBlit.shader");
}

Halvo::Material* GetGUIBlendMaterial()
{
    return GetOrMakeMaterial(gBlendMaterial, "Internal-GUITextureClip.shader");
}

void InitializeGUIClipTexture()
{
    // The texture itself comes with the GUI's drawing; what callers rely on is that it is made once.
    gClipTextureInitialized = true;
}

bool IsGUIClipTextureInitialized()
{
    return gClipTextureInitialized;
}
