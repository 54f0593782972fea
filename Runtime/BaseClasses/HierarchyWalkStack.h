#pragma once
// The explicit stack of the walks over a game-object hierarchy. The walks keep their place here instead
// of on the call stack, so a deep hierarchy cannot overflow it; ordinary depths stay in the inline
// entries without allocating. A local of one walk: not copyable, not shared between threads.

#include <cstddef>

#include "Runtime/Allocator/dynamic_array.h"

template <class T> class HierarchyWalkStack
{
public:
    explicit HierarchyWalkStack(MemoryLabel label) : m_Entries(label)
    {
        m_Entries.assign_external(m_Inline, m_Inline + kInlineEntries);
        m_Entries.clear();
    }
    HierarchyWalkStack(const HierarchyWalkStack&) = delete;
    HierarchyWalkStack& operator=(const HierarchyWalkStack&) = delete;

    bool empty() const { return m_Entries.empty(); }
    size_t size() const { return m_Entries.size(); }
    // Invalidates references to entries.
    void push(const T& entry) { m_Entries.push_back(entry); }
    void pop() { m_Entries.pop_back(); }
    T& top() { return m_Entries.back(); }

private:
    enum
    {
        kInlineEntries = 32
    };
    T m_Inline[kInlineEntries];
    dynamic_array<T> m_Entries;
};
