#pragma once
// Connects the shader assets of the runtime library to the parser and the runtime shader model: the
// parse and destroy hooks of Shader, the shader lookup of the model ("UsePass", "Fallback",
// dependencies), the keyword registry of the parser and its clean-up with the library, and the cameras'
// keyword hook. Call once at start-up before the first shader asset is made (the player does it when it
// starts the engine); calling it again changes nothing.

void InstallShaderBuilder();
// Removes every hook InstallShaderBuilder set (tests that run without the parser afterwards).
void UninstallShaderBuilder();
