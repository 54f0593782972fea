#pragma once
// The engine's growable array of trivially copyable elements, in labelled memory.
// An array either owns its buffer or has adopted memory owned elsewhere (capacity bit 31 set): adopted
// memory is never freed or resized; the first growth copies it into an owned buffer. Not thread-safe;
// pointers into the array stay valid until it grows, is cleared with clear_dealloc or destroyed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"

// Logs that an adopted range is longer than the 31-bit capacity can describe.
void DynamicArrayReportTooLarge(size_t count);

template <class T> class dynamic_array
{
    static_assert(std::is_trivially_copyable<T>::value, "dynamic_array holds trivially copyable elements");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef uint32_t size_type;

    enum : uint32_t
    {
        kNotOwnedBit = 0x80000000u,
        kCapacityMask = 0x7FFFFFFFu,
    };

    explicit dynamic_array(MemoryLabel label = kMemDynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
    }

    dynamic_array(size_t count, const T& fill, MemoryLabel label = kMemDynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        resize_initialized(count, fill);
    }

    dynamic_array(const dynamic_array& other)
        : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0)
    {
        assign(other.begin(), other.end());
    }

    dynamic_array(dynamic_array&& other) noexcept
        : m_data(other.m_data), m_label(other.m_label), m_size(other.m_size), m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }

    ~dynamic_array()
    {
        if (owns_data())
            FreeWithLabel(m_data, m_label);
    }

    // A copy always owns its buffer, even when the source adopted external memory.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            dynamic_array moved(static_cast<dynamic_array&&>(other));
            swap(moved);
        }
        return *this;
    }

    size_type size() const { return m_size; }
    size_type capacity() const { return m_capacity & kCapacityMask; }
    bool empty() const { return m_size == 0; }
    bool owns_data() const { return (m_capacity & kNotOwnedBit) == 0; }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t index) { return m_data[index]; }
    const T& operator[](size_t index) const { return m_data[index]; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    MemoryLabel get_label() const { return m_label; }
    // Later buffers take the new label; a block is always freed through the allocator that owns it.
    void set_label(MemoryLabel label) { m_label = label; }

    void reserve(size_t count)
    {
        if (count <= capacity())
            return;
        const size_t bytes = ByteSize(count);
        if (!owns_data())
        {
            T* buffer = static_cast<T*>(AllocateAlignedWithLabel(bytes, alignof(T), m_label,
                                                                 kAllocateOptionNone, __FILE__, __LINE__));
            if (m_size != 0)
                std::memcpy(static_cast<void*>(buffer), m_data, m_size * sizeof(T));
            m_data = buffer;
        }
        else
        {
            m_data = static_cast<T*>(ReallocateAlignedWithLabel(m_data, bytes, alignof(T), m_label,
                                                                kAllocateOptionNone, __FILE__, __LINE__));
        }
        m_capacity = static_cast<uint32_t>(count);
    }

    // Appends an uninitialised element and answers it.
    T& push_back()
    {
        if (m_size + 1u > capacity())
            reserve(GrownCapacity(static_cast<size_t>(m_size) + 1));
        return m_data[m_size++];
    }

    void push_back(const T& value)
    {
        if (m_size + 1u > capacity())
        {
            // The value may live in this array's buffer, which growing moves.
            const T copy = value;
            reserve(GrownCapacity(static_cast<size_t>(m_size) + 1));
            m_data[m_size++] = copy;
            return;
        }
        m_data[m_size++] = value;
    }

    void pop_back()
    {
        if (m_size != 0)
            --m_size;
    }

    void resize_initialized(size_t count, const T& fill = T(), bool doubleOnResize = false)
    {
        const T value = fill;
        const size_t oldSize = m_size;
        resize_uninitialized(count, doubleOnResize);
        for (size_t i = oldSize; i < count; ++i)
            m_data[i] = value;
    }

    void resize_uninitialized(size_t count, bool doubleOnResize = false)
    {
        if (count > capacity())
        {
            const size_t doubled = static_cast<size_t>(capacity()) * 2;
            if (doubleOnResize && count < doubled && doubled <= kCapacityMask)
                reserve(doubled);
            else
                reserve(count);
        }
        m_size = static_cast<uint32_t>(count);
    }

    void assign(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count > capacity())
        {
            // A range longer than the current capacity cannot lie inside this array's own buffer.
            if (!owns_data())
            {
                m_data = nullptr;
                m_capacity = 0;
                m_size = 0;
            }
            reserve(count);
        }
        else if (!owns_data() && first != m_data)
        {
            // Never write through memory adopted from elsewhere: take an owned buffer.
            T* buffer =
                count == 0
                    ? nullptr
                    : static_cast<T*>(AllocateAlignedWithLabel(ByteSize(count), alignof(T), m_label,
                                                               kAllocateOptionNone, __FILE__, __LINE__));
            m_data = buffer;
            m_capacity = static_cast<uint32_t>(count);
        }
        if (count != 0 && first != m_data)
            std::memmove(static_cast<void*>(m_data), first, count * sizeof(T));
        m_size = static_cast<uint32_t>(count);
    }

    iterator insert(iterator position, const T& value)
    {
        const size_t index = static_cast<size_t>(position - m_data);
        const T copy = value;
        push_back();
        std::memmove(static_cast<void*>(m_data + index + 1), m_data + index,
                     (m_size - 1 - index) * sizeof(T));
        m_data[index] = copy;
        return m_data + index;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }

    iterator erase(iterator first, iterator last)
    {
        const size_t index = static_cast<size_t>(first - m_data);
        const size_t count = static_cast<size_t>(last - first);
        std::memmove(static_cast<void*>(first), last, (m_size - index - count) * sizeof(T));
        m_size -= static_cast<uint32_t>(count);
        return m_data + index;
    }

    // Size 0; the buffer stays.
    void clear() { m_size = 0; }

    void clear_dealloc()
    {
        if (owns_data())
            FreeWithLabel(m_data, m_label);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    // Gives back the room past the size through one reallocation (in place where the allocator can);
    // an empty array frees its buffer. Memory adopted from elsewhere is left as it is.
    void shrink_to_fit()
    {
        if (!owns_data() || capacity() == m_size)
            return;
        if (m_size == 0)
        {
            clear_dealloc();
            return;
        }
        m_data = static_cast<T*>(ReallocateAlignedWithLabel(m_data, ByteSize(m_size), alignof(T), m_label,
                                                            kAllocateOptionNone, __FILE__, __LINE__));
        m_capacity = m_size;
    }

    // Adopts memory owned elsewhere; the caller keeps it alive while the array points into it.
    void assign_external(T* first, T* last)
    {
        if (owns_data())
            FreeWithLabel(m_data, m_label);
        const size_t count = static_cast<size_t>(last - first);
        if (count > kCapacityMask)
        {
            DynamicArrayReportTooLarge(count);
            m_data = nullptr;
            m_size = 0;
            m_capacity = 0;
            return;
        }
        m_data = first;
        m_size = static_cast<uint32_t>(count);
        m_capacity = static_cast<uint32_t>(count) | kNotOwnedBit;
    }

    void swap(dynamic_array& other) noexcept
    {
        T* data = m_data;
        m_data = other.m_data;
        other.m_data = data;
        MemoryLabel label = m_label;
        m_label = other.m_label;
        other.m_label = label;
        uint32_t size = m_size;
        m_size = other.m_size;
        other.m_size = size;
        uint32_t capacity = m_capacity;
        m_capacity = other.m_capacity;
        other.m_capacity = capacity;
    }

private:
    // Byte count of n elements; a count the 31-bit capacity or size_t cannot hold is answered with
    // SIZE_MAX, which the memory manager refuses as an allocation that cannot be served.
    static size_t ByteSize(size_t count)
    {
        if (count > kCapacityMask || count > SIZE_MAX / sizeof(T))
            return SIZE_MAX;
        return count * sizeof(T);
    }

    size_t GrownCapacity(size_t needed) const
    {
        size_t grown = capacity() == 0 ? 1 : static_cast<size_t>(capacity()) * 2;
        if (grown > kCapacityMask)
            grown = kCapacityMask;
        return grown < needed ? needed : grown;
    }

    T* m_data;
    MemoryLabel m_label;
    uint32_t m_size;
    uint32_t m_capacity;
};
