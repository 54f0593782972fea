#pragma once
// The scripts' share of the GUI: the GUI manager reaches script behaviours through the functions installed
// here (run OnGUI, the behaviour's control-id list, its automatic-layout flag, the authorisation dialog),
// each OnGUI is bracketed by the clip stack and the GUI state, and the managed master event is made current
// for every dispatch. Main thread only.

// Installs the GUI manager's receiver functions and the behaviours' begin and end of OnGUI.
void InstallScriptGUIPass();
void UninstallScriptGUIPass();
