#include "Runtime/GfxDevice/opengles20/GfxDeviceGLESBase.h"

void DeviceStateGLESCommon::InvalidateCommon()
{
    depthFunc = -1;
    depthWrite = -1;
    culling = -1;
    offsetFactor = offsetUnits = -1000.0f;
    colorWriteMask = -1;
    blending = -1;
    srcBlend = destBlend = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    colorMaterial = -1;
    normalization = -1;
    appBackfaceMode = 0;
    userBackfaceMode = 0;
    for (int i = 0; i < 4; ++i)
    {
        matAmbient[i] = matDiffuse[i] = matSpecular[i] = matEmissive[i] = -1.0f;
        ambient[i] = -1.0f;
        color[i] = -1.0f;
        viewport[i] = scissorRect[i] = 0;
    }
    matShininess = -1.0f;
    scissor = -1;
    stencilRef = -1;
    activeTextureUnit = -1;
    texGenLinearMask = 0;
    texGenSphereMask = 0;
}

namespace
{
struct QuadIndexTable
{
    uint16_t indices[kImmediateQuadCountGLES * 6];
    QuadIndexTable()
    {
        for (int quad = 0; quad < kImmediateQuadCountGLES; ++quad)
        {
            const uint16_t a = static_cast<uint16_t>(quad * 4);
            uint16_t* out = indices + quad * 6;
            out[0] = static_cast<uint16_t>(a + 1);
            out[1] = static_cast<uint16_t>(a + 2);
            out[2] = a;
            out[3] = static_cast<uint16_t>(a + 2);
            out[4] = static_cast<uint16_t>(a + 3);
            out[5] = a;
        }
    }
};
const QuadIndexTable kQuadIndexTable;
} // namespace

const uint16_t* GetImmediateQuadIndicesGLES()
{
    return kQuadIndexTable.indices;
}
