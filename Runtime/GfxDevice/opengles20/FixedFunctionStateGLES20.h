#pragma once
// The key of a program generated for a draw without a user program: everything of the fixed-function
// state that changes the generated text. The device fills one before each such draw; the three program
// caches compare keys with the orders below (programs whole, vertex shaders by the vertex fields only,
// fragment shaders by the fragment fields only), so programs that differ in one stage share the other.

#include <cstdint>

enum
{
    kFixedFunctionUnitCountGLES20 = 8,
};

struct FixedFunctionStateGLES20
{
    // Packed combiners of each unit (bits in ShaderGeneratorGLES20.h); all bits set while unused.
    uint32_t texUnitCombColor[kFixedFunctionUnitCountGLES20];
    uint32_t texUnitCombAlpha[kFixedFunctionUnitCountGLES20];
    uint8_t texUnitCube[kFixedFunctionUnitCountGLES20];
    // 0 none, 2 object linear (projective divide), 4 cube reflection; others read as none.
    int32_t texUnitGen[kFixedFunctionUnitCountGLES20];
    int32_t texUnitCount;
    uint8_t lightingEnabled;
    uint8_t specularEnabled;
    uint8_t onlyDirectionalLights;
    int8_t lightCount;
    int8_t fogMode; // 0 none, 1 linear, 2 exponential, 3 exponential squared
    uint8_t alphaTest; // CompareFunction; off and always are 0
    uint8_t useUniformInsteadOfVertexColor;
    uint8_t useVertexColorAsAmbientAndDiffuse;
    uint8_t useVertexColorAsEmission;
    uint8_t reserved;

    FixedFunctionStateGLES20();
};

// Strict orders of the three caches.
struct FixedFunctionProgramLessGLES20
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
struct FixedFunctionVertexLessGLES20
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
struct FixedFunctionFragmentLessGLES20
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
