#pragma once
// What the font sources (the asset, its dynamic texture and its FreeType faces) share: the font log
// source, the frame stamp of used characters, and whether a referenced object can be had. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

// Logs an error under the font's source name "Runtime/Filters/Misc/Font" at the given line.
void LogFontError(const char* message, int line);
// The time manager's frame count, or 0 before there is one.
uint32_t CurrentFontFrame();
// True when the id names an object that is loaded or can be loaded; false for 0.
bool IsLoadedOrLoadable(InstanceID id);
