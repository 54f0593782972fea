#pragma once
// Text operations on GLSL program sources that need no GL: splitting a program text into its vertex and
// fragment blocks, and adding fog to a vertex/fragment pair. Program text comes from shader assets, so
// both accept any bytes and answer failure rather than reading past the text.

#include <string>

// The block between "#ifdef <name>" and its matching "#endif" ("#if..." directives nest). Empty when the
// needle is absent or no matching "#endif" is left; then remainder (when given) is left as it is.
// Otherwise remainder becomes the text before the needle followed by the text one character after the
// "#endif" (its line break dropped).
std::string ExtractDefineBlock(const std::string& name, const std::string& text, std::string* remainder);

// Splits a program text: vertex and fragment get the common text (the text without both blocks)
// followed by their own block.
void SplitGLSLProgramText(const std::string& text, std::string& vertex, std::string& fragment);

// Adds fog of mode 1 (linear), 2 (exponential) or 3 (exponential squared) to a vertex/fragment pair,
// with the fog colour applied per vertex when perVertexColor is set. False (texts in an unspecified
// state) when the texts lack what the patch needs; the caller then draws without fog.
bool PatchGLSLForFog(std::string& vertex, std::string& fragment, int fogMode, bool perVertexColor);
