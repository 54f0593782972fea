/*
 * Builds and walks singly linked callback chains whose nodes come from one memory pool. Callers
 * keep the head that adding and removing return. One depth counter covers the invocations of all
 * chains: while it is above zero, removed nodes are parked on a pending list, and the outermost
 * invocation hands them back to the pool on its way out.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kEventManagerFile = "Runtime/BaseClasses/EventManager";
const int kEventPoolBubbleSize = 4096;
} // namespace

EventManager::EventManager()
    : m_Pool(false, "EventManager", static_cast<int>(sizeof(EventCallbackNode)), kEventPoolBubbleSize,
             kMemPoolAlloc),
      m_InvokeDepth(0), m_PendingRelease(nullptr), m_PendingReleaseCount(0)
{
}

EventCallbackNode* EventManager::AddEvent(EventCallback callback, void* userData, EventCallbackNode* head)
{
    if (callback == nullptr)
    {
        LogMessage("An event callback can't be null.", 0, kEventManagerFile, __LINE__, kLogModeError);
        return head;
    }
    // The pool has logged when it could not grow.
    EventCallbackNode* node = static_cast<EventCallbackNode*>(m_Pool.Allocate());
    if (node == nullptr)
        return head;
    node->userData = userData;
    node->next = head;
    node->callback = callback;
    return node;
}

EventCallbackNode* EventManager::RemoveEvent(EventCallbackNode* head, EventCallback callback, void* userData)
{
    // link is the address of the pointer that leads to the node, first the local head and then a
    // next field, so removing the first node needs no special case.
    for (EventCallbackNode** link = &head; *link != nullptr; link = &(*link)->next)
    {
        EventCallbackNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            ReleaseNode(node);
            break;
        }
    }
    return head;
}

void EventManager::InvokeEvent(EventCallbackNode* head, void* sender, int eventType)
{
    ++m_InvokeDepth;
    // The next pointer is read after the callback: a node the callback removed keeps its memory and
    // its next pointer until the outermost invocation ends.
    for (EventCallbackNode* node = head; node != nullptr; node = node->next)
    {
        if (node->callback != nullptr)
            node->callback(node->userData, sender, eventType);
    }
    // Only the outermost call gets down to 0: an invocation started inside a callback goes from 2
    // to 1 and leaves the parked nodes alone.
    if (--m_InvokeDepth == 0 && m_PendingRelease != nullptr)
        ReleasePendingNodes();
}

void EventManager::FreeEventChain(EventCallbackNode* head)
{
    EventCallbackNode* node = head;
    while (node != nullptr)
    {
        // Read before the release, which may give the node's memory back at once.
        EventCallbackNode* next = node->next;
        ReleaseNode(node);
        node = next;
    }
}

void EventManager::ReleaseNode(EventCallbackNode* node)
{
    if (m_InvokeDepth == 0)
    {
        m_Pool.Deallocate(node);
        return;
    }
    node->callback = nullptr;
    node->userData = m_PendingRelease;
    m_PendingRelease = node;
    ++m_PendingReleaseCount;
}

void EventManager::ReleasePendingNodes()
{
    // The list is detached before the walk, and each link is read before its node goes back to the
    // pool.
    EventCallbackNode* node = m_PendingRelease;
    m_PendingRelease = nullptr;
    m_PendingReleaseCount = 0;
    while (node != nullptr)
    {
        EventCallbackNode* next = static_cast<EventCallbackNode*>(node->userData);
        m_Pool.Deallocate(node);
        node = next;
    }
}

EventManager& GetEventManager()
{
    // Never destroyed: chains may still be freed by objects torn down during process exit.
    static EventManager* manager = new EventManager();
    return *manager;
}
