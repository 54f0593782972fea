/*
 * Gives each path name a file index and turns the index back into the name. The map finds an index
 * by lower-cased name, while the vector holds the original spelling at the position of the index.
 * Both are filled only when a new name is created, in step with the base class's stream tables.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::string ToLowerASCII(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = ToLowerChar(c);
    return lower;
}
} // namespace

PathNamePersistentManager::PathNamePersistentManager(int cacheBlockCount)
    : PersistentManager(cacheBlockCount),
      m_IndexByLowerName(std::less<std::string>(), STLAllocator<IndexEntry>(kMemSerialization)),
      m_PathNames(STLAllocator<std::string>(kMemSerialization))
{
}

PathNamePersistentManager::~PathNamePersistentManager() {}

int PathNamePersistentManager::PathNameToFileIndex(const SerializedFileExternal& external, bool create)
{
    return PathNameToFileIndexInternal(external.pathName, create);
}

int PathNamePersistentManager::PathNameToFileIndexInternal(const std::string& pathName, bool create)
{
    // Held from the search to the insertion, so two threads asking for the same new name get one
    // index.
    Mutex::AutoLock lock(GetManagerMutex());
    const std::string lower = ToLowerASCII(pathName);
    std::map<std::string, int, std::less<std::string>, STLAllocator<IndexEntry>>::const_iterator found =
        m_IndexByLowerName.find(lower);
    if (found != m_IndexByLowerName.end())
        return found->second;
    if (!create)
        return -1;
    // The new slot's index must equal the position push_back gives the name below, or
    // FileIndexToPathName would return another file's name.
    const int fileIndex = AddStream();
    m_PathNames.push_back(pathName);
    m_IndexByLowerName.insert(std::make_pair(lower, fileIndex));
    return fileIndex;
}

std::string PathNamePersistentManager::FileIndexToPathName(int fileIndex)
{
    Mutex::AutoLock lock(GetManagerMutex());
    // An index without a name gives an empty string.
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_PathNames.size())
        return std::string();
    return m_PathNames[fileIndex];
}

std::string PathNamePersistentManager::FileIndexToPathNameCopy(int fileIndex)
{
    return FileIndexToPathName(fileIndex);
}
