#pragma once
// The case host's GUI passes (HalvoCases.GUIPass): events dispatched through the engine's GUI manager to
// the OnGUI of the cases' behaviours, as the player dispatches them, and the window list read back.
// Registered once, after the runtime started; the world is made on the first dispatch.

void RegisterGUIPassHostServices();
// Removes the GUI world the dispatches made (the host's tear-down).
void StopGUIPassHostServices();
