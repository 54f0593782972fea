#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
GUIManager* gGUIManager = nullptr;
GUIEventCallback gScriptDispatch = nullptr;
GUIRepaintCallback gScriptRepaint = nullptr;
} // namespace

void SetGUIScriptPass(GUIEventCallback dispatch, GUIRepaintCallback repaint)
{
    gScriptDispatch = dispatch;
    gScriptRepaint = repaint;
}

namespace
{
// Room for the events of a busy frame, so queueing between frames does not allocate.
const size_t kReservedEvents = 64;
} // namespace

GUIManager::GUIManager()
    : m_DidGUIUseLastEvent(false), m_DidGUIWindowsEatLastEvent(false), m_CursorFlashTimeOffset(0.0f)
{
    m_Events.reserve(kReservedEvents);
}

GUIManager::~GUIManager() = default;

void GUIManager::QueueEvent(const InputEvent& event)
{
    if (gGUIManager != nullptr)
        gGUIManager->m_Events.push_back(event);
}

size_t GUIManager::GetQueuedEventCount()
{
    return gGUIManager != nullptr ? gGUIManager->m_Events.size() : 0;
}

const InputEvent* GUIManager::GetQueuedEvent(size_t index)
{
    if (gGUIManager == nullptr || index >= gGUIManager->m_Events.size())
        return nullptr;
    return &gGUIManager->m_Events[index];
}

void GUIManager::DoGUIEvents()
{
    TraceServiceCall("GUIManager::DoGUIEvents");
    if (gGUIManager == nullptr)
        return;
    gGUIManager->m_DidGUIUseLastEvent = false;
    // A callback may queue events (kept for the next dispatch) or change the callbacks: run over what was
    // there at the start, each event copied out as the queue may move.
    const size_t count = gGUIManager->m_Events.size();
    const std::vector<GUIEventCallback> callbacks = gGUIManager->m_EventCallbacks;
    for (size_t i = 0; i < count; ++i)
    {
        const InputEvent event(gGUIManager->m_Events[i]);
        bool used = false;
        for (GUIEventCallback callback : callbacks)
            used = callback(event) || used;
        if (gScriptDispatch != nullptr)
            used = gScriptDispatch(event) || used;
        gGUIManager->m_DidGUIUseLastEvent = used;
    }
    std::vector<InputEvent>& events = gGUIManager->m_Events;
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
}

bool GUIManager::GetDidGUIUseLastEvent()
{
    return gGUIManager != nullptr && gGUIManager->m_DidGUIUseLastEvent;
}

void GUIManager::Repaint()
{
    TraceServiceCall("GUIManager::Repaint");
    if (gGUIManager == nullptr)
        return;
    InputManager* input = GetInputManager<InputManager>();
    if (input != nullptr)
        input->SetTextFieldInput(false);
    // A callback may add or remove callbacks: run a copy.
    const std::vector<GUIRepaintCallback> callbacks = gGUIManager->m_RepaintCallbacks;
    for (GUIRepaintCallback callback : callbacks)
        callback();
    if (gScriptRepaint != nullptr)
        gScriptRepaint();
}

void GUIManager::AddRepaintCallback(GUIRepaintCallback callback)
{
    if (gGUIManager == nullptr || callback == nullptr)
        return;
    std::vector<GUIRepaintCallback>& callbacks = gGUIManager->m_RepaintCallbacks;
    if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
}

void GUIManager::RemoveRepaintCallback(GUIRepaintCallback callback)
{
    if (gGUIManager == nullptr)
        return;
    std::vector<GUIRepaintCallback>& callbacks = gGUIManager->m_RepaintCallbacks;
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

void GUIManager::AddEventCallback(GUIEventCallback callback)
{
    if (gGUIManager == nullptr || callback == nullptr)
        return;
    std::vector<GUIEventCallback>& callbacks = gGUIManager->m_EventCallbacks;
    if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
}

void GUIManager::RemoveEventCallback(GUIEventCallback callback)
{
    if (gGUIManager == nullptr)
        return;
    std::vector<GUIEventCallback>& callbacks = gGUIManager->m_EventCallbacks;
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

void GUIManager::SetDidGUIWindowsEatLastEvent(bool eaten)
{
    if (gGUIManager != nullptr)
        gGUIManager->m_DidGUIWindowsEatLastEvent = eaten;
}

bool GUIManager::GetDidGUIWindowsEatLastEvent()
{
    return gGUIManager != nullptr && gGUIManager->m_DidGUIWindowsEatLastEvent;
}

float GUIManager::GetCursorFlashTimeOffset()
{
    return gGUIManager != nullptr ? gGUIManager->m_CursorFlashTimeOffset : 0.0f;
}

void GUIManager::SetCursorFlashTimeOffset(float offset)
{
    if (gGUIManager != nullptr)
        gGUIManager->m_CursorFlashTimeOffset = offset;
}

void InitGUIManager()
{
    if (gGUIManager == nullptr)
        gGUIManager = HALVO_NEW(GUIManager, kMemDefault)();
}

void CleanupGUIManager()
{
    HALVO_DELETE(gGUIManager, kMemDefault);
    gGUIManager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return gGUIManager;
}
