/*
 * Supplies the buffers of a headless ES 1.1 test device and answers its texture generation queries
 * from flags a test sets. Static buffers are registered while they live; the one dynamic buffer is
 * made on demand and owned by the device.
 */
#include "tests/Runtime/GfxDevice/GLES11TestDevice.h"

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

GLES11TestDevice::GLES11TestDevice() : HeadlessGfxDevice(GLTest::kSurfaceSize, GLTest::kSurfaceSize) {}

GLES11TestDevice::~GLES11TestDevice()
{
    delete m_DynamicVBO;
}

VBO* GLES11TestDevice::CreateVBO()
{
    VBO* vbo = new GLESVBO();
    RegisterVBO(vbo);
    return vbo;
}

void GLES11TestDevice::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unregistering comes first so that the device's registry does not keep a pointer to a deleted
    // buffer.
    UnregisterVBO(vbo);
    delete vbo;
}

DynamicVBO* GLES11TestDevice::GetDynamicVBO()
{
    // Later calls return the same buffer, which the destructor frees; deleting it is harmless if
    // it was never made.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicGLESVBO();
    return m_DynamicVBO;
}

bool GLES11TestDevice::HasTexGenLinearUnits() const
{
    for (bool on : m_Linear)
        if (on)
            return true;
    return false;
}

bool GLES11TestDevice::HasTexGenSphereUnits() const
{
    for (bool on : m_Sphere)
        if (on)
            return true;
    return false;
}

GLES11TestDevice& InstallGLES11TestDevice()
{
    // Lives for the process, as the real device does.
    static GLES11TestDevice* s_Device = nullptr;
    if (s_Device == nullptr)
    {
        s_Device = new GLES11TestDevice();
        SetGraphicsDevice(s_Device);
    }
    return *s_Device;
}
