#pragma once
// Allocator adapter that puts standard containers and strings in labelled memory. Its only state is the
// label; two adapters are interchangeable exactly when their labels are equal.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"

template <class T> class STLAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // A moved or swapped buffer takes its label along; a copy keeps the target's label.
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::true_type propagate_on_container_swap;
    typedef std::false_type is_always_equal;

    template <class U> struct rebind
    {
        typedef STLAllocator<U> other;
    };

    STLAllocator() noexcept : m_Label(kMemSTL) {}
    explicit STLAllocator(MemoryLabel label) noexcept : m_Label(label) {}
    template <class U> STLAllocator(const STLAllocator<U>& other) noexcept : m_Label(other.GetLabel()) {}

    MemoryLabel GetLabel() const { return m_Label; }

    // Never answers null for a non-zero count: an allocation that cannot be served is reported as
    // out of memory and ends the process.
    T* allocate(size_t count, const void* = nullptr)
    {
        const size_t bytes = count > SIZE_MAX / sizeof(T) ? SIZE_MAX : count * sizeof(T);
        const size_t alignment = alignof(T) > 16 ? alignof(T) : 16;
        return static_cast<T*>(
            AllocateAlignedWithLabel(bytes, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    }

    void deallocate(T* block, size_t) { FreeWithLabel(block, m_Label); }

    size_t max_size() const noexcept { return SIZE_MAX / sizeof(T); }

    template <class U> bool operator==(const STLAllocator<U>& other) const
    {
        return m_Label == other.GetLabel();
    }
    template <class U> bool operator!=(const STLAllocator<U>& other) const
    {
        return m_Label != other.GetLabel();
    }

private:
    MemoryLabel m_Label;
};
