#pragma once
// Generates GLSL ES shaders for draws without a user program from a fixed-function key. Pure text:
// no GL, no device. The vertex text reads only the vertex fields of the key and the fragment text only
// the fragment fields, which is what lets the caches share a stage between programs.
//
// Packed combiner (one word per unit and component side):
//   bits 0-1 source B (0 previous, 1 texture, 2 constant colour, 3 vertex colour), bits 2-7 operand B
//   (0 colour, 1 alpha, 2 one minus colour, 3 one minus alpha, larger: the source as it is);
//   bit 15 clear: bits 8-15 the operation (0 replace, 1 modulate, 2 add, 3 add signed, 4 subtract,
//   6 dot3, 7 dot3 RGBA); bit 15 set: bits 8-9 source C, bits 11-12 operand C (2 x value + 1), bits 13-14
//   the three-operand function (0 interpolate, 1 multiply-add, 3 multiply-subtract);
//   bits 16-17 source A, bits 18-23 operand A, bits 24-31 the scale (1, 2 or 4).

#include <string>

#include "Runtime/GfxDevice/opengles20/FixedFunctionStateGLES20.h"

std::string GenerateVertexShaderGLES20(const FixedFunctionStateGLES20& state);
std::string GenerateFragmentShaderGLES20(const FixedFunctionStateGLES20& state);

// component: 0 all of RGBA, 1 RGB, 2 alpha.
void WriteCombinerGLES20(std::string& out, int unit, uint32_t combiner, int component);
// componentType as above; operand and source as the packed word codes them.
void WriteCombinerSourceGLES20(std::string& out, int unit, int componentType, int operand, int source);
