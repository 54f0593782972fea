#pragma once
// The scripts' share of the GUI: the GUI manager reaches script behaviours through the functions installed
// here (run OnGUI, the behaviour's control-id list, its automatic-layout flag, the authorisation dialog),
// each OnGUI is bracketed by the clip stack and the GUI state, and the managed master event is made current
// for every dispatch; window functions run through the managed GUI class. Main thread only.

// Installs the GUI manager's receiver functions, the behaviours' begin and end of OnGUI and the windows'
// script calls.
void InstallScriptGUIPass();
void UninstallScriptGUIPass();
