#pragma once
// What the mesh fuzzers share before their own work: a reader that turns the input into bytes and small
// floats (zeros once it runs out, so every input is a whole one), and the classes a mesh needs.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace fuzzmesh
{
class Input
{
public:
    // Floats are a signed byte times step: a coarse grid that still meets zero, signs and collapse.
    Input(const uint8_t* data, size_t size, float step) : m_Data(data), m_Size(size), m_At(0), m_Step(step) {}
    bool Done() const { return m_At >= m_Size; }
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    float Float() { return static_cast<float>(static_cast<int8_t>(Byte())) * m_Step; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At;
    float m_Step;
};

// Once per process, before the first input.
inline bool SetupMeshFuzzer()
{
    fuzzsetup::InitializeFuzzerThread();
    RegisterClass_Object();
    RegisterClass_Mesh();
    Object::InitializeAllClasses();
    return true;
}
} // namespace fuzzmesh
