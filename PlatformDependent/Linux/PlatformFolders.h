#pragma once
// The application's folders. The bundle folder is the running executable's folder unless set. The user
// folders follow an iOS-like layout below a user root: <root>/Documents, <root>/Library and
// <root>/Library/Caches; the root defaults to $XDG_DATA_HOME/Halvo or $HOME/.local/share/Halvo, and
// with neither variable set the user folders are empty. These functions only compute paths; they never
// create folders. Any thread may call them; the answers are copies.

#include <string>

// The directory kinds of GetSearchPathDirectory, numbered as the system numbers them.
enum SearchPathDirectory
{
    kSearchPathLibraryDirectory = 5,
    kSearchPathDocumentDirectory = 9,
    kSearchPathCachesDirectory = 13,
};

// Computed on first use and kept; empty when the executable's path cannot be read.
std::string GetAppBundlePath();
// Replaces the kept bundle folder; an empty path makes the next use compute it again.
void SetAppBundlePath(const std::string& path);
// The data folder the player runs from, as start-up named it; empty until then (and after an empty set),
// when the bundle's "Data" folder stands for it.
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& path);

// The user root below which the user folders lie; an empty path restores the default from the environment.
void SetPlatformUserRoot(const std::string& path);
std::string GetPlatformUserRoot();

// The folder of a directory kind in the user domain, or empty for an unknown kind or without a user root.
std::string GetSearchPathDirectory(int directory);
std::string GetDocumentsDirectory();
std::string GetCachesDirectory();
std::string GetLibraryDirectory();
