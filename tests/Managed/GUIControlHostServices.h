#pragma once
// The case host's GUI passes (HalvoCases.GUIPassHost): events sent through the GUI manager to the OnGUI of
// the cases' behaviours as the player sends them, repaints, the hot control, and a recorder of the GUI
// texture draws that scripts ask for. Registered once, after the runtime started.

void RegisterGUIControlHostServices();
// Uninstalls the script pass and the recorder (the host's tear-down); the manager stays for the behaviours
// that joined it.
void StopGUIControlHostServices();
