/*
 * Runs GUI events for two sets of managed cases and reports the windows and texture draws that
 * result. The window calls dispatch an event straight to the manager and read the window list; the
 * control calls go through the manager's queue and can record draws in a backend that renders
 * nothing. Both share one installed script pass and one GUI state. The first window event resets
 * that state and marks the manager as owned, which decides at the stop whether the manager is
 * removed or left.
 */
#include "tests/Managed/GUIPassHostServices.h"

#include <climits>
#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptGUIPass.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/Color.h"
#include "core-math/Rect.h"

namespace
{
// Holds plain values and instance ids, so entries outlive the objects that were drawn.
struct RecordedDraw
{
    Rectf screenRect;
    Rectf sourceRect;
    int textureID;
    int materialID;
    ColorRGBA32 color;
};

// Keeps what scripts draw, the region draws with their source rectangles.
class RecordingBackend : public GUITextureDrawingBackend
{
public:
    // The matrix calls are empty because nothing is rendered: rectangles are stored exactly as the
    // caller passed them.
    void SaveMatrices() override {}
    void RestoreMatrices() override {}
    void LoadPixelMatrix() override {}
    void DrawTexture(const Rectf& rect, Texture& texture, ColorRGBA32 color, Halvo::Material* material) override
    {
        // The full source rectangle makes a plain draw look the same in the list as a region draw
        // that covers the whole texture.
        DrawTextureRegion(rect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
    }
    void DrawTextureRegion(const Rectf& rect, Texture& texture, const Rectf& source, int, int, int, int,
                           ColorRGBA32 color, Halvo::Material* material) override
    {
        // The draw is not passed on to the saved backend, so nothing reaches it while recording. A
        // missing material is stored as id 0.
        draws.push_back({rect, source, texture.GetInstanceID(), material != nullptr ? material->GetInstanceID() : 0,
                         color});
    }
    std::vector<RecordedDraw> draws;
};

RecordingBackend gRecorder;
GUITextureDrawingBackend* gSavedBackend = nullptr;
bool gRecording = false;
bool gPassInstalled = false;
// The window cases own the manager they make (and remove it at tear-down); the control cases leave it to
// the behaviours that joined it.
bool gManagerOwned = false;

// Shared by both sets of calls, so whichever comes first installs the pass. It does not touch
// gManagerOwned, which leaves ownership to the window calls.
void EnsurePass()
{
    if (gPassInstalled)
        return;
    gPassInstalled = true;
    CreateGUIManager();
    InstallScriptGUIPass();
}

// Leaves the click count to the caller; of the two senders, the window one sets it.
InputEvent MakeEvent(int type, float x, float y, int button, float deltaX, float deltaY)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(deltaX, deltaY);
    event.button = button;
    return event;
}

// The two event types that the window send treats specially; other numbers pass through unchanged.
const int kMouseDown = 0;
const int kRepaint = 7;

// HalvoCases.GUIPass: one event through the manager's dispatch, a repaint in paint order, anything else in
// event order. The first one starts from the GUI state the engine makes at start.
void GUIPass_Send(int type, float x, float y, int button)
{
    // Taken on the first send after start or stop. Later sends skip the reset, so GUI state
    // carries over from one event to the next, as a press followed by a release needs. Ownership
    // is taken even if a control call made the manager earlier.
    if (!gManagerOwned)
    {
        gManagerOwned = true;
        EnsurePass();
        ResetGUIState();
    }
    InputEvent event = MakeEvent(type, x, y, button, 0, 0);
    // Type 0 goes out with click count 1, and other types with 0, so a double click cannot be sent
    // this way.
    event.clickCount = type == kMouseDown ? 1 : 0;
    // Goes past the queue. Type 7 passes false for paint order; type 0, for example, passes true
    // for event order.
    GetGUIManager().DispatchEvent(event, type != kRepaint);
}

// A new GUI state, as the engine makes it at start.
void GUIPass_ResetState()
{
    // Does not change ownership, so a reset before the first send is followed by another one
    // inside that send.
    ResetGUIState();
}

// The window list of the running dispatch, else the one kept between dispatches.
const GUIWindowList* Windows()
{
    // Inside a dispatch the running state may hold the list, so it is tried first. The result can
    // be null and belongs to the GUI code; callers here look it up afresh on each call and do not
    // keep it.
    if (GUIState* state = GetGUIStatePtr())
    {
        if (state->m_Windows != nullptr)
            return state->m_Windows;
    }
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? manager->GetKeyboardState().m_Windows : nullptr;
}

int GUIPass_WindowDepth(int id)
{
    const GUIWindowList* list = Windows();
    const GUIWindow* window = list != nullptr ? list->Find(id) : nullptr;
    // INT_MIN marks an unknown window, because 0 could be a real depth.
    return window != nullptr ? window->m_Depth : INT_MIN;
}

int GUIPass_WindowCount()
{
    const GUIWindowList* list = Windows();
    // 0 covers both an empty list and no list at all.
    return list != nullptr ? static_cast<int>(list->windows.size()) : 0;
}

int GUIPass_FocusedWindow()
{
    const GUIWindowList* list = Windows();
    // INT_MIN means there is no list; otherwise the list's own value is passed on unchanged.
    return list != nullptr ? list->focusedWindow : INT_MIN;
}

void GUIPass_WindowRect(int id, Rectf* rect)
{
    // An unknown id gives an all-zero rectangle, which a window of zero size at the origin would
    // give too; the window's depth tells the two apart.
    const GUIWindowList* list = Windows();
    const GUIWindow* window = list != nullptr ? list->Find(id) : nullptr;
    *rect = window != nullptr ? window->m_Rect : Rectf(0, 0, 0, 0);
}

// HalvoCases.GUIPassHost: events queued and run as the player runs them, a layout pass before each.
void GUIPassHost_Start()
{
    EnsurePass();
}

void GUIPassHost_Send(int type, float x, float y, float deltaX, float deltaY)
{
    EnsurePass();
    // The button is fixed at 0, since the managed call has no parameter for it.
    GUIManager::QueueEvent(MakeEvent(type, x, y, 0, deltaX, deltaY));
    GUIManager::DoGUIEvents();
}

void GUIPassHost_Repaint()
{
    EnsurePass();
    GUIManager::Repaint();
}

int GUIPassHost_GetHotControl()
{
    return GetGUIRunState().m_HotControl;
}

void GUIPassHost_SetHotControl(int id)
{
    GetGUIRunState().m_HotControl = id;
}

void GUIPassHost_RecordTextureDraws()
{
    // Saves the former backend on the first call alone. Saving again would store the recorder's
    // own address and lose the backend that the stop must restore.
    if (!gRecording)
    {
        gSavedBackend = GetGUITextureDrawingBackend();
        SetGUITextureDrawingBackend(&gRecorder);
        gRecording = true;
    }
    // Runs on each call, so a case can start a fresh list between passes without stopping the
    // recording.
    gRecorder.draws.clear();
}

int GUIPassHost_TextureDrawCount()
{
    return static_cast<int>(gRecorder.draws.size());
}

// The draw at index: screen and source rectangles, texture and material ids, colour as r | g << 8 | ...
bool GUIPassHost_TextureDraw(int index, Rectf* screenRect, Rectf* sourceRect, int* textureID, int* materialID,
                             unsigned* color)
{
    // The index is checked before the cast to size_t, where -1 would become a huge value. On false
    // the outputs are not written.
    if (index < 0 || index >= static_cast<int>(gRecorder.draws.size()))
        return false;
    const RecordedDraw& draw = gRecorder.draws[static_cast<size_t>(index)];
    *screenRect = draw.screenRect;
    *sourceRect = draw.sourceRect;
    *textureID = draw.textureID;
    *materialID = draw.materialID;
    *color = draw.color.GetUInt32();
    return true;
}
// What scripts cannot set on a style: its fixed size and its normal background (a texture or none).
void GUIPassHost_SetStyleLook(MonoObject* managedStyle, float fixedWidth, float fixedHeight,
                              ScriptingObjectWrapper* background)
{
    // A null style object, or one without a native style behind it, is ignored without an error.
    GUIStyle* style = managedStyle != nullptr ? static_cast<GUIStyle*>(GetNativePointerField(managedStyle)) : nullptr;
    if (style == nullptr)
        return;
    style->m_FixedWidth = fixedWidth;
    style->m_FixedHeight = fixedHeight;
    style->m_Normal.m_Background = background != nullptr ? GetInstanceIDFromScriptingWrapper(background) : 0;
}
} // namespace

void RegisterGUIPassHostServices()
{
    // The runtime finds these by the class and method name in the string, so renaming a managed
    // method means changing its string here too.
    mono_add_internal_call("HalvoCases.GUIPass::Send", reinterpret_cast<void*>(&GUIPass_Send));
    mono_add_internal_call("HalvoCases.GUIPass::ResetState", reinterpret_cast<void*>(&GUIPass_ResetState));
    mono_add_internal_call("HalvoCases.GUIPass::WindowDepth", reinterpret_cast<void*>(&GUIPass_WindowDepth));
    mono_add_internal_call("HalvoCases.GUIPass::WindowCount", reinterpret_cast<void*>(&GUIPass_WindowCount));
    mono_add_internal_call("HalvoCases.GUIPass::FocusedWindow", reinterpret_cast<void*>(&GUIPass_FocusedWindow));
    mono_add_internal_call("HalvoCases.GUIPass::WindowRect", reinterpret_cast<void*>(&GUIPass_WindowRect));
    mono_add_internal_call("HalvoCases.GUIPassHost::Start", reinterpret_cast<void*>(&GUIPassHost_Start));
    mono_add_internal_call("HalvoCases.GUIPassHost::Send", reinterpret_cast<void*>(&GUIPassHost_Send));
    mono_add_internal_call("HalvoCases.GUIPassHost::Repaint", reinterpret_cast<void*>(&GUIPassHost_Repaint));
    mono_add_internal_call("HalvoCases.GUIPassHost::GetHotControl",
                           reinterpret_cast<void*>(&GUIPassHost_GetHotControl));
    mono_add_internal_call("HalvoCases.GUIPassHost::SetHotControl",
                           reinterpret_cast<void*>(&GUIPassHost_SetHotControl));
    mono_add_internal_call("HalvoCases.GUIPassHost::RecordTextureDraws",
                           reinterpret_cast<void*>(&GUIPassHost_RecordTextureDraws));
    mono_add_internal_call("HalvoCases.GUIPassHost::TextureDrawCount",
                           reinterpret_cast<void*>(&GUIPassHost_TextureDrawCount));
    mono_add_internal_call("HalvoCases.GUIPassHost::TextureDraw", reinterpret_cast<void*>(&GUIPassHost_TextureDraw));
    mono_add_internal_call("HalvoCases.GUIPassHost::SetStyleLook", reinterpret_cast<void*>(&GUIPassHost_SetStyleLook));
}

// Undoes the set-up by flags, so parts that never started are skipped and a new run can set them
// up again.
void StopGUIPassHostServices()
{
    if (gRecording)
    {
        SetGUITextureDrawingBackend(gSavedBackend);
        gRecording = false;
        gRecorder.draws.clear();
    }
    if (gPassInstalled)
    {
        UninstallScriptGUIPass();
        gPassInstalled = false;
    }
    // Comes after the pass is uninstalled, so the pass is out before its manager goes. If no
    // window event was sent, this is skipped and the manager stays.
    if (gManagerOwned)
    {
        gManagerOwned = false;
        ResetGUIState();
        CleanupGUIManager();
    }
}
