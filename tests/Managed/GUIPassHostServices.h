#pragma once
// The case host's GUI passes. HalvoCases.GUIPass dispatches events through the engine's GUI manager to the
// OnGUI of the cases' behaviours and reads the window list back; HalvoCases.GUIPassHost queues and runs
// events as the player does, repaints, sets the hot control and records the GUI texture draws scripts ask
// for. Registered once, after the runtime started; the pass is installed on first use.

void RegisterGUIPassHostServices();
// Uninstalls the script pass and the recorder, and removes a manager the window dispatches made (the
// host's tear-down).
void StopGUIPassHostServices();
