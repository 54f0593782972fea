#pragma once
// Installs the scripting side of the audio classes' hooks (Runtime/Audio/AudioScriptHooks.h) and the script
// behaviours' filter bypass. Called once by the script behaviour host's installation.
void InstallScriptAudio();
