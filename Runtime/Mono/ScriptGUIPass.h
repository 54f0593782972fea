#pragma once
// The scripts' share of the GUI: every GUI event and every repaint runs the OnGUI code of the listed script
// behaviours (GetScriptGUIList) through the native GUI state, with the managed master event current. Main
// thread only.

class MonoBehaviour;
struct InputEvent;

// Hooks the pass into the GUI manager and the behaviours' begin and end of OnGUI.
void InstallScriptGUIPass();
void UninstallScriptGUIPass();

// One event through every OnGUI behaviour, newest listed last; true when one of them used it. The event the
// scripts saw (and changed) is left in the GUI state's current event.
bool RunScriptGUIPass(const InputEvent& event);
