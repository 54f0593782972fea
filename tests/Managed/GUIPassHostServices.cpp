#include "tests/Managed/GUIPassHostServices.h"

#include <climits>

#include <mono/metadata/loader.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/ScriptGUIPass.h"
#include "core-math/Rect.h"

namespace
{
bool gWorldMade = false;

void MakeWorld()
{
    if (gWorldMade)
        return;
    gWorldMade = true;
    InitGUIManager();
    ResetGUIState();
    InstallScriptGUIPass();
}

const int kRepaint = 7;

// One event through the manager's dispatch: a repaint in paint order, anything else in event order.
void GUIPass_Send(int type, float x, float y, int button)
{
    MakeWorld();
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.button = button;
    event.clickCount = type == 0 ? 1 : 0;
    GetGUIManager().DispatchEvent(event, type != kRepaint);
}

// A new GUI state, as the engine makes it at start.
void GUIPass_ResetState()
{
    ResetGUIState();
}

// The window list of the running dispatch, else the one kept between dispatches.
const GUIWindowList* Windows()
{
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
    return window != nullptr ? window->m_Depth : INT_MIN;
}

int GUIPass_WindowCount()
{
    const GUIWindowList* list = Windows();
    return list != nullptr ? static_cast<int>(list->windows.size()) : 0;
}

int GUIPass_FocusedWindow()
{
    const GUIWindowList* list = Windows();
    return list != nullptr ? list->focusedWindow : INT_MIN;
}

void GUIPass_WindowRect(int id, Rectf* rect)
{
    const GUIWindowList* list = Windows();
    const GUIWindow* window = list != nullptr ? list->Find(id) : nullptr;
    *rect = window != nullptr ? window->m_Rect : Rectf(0, 0, 0, 0);
}
} // namespace

void RegisterGUIPassHostServices()
{
    mono_add_internal_call("HalvoCases.GUIPass::Send", reinterpret_cast<void*>(&GUIPass_Send));
    mono_add_internal_call("HalvoCases.GUIPass::ResetState", reinterpret_cast<void*>(&GUIPass_ResetState));
    mono_add_internal_call("HalvoCases.GUIPass::WindowDepth", reinterpret_cast<void*>(&GUIPass_WindowDepth));
    mono_add_internal_call("HalvoCases.GUIPass::WindowCount", reinterpret_cast<void*>(&GUIPass_WindowCount));
    mono_add_internal_call("HalvoCases.GUIPass::FocusedWindow", reinterpret_cast<void*>(&GUIPass_FocusedWindow));
    mono_add_internal_call("HalvoCases.GUIPass::WindowRect", reinterpret_cast<void*>(&GUIPass_WindowRect));
}

void StopGUIPassHostServices()
{
    if (!gWorldMade)
        return;
    gWorldMade = false;
    UninstallScriptGUIPass();
    ResetGUIState();
    CleanupGUIManager();
}
