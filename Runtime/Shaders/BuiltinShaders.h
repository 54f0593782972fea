#pragma once
// The engine's built-in shaders: their texts in the shader language, by the name the built-in resource
// table gives them. The data tools write them into the built-in resources file; the texts are the
// engine's own.

#include <cstddef>

struct BuiltinShaderText
{
    const char* resourceName; // "Normal-Diffuse.shader"
    int localIdentifier;      // the built-in resource table's id
    const char* scriptName;   // the name the text gives ("Diffuse"), as the script mapper lists it
    const char* text;
};

// Valid for the whole run.
const BuiltinShaderText* GetBuiltinShaderTexts(size_t* count);
// Null when the table has no shader of that resource name.
const BuiltinShaderText* FindBuiltinShaderText(const char* resourceName);
