/*
 * Holds the table that pairs mesh channels with vertex inputs, and the starting values of the
 * parse-time render state. Add is the one route for a new pair: it may ask IsValidChannelBinding
 * first, then stores the source and sets the masks, and Merge replays a table's bound pairs
 * through it. Clear has to run before a table is used, because Merge takes -1 as unbound; the
 * constructor and SetDefaults both call it.
 */
#include "External/glazework/Parser/ParserShaderState.h"

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

void ChannelBindings::Clear()
{
    for (int i = 0; i < kTargetCount; ++i)
        source[i] = -1;
    targetMask = 0;
    sourceMask = 0;
}

void ChannelBindings::Add(int sourceChannel, int target, bool validate, ShaderErrors* errors)
{
    if (validate && !IsValidChannelBinding(sourceChannel, target, errors))
        return;
    // Targets come from the lexer's bind words (1 to 28); anything else has no entry to store in.
    if (target < 0 || target >= kTargetCount)
        return;
    source[target] = sourceChannel;
    targetMask |= 1u << target;
    // Shifting by a negative count or by 32 and more is undefined, so such a source is stored
    // without a mask bit.
    if (sourceChannel >= 0 && sourceChannel < 32)
        sourceMask |= 1u << sourceChannel;
}

void ChannelBindings::Merge(ChannelBindings& into, const ChannelBindings& from)
{
    for (int target = 0; target < kTargetCount; ++target)
        if (from.source[target] != -1)
            into.Add(from.source[target], target, false, nullptr);
}

// For example, source 1 may feed target 3 or any of 13 to 28, but not target 2.
bool IsValidChannelBinding(int sourceChannel, int target, ShaderErrors* errors)
{
    bool valid = false;
    if (target >= 13 && target <= 28)
        valid = true; // generic attributes take any channel
    else if (sourceChannel == 0)
        valid = target == 1;
    else if (sourceChannel == 1)
        valid = target == 3;
    else if (sourceChannel == 2)
        valid = target == 2;
    else if (sourceChannel >= 3 && sourceChannel <= 5)
        valid = target >= 4 && target <= 12;
    if (!valid && errors)
        errors->Add(FormatString("Invalid channel binding (%d to %d)", sourceChannel, target), 0, false);
    return valid;
}

void ParserShaderState::SetDefaults()
{
    name.clear();
    depthTest = 4;
    alphaTest = 0;
    alphaTestRef = FloatVal();
    shininess = FloatVal();
    cullMode = 2;
    depthWrite = true;
    lighting = false;
    alphaToMask = false;
    // The same factors that "Blend Off" writes.
    blendSrc = 1;
    blendDst = 0;
    blendSrcAlpha = 1;
    blendDstAlpha = 0;
    blendOp = 0;
    blendOpAlpha = 0;
    // 8 + 4 + 2 + 1: all four channels are written.
    colorMask = 15;
    color = VectorVal(0.0f, 0.0f, 0.0f, 1.0f);
    diffuse = color;
    ambient = color;
    specular = color;
    emission = color;
    separateSpecular = false;
    fogStart = FloatVal(0.0f, Glazework::PropertyNameToID("halvo_FogStart"));
    fogEnd = FloatVal(0.0f, Glazework::PropertyNameToID("halvo_FogEnd"));
    fogDensity = FloatVal(0.0f, Glazework::PropertyNameToID("halvo_FogDensity"));
    fogColor = VectorVal(0.0f, 0.0f, 0.0f, 0.0f);
    fogColor.propertyID = Glazework::PropertyNameToID("halvo_FogColor");
    fogMode = -1;
    offsetFactor = 0.0f;
    offsetUnits = 0.0f;
    colorMaterial = 0;
    bindings.Clear();
    tags.clear();
    lod = 0;
}
