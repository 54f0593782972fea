#pragma once
// The state of the immediate-mode GUI while OnGUI code runs: colours and flags, tooltips, control ids and
// keyboard focus, the clip stack, the window list and the current event. This is the least the script
// natives call; layout, control logic beyond buttons and toggles, and drawing are filled in later behind
// the same operations. One state for the process, made on first use. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Misc/InputEvent.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

struct GUIContent;
struct GUIStyle;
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

// The clip stack: each entry is a rectangle in screen space with the offset its contents are drawn at.
// Points cross between the top entry's space and the screen; with no entry the conversions give zeros.
class GUIClip
{
public:
    void BeginOnGUI(const InputEvent& event);
    // Logs when the pushes and pops of the pass did not balance (not for ignored or used events).
    void EndOnGUI(const InputEvent& event);
    void Reset();

    void Push(const InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    // Logs "Invalid GUIClip stack popping" and keeps the base entry when only it is left.
    void Pop(const InputEvent& event);

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    void SetMatrix(const InputEvent& event, const Matrix4x4f& matrix);

    Vector2f Clip(const Vector2f& absolute) const;
    Vector2f Unclip(const Vector2f& clipped) const;
    Rectf Unclip(const Rectf& clipped) const;
    // The top entry's visible rectangle in its own space; empty with no entry.
    Rectf GetVisibleRect() const;
    size_t GetDepth() const { return m_Stack.size(); }

private:
    struct Entry
    {
        Rectf screenRect;
        // Where the entry's origin lies on the screen.
        Vector2f offset;
    };
    std::vector<Entry> m_Stack;
    Matrix4x4f m_Matrix;
    bool m_PoppedTooMuch = false;
};

struct GUIWindow
{
    int32_t id;
    Rectf rect;
    int32_t depth;
    bool moved;
};

struct GUIWindowList
{
    std::vector<GUIWindow> windows;
    int32_t focusedWindow = -1;

    GUIWindow* Find(int32_t id);
};

// Kept across frames.
struct GUIEternalState
{
    int32_t hotControl = 0;
    int32_t permanentIDCounter = 1;
};

// Per-behaviour GUI state: the control ids its OnGUI code took, in call order, so a control keeps its id
// from one event to the next (layout caches join later).
struct ObjectGUIState
{
    ObjectGUIState();
    ~ObjectGUIState();

    std::vector<int32_t> m_ControlIDs;
    size_t m_NextControlIndex = 0;
};

typedef std::optional<std::u16string> GUIText;

struct GUIState
{
    int32_t m_KeyboardControl = 0;
    ColorRGBAf m_Color = ColorRGBAf::white();
    ColorRGBAf m_BackgroundColor = ColorRGBAf::white();
    ColorRGBAf m_ContentColor = ColorRGBAf::white();
    bool m_Enabled = true;
    bool m_Changed = false;
    int32_t m_Depth = 1;
    std::string m_NextControlName;
    GUIText m_MouseTooltip;
    GUIText m_Tooltip;
    bool m_MouseUsed = false;
    int32_t m_OnGUIDepth = 0;
    // Mouse and drag events reach the controls. Set while the events fall inside what the GUI shows; the clip
    // logic clears it when a point lies outside the visible area, and the filters then read those events as
    // ignored.
    bool m_PassAllEvents = true;
    GUIEternalState m_Eternal;
    InputEvent* m_CurrentEvent = nullptr;
    GUIClip m_Clip;
    GUIWindowList m_Windows;
    ObjectGUIState* m_ObjectState = nullptr;

    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    // The current event, or a shared ignored one when none is set.
    InputEvent& GetEvent();

    int GetControlID(int hint, int focusType, const Rectf* rect);
    void SetNextControlName(const std::string& name);
    std::string GetNameOfFocusedControl() const;
    void FocusKeyboardControl(const std::string& name);

    int GetEventType(const InputEvent& event) const;
    int GetEventTypeForControl(const InputEvent& event, int controlID) const;

    void DoLabel(const Rectf& rect, const GUIContent& content, const GUIStyle* style);
    bool DoButton(const Rectf& rect, const GUIContent& content, const GUIStyle* style);
    bool DoToggle(const Rectf& rect, int controlID, bool value, const GUIContent& content, const GUIStyle* style);

    void BeginWindows(bool setupClipping);
    void EndWindows();
    Rectf DoWindow(int id, const Rectf& rect, MonoObject* function, const GUIContent& title, MonoObject* style,
                   MonoObject* skin, bool forceRect);
    void DragWindow(const Rectf& rect);
    void BringWindowToFront(int id);
    void BringWindowToBack(int id);
    // All zeros when no window has the id.
    Rectf GetWindowRect(int id);
    void MoveWindow(int id, const Rectf& rect);

private:
    struct NamedControl
    {
        int32_t id;
        int32_t window;
    };
    std::map<std::string, NamedControl> m_NamedControls;
    int32_t m_CurrentWindow = -1;
};

GUIState& GetGUIState();
// Back to a fresh state (tests and engine teardown).
void ResetGUIState();

// Built-in GUI assets, made on first use.
namespace Halvo
{
class Material;
}
Halvo::Material* GetGUIBlitMaterial();
Halvo::Material* GetGUIBlendMaterial();
void InitializeGUIClipTexture();
bool IsGUIClipTextureInitialized();
