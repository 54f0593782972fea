#pragma once
// The shader asset lives with the shader system; this name stays for the code that includes it here.
#include "Runtime/Shaders/Shader.h"
