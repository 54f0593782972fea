#pragma once
// The application bundle's folder, opening URLs and the GUI's copy buffer. The bundle is the folder of the
// executable unless set; the player sets the folder that holds the data folder it runs from. A URL is only
// recorded (Device/URLRecorder.h): the text comes from scripts and no program is launched for it. Main
// thread only.

#include <string>

// The bundle path, filled on first use from the override or the executable's folder.
std::string GetBundlePath();
// Names the bundle folder (an option of the player); an empty text goes back to the executable's folder.
void SetBundlePathOverride(const std::string& path);

// True when the text has the shape of an absolute URL: a scheme, a colon, and only characters a URL may
// hold (percent signs followed by two hexadecimal digits).
bool IsValidURL(const std::string& url);
// Records a valid URL; an invalid one does nothing.
void OpenURL(const std::string& url);

// Empty at start.
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
