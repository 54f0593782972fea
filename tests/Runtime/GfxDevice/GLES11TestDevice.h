#pragma once
// The minimal OpenGL ES 1.1 device the ES 1.1 vertex buffer suite draws through, until that device exists:
// the headless test double with the ES 1.1 buffers, the frame statistics the buffers fill, a count of the
// pre-draw state calls, and texture generation units a test can switch on. Installed as the process's
// device on first use.

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

class GLES11TestDevice : public HeadlessGfxDevice
{
public:
    GLES11TestDevice();
    ~GLES11TestDevice() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    void SetTexGenAndFixedFunctionState(int) override { ++m_PreDrawCalls; }
    bool IsTexGenObjectOrEyeLinear(int unit) const override
    {
        return unit >= 0 && unit < 8 && m_Linear[unit];
    }
    bool IsTexGenSphereMap(int unit) const override { return unit >= 0 && unit < 8 && m_Sphere[unit]; }
    bool HasTexGenLinearUnits() const override;
    bool HasTexGenSphereUnits() const override;

    int m_PreDrawCalls = 0;
    bool m_Linear[8] = {};
    bool m_Sphere[8] = {};

private:
    DynamicVBO* m_DynamicVBO = nullptr;
};

// The device of the process, made on the first call (with an ES 1.1 context current).
GLES11TestDevice& InstallGLES11TestDevice();
