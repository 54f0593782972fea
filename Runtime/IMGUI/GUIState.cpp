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
bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

const int kButtonHint = 2001146706;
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
            m_EternalGUIState->m_HotControl = id;
            event.type = kGUIUsed;
        }
        return false;
    case kGUIMouseUp:
        if (m_EternalGUIState->m_HotControl != id)
            return false;
        m_EternalGUIState->m_HotControl = 0;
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
            m_EternalGUIState->m_HotControl = controlID;
            event.type = kGUIUsed;
        }
        break;
    case kGUIMouseUp:
        if (m_EternalGUIState->m_HotControl == controlID)
        {
            m_EternalGUIState->m_HotControl = 0;
            event.type = kGUIUsed;
            if (Contains(rect, event.mousePosition))
            {
                value = !value;
                m_Changed = 1;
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
