#pragma once
// How the ad, movie and capture stand-ins pause and resume the player: through the app shell's pause path
// (PlatformSetPaused: 2 with the screen released, or 0, then a preferences flush), which the player entry
// installs at start-up. The platform layer cannot include the shell, so the shell fills this hook in.
// Main thread only.

typedef void (*PlayerPauseFunction)(bool paused);
// Null removes it; pausing then does nothing.
void SetPlayerPauseFunction(PlayerPauseFunction function);
PlayerPauseFunction GetPlayerPauseFunction();
// Calls the installed function, if any.
void PausePlayerForPeriphery(bool paused);
