/*
 * Puts the shared GL cache into its start state: fields with an out-of-range marker are sent again
 * on next use, while winding flags, rectangles and texgen masks simply become zero.
 */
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
    // Zero is a real mode here, not a marker.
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
