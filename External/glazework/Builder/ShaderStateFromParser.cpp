// ShaderState::BuildFrom: the runtime state made from the parser's record of it. It builds with the shader
// builder, the one reader of parsed shaders, so the shader library below the parser never includes it.
#include "External/glazework/Library/ShaderState.h"

#include <cstdint>

#include "External/glazework/Parser/ParserShaderState.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The parse form already holds literals and ids as the runtime wants them: a reference keeps only its id.
FloatVal ConvertFloat(const FloatVal& value, ShaderPropertyIDList& referenced)
{
    AddReferencedProperty(referenced, value.propertyID);
    return value.propertyID == -1 ? value : FloatVal(0.0f, value.propertyID);
}

VectorVal ConvertVector(const VectorVal& value, ShaderPropertyIDList& referenced)
{
    AddReferencedProperties(referenced, value);
    VectorVal result;
    if (value.propertyID != -1)
    {
        result.x = result.y = result.z = result.w = FloatVal(0.0f, -1);
        result.propertyID = value.propertyID;
        return result;
    }
    ShaderPropertyIDList unused;
    result.x = ConvertFloat(value.x, unused);
    result.y = ConvertFloat(value.y, unused);
    result.z = ConvertFloat(value.z, unused);
    result.w = ConvertFloat(value.w, unused);
    return result;
}

// Units become whole steps, truncated toward zero (-2.7 is -2). A value no integer holds (NaN, huge) would
// be an undefined conversion: NaN gives 0, the rest the nearest representable bound.
float TruncateDepthBias(float units)
{
    if (!(units == units))
        return 0.0f;
    if (units >= 2147483520.0f)
        return 2147483520.0f;
    if (units <= -2147483648.0f)
        return -2147483648.0f;
    return static_cast<float>(static_cast<int32_t>(units));
}
} // namespace

void ShaderState::BuildFrom(const ParserShaderState& parsed, ShaderPropertyIDList& referenced)
{
    shininess = ConvertFloat(parsed.shininess, referenced);
    lighting = parsed.lighting;
    alphaToMask = parsed.alphaToMask;
    color = ConvertVector(parsed.color, referenced);
    diffuse = ConvertVector(parsed.diffuse, referenced);
    ambient = ConvertVector(parsed.ambient, referenced);
    specular = ConvertVector(parsed.specular, referenced);
    emission = ConvertVector(parsed.emission, referenced);
    separateSpecular = parsed.separateSpecular;
    fogStart = ConvertFloat(parsed.fogStart, referenced);
    fogEnd = ConvertFloat(parsed.fogEnd, referenced);
    fogDensity = ConvertFloat(parsed.fogDensity, referenced);
    fogColor = ConvertVector(parsed.fogColor, referenced);
    fogMode = parsed.fogMode;
    colorMaterial = parsed.colorMaterial;
    alphaTestRef = ConvertFloat(parsed.alphaTestRef, referenced);

    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    GfxBlendState blend;
    blend.srcBlend = parsed.blendSrc;
    blend.dstBlend = parsed.blendDst;
    blend.srcBlendAlpha = parsed.blendSrcAlpha;
    blend.dstBlendAlpha = parsed.blendDstAlpha;
    blend.blendOp = parsed.blendOp;
    blend.blendOpAlpha = parsed.blendOpAlpha;
    blend.renderTargetWriteMask = static_cast<uint32_t>(parsed.colorMask);
    blend.alphaTest = parsed.alphaTest;
    blend.alphaToMask = parsed.alphaToMask ? 1 : 0;
    blendState = device->CreateBlendState(blend);

    GfxDepthState depth;
    depth.depthWrite = parsed.depthWrite ? 1 : 0;
    depth.depthFunc = parsed.depthTest;
    depthState = device->CreateDepthState(depth);

    GfxRasterState raster;
    raster.cullMode = parsed.cullMode;
    raster.depthBias = TruncateDepthBias(parsed.offsetUnits);
    raster.slopeScaledDepthBias = parsed.offsetFactor;
    rasterState = device->CreateRasterState(raster);
}
