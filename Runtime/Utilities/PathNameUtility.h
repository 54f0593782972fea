#pragma once
// Path helpers over '/'-separated engine strings, and the application's standard folders. They keep no
// state of their own; the folders come from the platform layer.

#include <string>
#include <string_view>

// a and b joined with exactly one '/'; either part alone when the other is empty.
std::string AppendPathName(std::string_view a, std::string_view b);
std::string AppendPathNameExtension(std::string_view base, std::string_view extension);
std::string GetLastPathNameComponent(std::string_view path);
std::string DeleteLastPathNameComponent(std::string_view path);
// Unchanged when there is no '.' after the last '/'.
std::string DeletePathNameExtension(std::string_view path);
void ConvertBackslashesToSlashes(std::string& path);
std::string ToPlatformPath(std::string_view path);

// Creates every missing folder of the path; false when a part is a regular file or cannot be made.
bool CreateDirectoryRecursive(const std::string& path);

// The data folder the player runs from (GetAppDataFolder), else the bundle's "Data" folder.
std::string GetAppDataPath();
// The data folder's "Raw" folder.
std::string GetStreamingAssetsPath();
// The user's caches and documents folders, created when missing; empty when there is none or it cannot
// be made.
std::string GetTemporaryCachePath();
std::string GetPersistentDataPath();
