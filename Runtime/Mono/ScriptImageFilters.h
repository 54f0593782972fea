#pragma once
// Script behaviours with OnRenderImage become image filters of the camera on their game object while
// they are in the managers. Main thread only.

// Hooks the behaviours' image-filter steps to the cameras' filter lists.
void InstallScriptImageFilters();
void UninstallScriptImageFilters();
