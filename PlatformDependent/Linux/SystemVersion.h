#pragma once
// The operating-system version the player reports, as the device's version text ("6.0" until set), and
// the numeric comparison of version texts that the launch uses to tell which system features exist.
//
// Threading: set before the application starts; read on the main thread.

#include <string>

// "6.0" unless SetSystemVersion gave another text.
std::string GetSystemVersion();
// An empty text restores "6.0".
void SetSystemVersion(const std::string& version);

// Compares two version texts the way a numeric-search comparison does: runs of digits compare by their
// value ("10.0" after "9.1", "3.01" equal to "3.1"), other characters one by one; a text that is a prefix
// of the other comes first. Answers -1 (ascending), 0 or 1.
int CompareVersionsNumerically(const std::string& a, const std::string& b);
