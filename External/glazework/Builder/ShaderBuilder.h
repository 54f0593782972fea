#pragma once
// Turns a parsed shader text (ParserShader) into the runtime shader (IntShader): default properties,
// subshaders with their passes, render states, texture stages and GPU programs, the fallback and the
// dependencies. "UsePass" shares the passes of other shaders, found through the shader assets' lookup.
// Subshaders and passes the current device cannot run are dropped by the shader model afterwards.
//
// Threading: main thread only (the tag, property-name and keyword registries are process-global).

#include <cstddef>
#include <memory>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Parser/ParserShader.h"

class ShaderErrors;
class SubProgram;

namespace Glazework
{
class Program;
}

// Parses and builds. Null when the text does not parse (outParsed null), when a parse-time error was
// recorded (outParsed still handed out), or when no subshader can run ("No subshaders can run on this
// graphics card" unless the text said Fallback Off). The caller owns both results.
IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool searchDependencies,
                       std::unique_ptr<ParserShader>& outParsed, ShaderErrors& errors, int rendererType);

// Always answers an IntShader (owned by the caller), possibly without subshaders.
IntShader* BuildIntShader(const ParserShader& parsed, ShaderDependencyList& dependencies, bool searchDependencies,
                          ShaderErrors& errors);
// Null when a "UsePass" cannot be resolved.
SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool searchDependencies,
                          ShaderErrors& errors);
// The pass holds one reference for the caller.
Pass* BuildPass(const Glazework::ParserPass& parsed, ShaderErrors& errors, ShaderPropertyIDList& referenced);
Pass* BuildGrabPass(const Glazework::ParserGrabPass& parsed);
// The caller owns one reference.
Glazework::Program* BuildProgram(const ParserProgram& parsed, ShaderErrors& errors);
// Null when the device cannot use the text.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors);
