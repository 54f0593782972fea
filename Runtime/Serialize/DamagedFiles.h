#pragma once
// The data files found damaged while they were read (a serialized file's header or objects out of their
// bounds). The readers log the damage as they meet it and go on with what they can; the player asks here
// whether it may still run, so a damaged game file ends it with an error naming the file instead of frames
// without the file's objects. Any thread.

#include <string>
#include <vector>

void ReportDamagedFile(const std::string& path);
// The paths in the order they were first reported, each once.
std::vector<std::string> GetDamagedFiles();
void ClearDamagedFiles();
