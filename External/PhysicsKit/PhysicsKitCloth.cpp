// The recording stand-in for a kit cloth.

#include <cstring>

#include "External/PhysicsKit/PhysicsKit.h"

namespace physkit
{
// Records what is set on a cloth and simulates nothing. Each setter passes its buffer to Copy,
// which logs the call and packs three floats per element into that setter's vector. Bad arguments
// leave log and data untouched, while a zero count is logged and empties the vector.
bool Cloth::Copy(Call call, const void* buffer, int count, int byteStride, std::vector<Vector3f>& out)
{
    if (count < 0 || byteStride < 12 || (count > 0 && buffer == nullptr))
        return false;
    m_Calls.push_back(call);
    out.resize(static_cast<size_t>(count));
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // With stride 32, element 2 is read from byte 64.
    for (int i = 0; i < count; ++i)
        std::memcpy(&out[static_cast<size_t>(i)].x, bytes + static_cast<size_t>(i) * static_cast<size_t>(byteStride), 12);
    return true;
}

void Cloth::setPositions(const void* buffer, int count, int byteStride)
{
    Copy(kSetPositions, buffer, count, byteStride, m_Positions);
}

void Cloth::setConstrainPositions(const void* buffer, int count, int byteStride)
{
    Copy(kSetConstrainPositions, buffer, count, byteStride, m_ConstrainPositions);
}

void Cloth::setConstrainNormals(const void* buffer, int count, int byteStride)
{
    Copy(kSetConstrainNormals, buffer, count, byteStride, m_ConstrainNormals);
}
} // namespace physkit
