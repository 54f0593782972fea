#pragma once
// Per-object chains of event callbacks. An object that announces events keeps only the head of its
// chain (null when empty); the nodes of all chains come from one shared pool.
//
// Threading: main thread only; no lock. Nodes stay valid until removed or freed; a node removed while
// any chain is being invoked goes back to the pool only when the outermost invocation ends, so a
// callback may remove its own node, other nodes, or free its whole chain while it runs.

#include <cstddef>

#include "Runtime/Utilities/MemoryPool.h"

typedef void (*EventCallback)(void* userData, void* sender, int eventType);

struct EventCallbackNode
{
    void* userData;
    EventCallbackNode* next; // null at the end of the chain
    EventCallback callback;  // null once the node is removed and waits to go back to the pool
};

class EventManager
{
public:
    EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Prepends a node and returns it as the new head, so newer callbacks run first. A null callback
    // or an exhausted pool is logged and answers the head unchanged.
    EventCallbackNode* AddEvent(EventCallback callback, void* userData, EventCallbackNode* head);
    // Removes the first node from the head matching both callback and user data (later duplicates
    // stay); returns the new head, unchanged when nothing matched.
    EventCallbackNode* RemoveEvent(EventCallbackNode* head, EventCallback callback, void* userData);
    // Calls every node's callback from the head to the end. Nodes added meanwhile are not called;
    // nodes removed meanwhile are not called once removed.
    void InvokeEvent(EventCallbackNode* head, void* sender, int eventType);
    // Returns every node to the pool; the caller forgets its head.
    void FreeEventChain(EventCallbackNode* head);

    // Number of nodes removed during an invocation that still wait for it to end.
    size_t GetPendingReleaseCount() const { return m_PendingReleaseCount; }
    const MemoryPool& GetPool() const { return m_Pool; }

private:
    void ReleaseNode(EventCallbackNode* node);
    void ReleasePendingNodes();

    MemoryPool m_Pool;
    int m_InvokeDepth;
    // Removed nodes waiting for the invocations to end, linked through their user-data field: their
    // next pointers must stay intact for a walk that stands on them.
    EventCallbackNode* m_PendingRelease;
    size_t m_PendingReleaseCount;
};

// The shared pool of all chains: created on first use, never destroyed.
EventManager& GetEventManager();
