#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
GUIManager* gGUIManager = nullptr;
}

GUIManager::GUIManager() : m_DidGUIUseLastEvent(false) {}

GUIManager::~GUIManager() = default;

void GUIManager::DoGUIEvents()
{
    TraceServiceCall("GUIManager::DoGUIEvents");
    if (gGUIManager != nullptr)
        gGUIManager->m_DidGUIUseLastEvent = false;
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
