/*
 * Hands out instance ids to objects known by file index and path id, and answers either identity
 * from the other. One counter feeds two sources: map entries made one at a time, and a reserved
 * range in which the id is plain arithmetic on the path id. Both maps hold the same pairs in
 * opposite directions and have to change together. The counter moves upward alone, so an id handed
 * out once is not handed out again, even after removal.
 */
#include "Runtime/Serialize/Remapper.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kRemapperSource = "Runtime/Serialize/Remapper";
// One map node: three links, a colour word and a 12-byte value (28 bytes with 32-bit pointers).
const int kRemapperBlockSize = sizeof(void*) == 4 ? 28 : 48;
const int kRemapperBubbleSize = 16384;
// The largest even 32-bit id, 2147483646, held in 64 bits so that the sums compared with it can
// pass it without wrapping.
const int64_t kHighestUsableID = INT32_MAX - 1;

void LogRemapperError(const std::string& message, int line)
{
    LogMessageString(message, 0, kRemapperSource, line, kLogModeError);
}
} // namespace

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kRemapperBlockSize, kRemapperBubbleSize, kMemPoolAlloc),
      m_LocationToInstanceID(std::less<Location>(), RemapperPoolAllocator<LocationEntry>(&m_Pool)),
      m_InstanceIDToLocation(std::less<InstanceID>(), RemapperPoolAllocator<IDEntry>(&m_Pool)),
      m_HighestInstanceID(0), m_PreallocatedFirstID(0), m_PreallocatedLastID(0), m_PreallocatedFileIndex(-1)
{
}

Remapper::~Remapper()
{
    // The maps give their nodes back before the pool frees its bubbles.
    m_LocationToInstanceID.clear();
    m_InstanceIDToLocation.clear();
}

InstanceID Remapper::GetOrCreateInstanceID(int fileIndex, int32_t pathID)
{
    if (fileIndex == -1)
        return 0;
    // The range is tested before the maps, so it wins over an entry made earlier for the same
    // location. With a range of 12 to 20, path ids 0 to 4 qualify and path id 3 gives 12 + 6 = 18;
    // path id 5 goes on to the maps.
    if (fileIndex == m_PreallocatedFileIndex && pathID >= 0 &&
        static_cast<int64_t>(pathID) <=
            (static_cast<int64_t>(m_PreallocatedLastID) - m_PreallocatedFirstID) / 2)
        return m_PreallocatedFirstID + 2 * pathID;

    const Location location(fileIndex, pathID);
    LocationToIDMap::const_iterator found = m_LocationToInstanceID.find(location);
    if (found != m_LocationToInstanceID.end())
        return found->second;

    if (static_cast<int64_t>(m_HighestInstanceID) + 2 > kHighestUsableID)
    {
        LogRemapperError(FormatString("No instance id is left for path id %d of file %d.", pathID, fileIndex),
                         __LINE__);
        return 0;
    }
    m_HighestInstanceID += 2;
    m_LocationToInstanceID.insert(std::make_pair(location, m_HighestInstanceID));
    m_InstanceIDToLocation.insert(std::make_pair(m_HighestInstanceID, location));
    return m_HighestInstanceID;
}

bool Remapper::IsPreallocatedID(InstanceID id) const
{
    return m_PreallocatedFileIndex != -1 && id >= m_PreallocatedFirstID && id <= m_PreallocatedLastID;
}

bool Remapper::InstanceIDToFileLocation(InstanceID id, int& fileIndex, int32_t& pathID) const
{
    if (IsPreallocatedID(id))
    {
        fileIndex = m_PreallocatedFileIndex;
        pathID = (id - m_PreallocatedFirstID) / 2;
        return true;
    }
    IDToLocationMap::const_iterator found = m_InstanceIDToLocation.find(id);
    if (found == m_InstanceIDToLocation.end())
    {
        fileIndex = -1;
        pathID = 0;
        return false;
    }
    fileIndex = found->second.first;
    pathID = found->second.second;
    return true;
}

void Remapper::Remove(InstanceID id)
{
    IDToLocationMap::iterator found = m_InstanceIDToLocation.find(id);
    if (found == m_InstanceIDToLocation.end())
        return;
    // The location is read out of the other map's node, so that node has to be erased last.
    m_LocationToInstanceID.erase(found->second);
    m_InstanceIDToLocation.erase(found);
}

bool Remapper::PreallocateIDs(int fileIndex, int32_t largestPathID, InstanceID& firstID)
{
    firstID = 0;
    if (fileIndex < 0 || largestPathID < 0 || m_PreallocatedFileIndex != -1)
    {
        LogRemapperError(FormatString("Instance ids for path ids up to %d of file %d can't be reserved.",
                                      largestPathID, fileIndex),
                         __LINE__);
        return false;
    }
    // With the counter at 10 and a largest path id of 4, the range is 12 to 20 and the counter
    // ends at 20. Path id 0 takes an id too.
    const int64_t first = static_cast<int64_t>(m_HighestInstanceID) + 2;
    const int64_t last = first + 2 * static_cast<int64_t>(largestPathID);
    if (last > kHighestUsableID)
    {
        LogRemapperError(
            FormatString("Reserving instance ids for path ids up to %d of file %d would overflow "
                         "the instance id range.",
                         largestPathID, fileIndex),
            __LINE__);
        return false;
    }
    m_PreallocatedFirstID = static_cast<InstanceID>(first);
    m_PreallocatedLastID = static_cast<InstanceID>(last);
    m_PreallocatedFileIndex = fileIndex;
    m_HighestInstanceID = m_PreallocatedLastID;
    firstID = m_PreallocatedFirstID;
    return true;
}

// The counter stays where the range left it, so the released ids are not given to other objects.
void Remapper::ClearPreallocatedIDs()
{
    m_PreallocatedFirstID = 0;
    m_PreallocatedLastID = 0;
    m_PreallocatedFileIndex = -1;
}

void Remapper::RaiseHighestInstanceID(InstanceID minimum)
{
    // Ids stay even so the low bit stays free for object references.
    const InstanceID even = minimum & ~1;
    // A minimum of 7 becomes 6, and the next id handed out is then at least 8, still above the
    // minimum.
    if (m_HighestInstanceID < even)
        m_HighestInstanceID = even;
}
