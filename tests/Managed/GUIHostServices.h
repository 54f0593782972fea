#pragma once
// The case host's GUI services (HalvoCases.GUIHost): scriptable objects (skins) made as the engine makes a
// loaded one, a font's line spacing, and what the last drawing or measuring call handed the native style.
// Registered once, after the runtime started.

void RegisterGUIHostServices();
// Drops the text layouts the cases' measuring and drawing cached (the host's tear-down).
void StopGUIHostServices();
