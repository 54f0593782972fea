#pragma once
// The status bar's orientation as the application last set it, in the engine's values (1 portrait,
// 2 upside down, 3 landscape left = the system's landscape right, 4 landscape right). Main thread only.

int GetStatusBarOrientation();
void SetStatusBarOrientation(int orientation);
