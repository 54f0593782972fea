/*
 * Sets the default key and defines the three cache orders, comparing field by field until one
 * differs. VertexFieldsLess and UnitsLess hold the shared parts and tell through equal whether the
 * caller must go on to further fields. A new field that changes generated text has to join the
 * order of each stage it affects, or different programs would share one cache entry.
 */
#include "Runtime/GfxDevice/opengles20/FixedFunctionStateGLES20.h"

// Specular starts on, while the other switches start off.
FixedFunctionStateGLES20::FixedFunctionStateGLES20()
    : texUnitCount(0), lightingEnabled(0), specularEnabled(1), onlyDirectionalLights(0), lightCount(0), fogMode(0),
      alphaTest(0), useUniformInsteadOfVertexColor(0), useVertexColorAsAmbientAndDiffuse(0),
      useVertexColorAsEmission(0), reserved(0)
{
    for (int i = 0; i < kFixedFunctionUnitCountGLES20; ++i)
    {
        texUnitCombColor[i] = ~0u;
        texUnitCombAlpha[i] = ~0u;
        texUnitCube[i] = 0;
        texUnitGen[i] = 0;
    }
}

namespace
{
// One field of a lexicographic order: decides when the fields differ.
#define HALVO_FF_COMPARE(field)                                                                             \
    if (a.field != b.field)                                                                                 \
        return a.field < b.field;

// The result means something only when *equal comes back false.
bool VertexFieldsLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b, bool* equal)
{
    *equal = false;
    HALVO_FF_COMPARE(lightingEnabled)
    HALVO_FF_COMPARE(specularEnabled)
    HALVO_FF_COMPARE(onlyDirectionalLights)
    HALVO_FF_COMPARE(lightCount)
    HALVO_FF_COMPARE(useUniformInsteadOfVertexColor)
    HALVO_FF_COMPARE(useVertexColorAsAmbientAndDiffuse)
    HALVO_FF_COMPARE(useVertexColorAsEmission)
    HALVO_FF_COMPARE(fogMode)
    HALVO_FF_COMPARE(texUnitCount)
    *equal = true;
    return false;
}

bool UnitsLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b, bool combiners, bool* equal)
{
    *equal = false;
    // Units past the count are ignored: with a count of 2, stale values in unit 5 make no
    // difference. Looking at a's count alone is enough because the callers have already found both
    // counts equal.
    for (int i = 0; i < a.texUnitCount && i < kFixedFunctionUnitCountGLES20; ++i)
    {
        HALVO_FF_COMPARE(texUnitCube[i])
        HALVO_FF_COMPARE(texUnitGen[i])
        if (combiners)
        {
            // Combiners are skipped for the vertex order, so keys that differ only there share a
            // vertex shader.
            HALVO_FF_COMPARE(texUnitCombColor[i])
            HALVO_FF_COMPARE(texUnitCombAlpha[i])
        }
    }
    *equal = true;
    return false;
}
} // namespace

bool FixedFunctionProgramLessGLES20::operator()(const FixedFunctionStateGLES20& a,
                                                const FixedFunctionStateGLES20& b) const
{
    bool equal = false;
    const bool less = VertexFieldsLess(a, b, &equal);
    if (!equal)
        return less;
    const bool unitsLess = UnitsLess(a, b, true, &equal);
    if (!equal)
        return unitsLess;
    HALVO_FF_COMPARE(reserved)
    return a.alphaTest < b.alphaTest;
}

bool FixedFunctionVertexLessGLES20::operator()(const FixedFunctionStateGLES20& a,
                                               const FixedFunctionStateGLES20& b) const
{
    bool equal = false;
    const bool less = VertexFieldsLess(a, b, &equal);
    if (!equal)
        return less;
    // Last comparison, so equal needs no check: equal keys give false, as a strict order must.
    return UnitsLess(a, b, false, &equal);
}

bool FixedFunctionFragmentLessGLES20::operator()(const FixedFunctionStateGLES20& a,
                                                 const FixedFunctionStateGLES20& b) const
{
    // Compared directly instead of through VertexFieldsLess, whose lighting fields would split
    // fragment shaders that are the same.
    HALVO_FF_COMPARE(fogMode)
    HALVO_FF_COMPARE(texUnitCount)
    bool equal = false;
    const bool unitsLess = UnitsLess(a, b, true, &equal);
    if (!equal)
        return unitsLess;
    HALVO_FF_COMPARE(reserved)
    return a.alphaTest < b.alphaTest;
}
#undef HALVO_FF_COMPARE
