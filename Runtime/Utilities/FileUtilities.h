#pragma once
// Whole-file and folder helpers and the project folder that relative paths resolve against. Every path
// goes through PathToAbsolutePath. The helpers keep no state; the project folder is set once at start-up,
// before other threads exist, and read freely afterwards. Whole-file helpers answer false or 0 without
// logging.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

bool IsAbsolutePath(const std::string& path);
void SetProjectFolder(const std::string& path);
const std::string& GetProjectFolder();
// Absolute paths unchanged; others joined to the project folder.
std::string PathToAbsolutePath(const std::string& path);

// 0 when the path is not a readable regular file.
int64_t GetFileLength(const std::string& path);
// Reads exactly count bytes from the file's start; false when the file is shorter or unreadable.
bool ReadFromFile(const std::string& path, void* buffer, size_t count);
// False (out unchanged) when the file cannot be opened; false with out emptied when fewer bytes arrived
// than the file's length.
bool ReadStringFromFile(std::string* out, const std::string& path);
bool WriteBytesToFile(const void* data, size_t count, const std::string& path);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
// False when a regular file of that name exists; true when the directory exists or was made (0755).
bool CreateDirectory(const std::string& path);

// 0 on success, else the errno of the first failure. Symbolic links are removed, never followed.
int DeleteFileOrDirectoryRecursive(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);

// Entries are added as AppendPathName(path, name); members the set already had stay.
bool IsSkippedFolderEntry(const char* name);
bool GetFolderContents(const std::string& path, std::set<std::string>& paths);

// True when the file, or some file below the folder, cannot be opened or is locked with flock by another
// descriptor. Symbolic links met inside a folder are not followed.
bool IsFileOrDirectoryInUse(const std::string& path);
