#include "Runtime/Serialize/DamagedFiles.h"

#include <algorithm>

#include "Runtime/Threads/Mutex.h"

namespace
{
// Enough to name every file of a data folder; a stream of damage reports cannot grow it further.
const size_t kMaxDamagedFiles = 256;

Mutex& DamagedFilesMutex()
{
    static Mutex mutex;
    return mutex;
}

std::vector<std::string>& DamagedFileList()
{
    static std::vector<std::string> files;
    return files;
}
} // namespace

void ReportDamagedFile(const std::string& path)
{
    Mutex::AutoLock lock(DamagedFilesMutex());
    std::vector<std::string>& files = DamagedFileList();
    if (files.size() < kMaxDamagedFiles && std::find(files.begin(), files.end(), path) == files.end())
        files.push_back(path);
}

std::vector<std::string> GetDamagedFiles()
{
    Mutex::AutoLock lock(DamagedFilesMutex());
    return DamagedFileList();
}

void ClearDamagedFiles()
{
    Mutex::AutoLock lock(DamagedFilesMutex());
    DamagedFileList().clear();
}
