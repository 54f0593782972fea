#pragma once
// The self-relative pointer inside animation-graph records: the target's address minus the address of
// the offset field, 0 for null. A record tree copied or moved byte for byte resolves to the copies. The
// offset is 64 bits in memory so parts in separate heap blocks resolve too (the stored form writes the
// target inline and never the offset). Resolving only reads, so shared constants can be read by many
// jobs at once.

#include <cstddef>
#include <cstdint>

namespace tesmir
{
template <class T> class OffsetPtr
{
public:
    OffsetPtr() : m_Offset(0) {}
    // A copy keeps the offset: it is meant to move with the whole tree, byte for byte.
    OffsetPtr(const OffsetPtr&) = default;
    OffsetPtr& operator=(const OffsetPtr&) = default;

    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0
                                     : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) -
                                                            reinterpret_cast<intptr_t>(&m_Offset));
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(&m_Offset) + static_cast<intptr_t>(m_Offset));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset;
};

struct float4
{
    float x, y, z, w;
    float4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    float4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

// Position (lanes 0-2 of t), rotation (x, y, z, w), scale (lanes 0-2 of s); identity by default.
struct xform
{
    float4 t;
    float4 q;
    float4 s;
    xform() : t(0, 0, 0, 0), q(0, 0, 0, 1), s(1, 1, 1, 1) {}
};
} // namespace tesmir
