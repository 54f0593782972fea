#pragma once
// The persistent manager the program uses: files are numbered by path name, compared after lower-casing
// ASCII letters; the name keeps the spelling of its first use. Thread-safe through the manager mutex.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount = 2);
    ~PathNamePersistentManager() override;

    int PathNameToFileIndex(const SerializedFileExternal& external, bool create) override;
    // -1 for an unknown name without create; nothing is added then.
    int PathNameToFileIndexInternal(const std::string& pathName, bool create) override;
    std::string FileIndexToPathName(int fileIndex) override;
    std::string FileIndexToPathNameCopy(int fileIndex) override;

private:
    typedef std::pair<const std::string, int> IndexEntry;
    std::map<std::string, int, std::less<std::string>, STLAllocator<IndexEntry>> m_IndexByLowerName;
    std::vector<std::string, STLAllocator<std::string>> m_PathNames;
};
