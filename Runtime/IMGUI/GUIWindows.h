#pragma once
// Floating windows of the immediate-mode GUI. A script declares each window in every pass of its OnGUI
// (DoWindow); the list remembers the windows across frames in front-to-back order, hands input to the
// window under the pointer or to the focused one, lets the user drag them and calls each window's
// function for layout and drawing. The list lives in the GUI manager's keyboard state between dispatches
// and is lent to the GUI state during one. Windows hold their script's function, skin and style through
// GC handles from a declaration to the end of the pass (a layout pass keeps them for the pass after it).
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"

struct GUIContent;
struct GUIState;
struct GUIStyle;
typedef struct _MonoObject MonoObject;

struct GUIWindow
{
    GUIWindow() = default;
    // Releases the handles.
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    int32_t m_ID = 0;
    // The controls of the window function, apart from those of the script that declares the window.
    ScriptGUIState m_Controls;
    // In the coordinates of the OnGUI that declared it.
    Rectf m_Rect;
    // Front is lowest; 0, 1, 2 ... after every sort.
    int32_t m_Depth = 0;
    UTF16String m_Title;
    UTF16String m_Tooltip;
    // Texture instance id; 0 for none.
    int32_t m_Image = 0;
    // Declared in the current layout pass.
    bool m_Touched = false;
    // Dragged or moved by layout: the next declaration keeps this rect.
    bool m_Moved = false;
    bool m_ForceRect = false;
    // GC handles; 0 for none.
    uint32_t m_Function = 0;
    uint32_t m_Skin = 0;
    uint32_t m_Style = 0;
    ColorRGBAf m_Color = ColorRGBAf::white();
    ColorRGBAf m_BackgroundColor = ColorRGBAf::white();
    ColorRGBAf m_ContentColor = ColorRGBAf::white();
    bool m_Enabled = true;
    Matrix4x4f m_Matrix;
    // How many calls of this window's function are running; a window removed meanwhile is freed after.
    int32_t m_Running = 0;

    void ReleaseHandles();
};

struct GUIWindowList
{
    GUIWindowList() = default;
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    // Owned; sorted by depth after every sort, front first.
    std::vector<GUIWindow*> windows;
    int32_t focusedWindow = -1;
    bool needsSort = false;
    // The window whose function runs; null outside window functions.
    GUIWindow* currentWindow = nullptr;
    // Removed while their function ran; freed when it returns.
    std::vector<GUIWindow*> retired;
    // The ids each running pass walks, outer passes first.
    std::vector<int32_t> passIDs;

    // Null when no window has the id; valid until the window is removed by a layout pass.
    GUIWindow* Find(int32_t id) const;
    // Stable by depth, then depths renumbered from 0.
    void Sort();
    void ReleaseHandles();
    // Out of the list; freed now, or when its running function returns.
    void Remove(GUIWindow* window);
};

// How windows reach scripts; the scripting host installs it. Without it no window function runs.
struct GUIWindowScriptFunctions
{
    // Calls the managed window function through the cached GUI.CallWindowDelegate; false when it threw
    // (the exception is reported by the caller's invocation).
    bool (*callWindowFunction)(MonoObject* function, int id, MonoObject* skin, bool forceRect, float width,
                               float height, MonoObject* style) = nullptr;
    // The native record behind a managed style; null when there is none.
    const GUIStyle* (*nativeStyle)(MonoObject* style) = nullptr;
};
void SetGUIWindowScriptFunctions(const GUIWindowScriptFunctions& functions);
const GUIWindowScriptFunctions& GetGUIWindowScriptFunctions();

namespace GUIWindows
{
// Declares the window for this pass (making the list and the window on first use) and answers its rect.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, MonoObject* function,
               const GUIContent& title, MonoObject* style, MonoObject* skin, bool forceRect);
// The window pass of the current event: input goes to windows here; layout marks start here.
void BeginWindows(GUIState& state, bool clipAround);
// Layout removes undeclared windows and lays the others out; repaint draws them back to front.
void EndWindows(GUIState& state);
// Inside a window function only: a press in rect (window coordinates) starts dragging the window.
void DragWindow(GUIState& state, const Rectf& rect);
void FocusWindow(GUIState& state, int id);
void UnfocusWindow(GUIState& state);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
// All zeros when no window has the id.
Rectf GetWindowRect(const GUIState& state, int id);
// Takes the rect and marks the window moved when it differs from the window's own.
void MoveWindow(GUIState& state, int id, const Rectf& rect);
// Null when no window has the focused id.
GUIWindow* GetFocusedWindow(const GUIState& state);
// The id of the window whose function runs; -1 outside window functions.
int32_t GetCurrentWindowID(const GUIState& state);
} // namespace GUIWindows
