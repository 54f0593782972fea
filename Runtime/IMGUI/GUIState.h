#pragma once
// The state of the immediate-mode GUI while OnGUI code runs: colours and flags, tooltips, control ids and
// keyboard focus, the clip stack, the window list and the current event, with the filters through which
// scripts and controls read the event's type. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

struct GUIContent;
struct GUIStyle;
struct GUIWindowList;
typedef struct _MonoObject MonoObject;

// Event types the GUI itself gives a meaning to.
enum GUIEventType
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUIRepaint = 7,
    kGUILayout = 8,
    kGUIDragUpdated = 9,
    kGUIDragPerform = 10,
    kGUIIgnore = 11,
    kGUIUsed = 12,
};

typedef std::optional<std::u16string> GUIText;

// The one state of the process (GetGUIState). Each OnGUI call begins and ends it; the GUI manager lends it
// the keyboard focus, the named controls and the window list for each dispatch.
struct GUIState
{
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    int32_t m_KeyboardControl = 0;
    // Lent by the GUI manager during a dispatch; made here on first use otherwise.
    GUINamedControls* m_NamedControls = nullptr;
    GUIWindowList* m_Windows = nullptr;
    ColorRGBAf m_Color = ColorRGBAf::white();
    ColorRGBAf m_BackgroundColor = ColorRGBAf::white();
    ColorRGBAf m_ContentColor = ColorRGBAf::white();
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    // While 0 no control draws with keyboard focus.
    int32_t m_ShowKeyboardFocus = 1;
    std::optional<std::string> m_NextControlName;
    GUIText m_MouseTooltip;
    GUIText m_KeyboardTooltip;
    // The list of the script whose OnGUI runs; null outside OnGUI.
    ScriptGUIState* m_ObjectGUIState = nullptr;
    GUIClipState m_Clip;
    int32_t m_MouseUsed = 0;
    GUIRunState* m_EternalGUIState;
    // What all GUI code reads and writes: the state's own record until the managed master event's.
    InputEvent* m_CurrentEvent;
    // How many OnGUI calls are running.
    int32_t m_OnGUIDepth = 0;

    // Makes the managed master event current, then copies the event into the current record.
    void SetEvent(const InputEvent& event);
    // Null points back at the state's own record.
    void SetCurrentEventRecord(InputEvent* event);
    bool OwnsCurrentEvent() const { return m_CurrentEvent == m_OwnEvent; }

    void BeginOnGUI(ScriptGUIState& objectState);
    void EndOnGUI();

    InputEvent& GetEvent() { return *m_CurrentEvent; }

    void SetMouseTooltip(const std::u16string& tooltip) { m_MouseTooltip = tooltip; }
    void SetKeyboardTooltip(const std::u16string& tooltip) { m_KeyboardTooltip = tooltip; }

    int GetControlID(int hint, int focusType, const Rectf* rect);
    void SetNextControlName(const std::string& name);
    std::string GetNameOfFocusedControl() const;
    void FocusKeyboardControl(const std::string& name);
    // The keyboard control that Tab or Shift+Tab gives over the lists (0 when none has a focusable one).
    void MoveKeyboardFocus(ScriptGUIState* const* lists, size_t count, bool forward);
    GUINamedControls& GetOrCreateNamedControls();
    GUIWindowList& GetOrCreateWindows();

    int GetEventType(const InputEvent& event) const;
    int GetEventTypeForControl(const InputEvent& event, int controlID) const;


private:
    InputEvent* m_OwnEvent;
};

// The global state; made by CreateGUIState (the GUI manager's start), or on first use where no manager
// made it.
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
void CreateGUIState();
void DestroyGUIState();
// Back to a fresh state (tests).
void ResetGUIState();

// Makes the managed master event current (installed by the scripting host; null does nothing).
void SetGUIMasterEventFunction(void (*makeMasterEventCurrent)());

// Built-in GUI assets, made on first use (GUIClipTexture.cpp).
namespace Halvo
{
class Material;
}
Halvo::Material* GetGUIBlitMaterial();
Halvo::Material* GetGUIBlendMaterial();
void InitializeGUIClipTexture();
bool IsGUIClipTextureInitialized();
