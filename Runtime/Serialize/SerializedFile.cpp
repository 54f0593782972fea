/*
 * Opens a serialized file through a cached reader, checks its header and metadata, and fills
 * engine objects from it on request. Either initialiser installs a reader and runs ReadHeader,
 * which copies the metadata into a temporary block and has ParseMetadata build the object table
 * and the list of externals. Lookups, object reads and destruction marks then work on that table,
 * which stays strictly ascending by path id. Offsets in the table count from the file's start
 * offset inside the reader; their bounds are checked while parsing, and reading an object relies
 * on that.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/DamagedFiles.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace SerializedFileFormat;

namespace
{
const char* const kSerializedFileSource = "Runtime/Serialize/SerializedFile";
// GetExternal finds an entry by division and remainder, so every block but the last must hold
// exactly this many.
const size_t kExternalsPerBlock = 1024;
const int kScriptBehaviourClassID = 114;

void LogError(const std::string& message, int line)
{
    LogMessageString(message, 0, kSerializedFileSource, line, kLogModeError, 0, 0);
}

// The header's numbers are big-endian whatever the endianness byte says about the metadata. The
// bytes 00 00 01 2C give 300 on any host.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}

bool LessPathID(const SerializedObjectEntry& entry, int32_t pathID)
{
    return entry.pathID < pathID;
}
} // namespace

// Reads the metadata block in the file's byte order. Every read checks the bytes left first; a failed
// read leaves the parser failed and the value zero.
class SerializedFile::MetadataParser
{
public:
    // The bytes are borrowed, so the buffer has to outlive the parser. A true swap means that the
    // data is big-endian.
    MetadataParser(const uint8_t* data, size_t size, bool swap)
        : m_Data(data), m_Size(size), m_Position(0), m_Swap(swap)
    {
    }

    size_t Remaining() const { return m_Size - m_Position; }
    bool IsSwapped() const { return m_Swap; }

    // A refused read leaves the position alone, so a later, shorter read may still succeed. The
    // caller has to act on the result or know beforehand that enough bytes are left.
    bool ReadU32(uint32_t& value)
    {
        value = 0;
        if (Remaining() < 4)
            return false;
        const uint8_t* b = m_Data + m_Position;
        m_Position += 4;
        if (m_Swap)
            value = ReadBigEndian32(b);
        else
            std::memcpy(&value, b, 4);
        return true;
    }
    bool ReadI32(int32_t& value)
    {
        uint32_t raw;
        const bool ok = ReadU32(raw);
        value = static_cast<int32_t>(raw);
        return ok;
    }
    bool ReadU16(uint16_t& value)
    {
        value = 0;
        if (Remaining() < 2)
            return false;
        const uint8_t* b = m_Data + m_Position;
        m_Position += 2;
        if (m_Swap)
            value = static_cast<uint16_t>((b[0] << 8) | b[1]);
        else
            std::memcpy(&value, b, 2);
        return true;
    }
    // A string must end with its NUL inside the block; one that runs off the end is refused.
    bool ReadString(std::string& value)
    {
        value.clear();
        if (Remaining() == 0)
            return false;
        const void* end = std::memchr(m_Data + m_Position, 0, Remaining());
        if (end == nullptr)
            return false;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (m_Data + m_Position));
        value.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += length + 1;
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Swap;
};

SerializedFile::SerializedFile()
    : m_StartOffset(0), m_Objects(STLAllocator<SerializedObjectEntry>(kMemSerialization)), m_Swap(false),
      m_Dirty(false), m_IsMemoryFile(false), m_Options(kOptionReadFromFile),
      m_TargetPlatform(kTargetPlatformUnread), m_Externals(STLAllocator<ExternalBlock>(kMemDynamicArray)),
      m_ExternalCount(0), m_Reader(nullptr)
{
}

SerializedFile::~SerializedFile()
{
    HALVO_DELETE(m_Reader, kMemFile);
    DestroyResourceImages();
}

void SerializedFile::DestroyResourceImages()
{
    for (ResourceImage*& image : m_ResourceImages.m_Images)
    {
        HALVO_DELETE(image, kMemResource);
        image = nullptr;
    }
}

// Takes ownership of the images. Those held before are destroyed first, so the caller must not
// pass the same ones again. The swap flag taken from the options is provisional: a successful
// ReadHeader replaces it with the file's own byte order.
bool SerializedFile::InitializeFromFile(const std::string& path, const ResourceImageGroup& images,
                                        size_t blockSize, int blockCount, uint32_t options,
                                        size_t startOffset)
{
    DestroyResourceImages();
    m_ResourceImages = images;
    m_Options = options | kOptionReadFromFile;
    m_Swap = (options & kOptionSwapBeforeRead) != 0;
    m_StartOffset = startOffset;
    HALVO_DELETE(m_Reader, kMemFile);
    m_Reader = HALVO_NEW(FileCacherRead, kMemFile)(path, blockSize, blockCount);
    return ReadHeader();
}

bool SerializedFile::InitializeFromMemory(const std::string& path, uint8_t** dataBlocks, size_t size,
                                          size_t startOffset, uint32_t options)
{
    m_IsMemoryFile = true;
    m_MemoryPath = path;
    m_Options = options | kOptionReadFromFile;
    m_Swap = (options & kOptionSwapBeforeRead) != 0;
    m_StartOffset = startOffset;
    HALVO_DELETE(m_Reader, kMemFile);
    m_Reader = HALVO_NEW(MemoryCacherReadBlocks, kMemFile)(dataBlocks, size, kMemoryBlockSize);
    return ReadHeader();
}

std::string SerializedFile::GetPathName() const
{
    // A memory reader has no name of its own; the caller's path says which file it was.
    if (m_IsMemoryFile || m_Reader == nullptr)
        return m_MemoryPath;
    return m_Reader->GetPathName();
}

void SerializedFile::ReportCorrupted() const
{
    LogError(FormatString("Failed to read file '%s' because it is corrupted.", GetPathName().c_str()),
             __LINE__);
    ReportDamagedFile(GetPathName());
}

// Works in stages, each relying on the checks before it: reader length, header fields, metadata
// position, then the metadata itself. Every refusal after the reader test is reported as
// corruption and leaves both tables empty.
bool SerializedFile::ReadHeader()
{
    if (m_Reader == nullptr)
        return false;
    m_Objects.clear();
    m_Externals.clear();
    m_ExternalCount = 0;

    // All offsets in 64 bits: a start offset plus a 32-bit size never wraps.
    const uint64_t readerLength = m_Reader->GetFileLength();
    const uint64_t start = m_StartOffset;
    // The first test keeps the subtraction in the second from wrapping.
    if (start > readerLength || readerLength - start < kHeaderSize)
    {
        ReportCorrupted();
        return false;
    }
    uint8_t header[kHeaderSize];
    m_Reader->ReadDirect(header, m_StartOffset, kHeaderSize);
    const uint64_t metadataSize = ReadBigEndian32(header + kHeaderMetadataSize);
    const uint64_t fileSize = ReadBigEndian32(header + kHeaderFileSize);
    const uint32_t version = ReadBigEndian32(header + kHeaderVersion);
    const uint64_t headerDataOffset = ReadBigEndian32(header + kHeaderDataOffset);

    // The last test makes the later subtractions of kHeaderSize from fileSize valid.
    if (metadataSize == kRefusedMetadataSize || version == kRefusedVersion || version > kCurrentVersion ||
        start + fileSize > readerLength || fileSize < kHeaderSize)
    {
        ReportCorrupted();
        return false;
    }

    uint8_t endianness;
    uint64_t metadataStart;
    uint64_t metadataLength;
    uint64_t dataOffset;
    uint64_t objectLimit;
    if (version == kCurrentVersion)
    {
        // The metadata follows the header and lies inside the file.
        if (headerDataOffset > fileSize || metadataSize > fileSize - kHeaderSize)
        {
            ReportCorrupted();
            return false;
        }
        endianness = header[kHeaderEndianness];
        metadataStart = kHeaderSize;
        metadataLength = metadataSize;
        dataOffset = headerDataOffset;
        objectLimit = fileSize;
    }
    else
    {
        // The older layout keeps its metadata at the end of the file, led by the endianness byte,
        // which counts as part of metadataSize; a size of 0 would leave no room for it. With
        // fileSize 1000 and metadataSize 200, the byte is at 800, the metadata is the 199 bytes
        // from 801 on, and object data must end by 800.
        if (metadataSize == 0 || metadataSize > fileSize - kHeaderSize)
        {
            ReportCorrupted();
            return false;
        }
        m_Reader->ReadDirect(&endianness, static_cast<size_t>(start + fileSize - metadataSize), 1);
        metadataStart = fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        // Object data lies before the metadata.
        objectLimit = fileSize - metadataSize;
    }
    if (endianness > kBigEndian)
    {
        ReportCorrupted();
        return false;
    }

    // The length is bounded by the reader's bytes, so this never asks for memory the file cannot back.
    uint8_t* metadata = nullptr;
    // With length 0 the pointer stays null. The parser checks the remaining bytes before it
    // touches memory, so parsing then fails at its first read.
    if (metadataLength != 0)
    {
        metadata = static_cast<uint8_t*>(
            AllocateWithLabel(static_cast<size_t>(metadataLength), kMemSerialization, __FILE__, __LINE__));
        m_Reader->ReadDirect(metadata, static_cast<size_t>(start + metadataStart),
                             static_cast<size_t>(metadataLength));
    }
    MetadataParser parser(metadata, static_cast<size_t>(metadataLength), endianness == kBigEndian);
    const bool parsed = ParseMetadata(parser, version, dataOffset, objectLimit);
    FreeWithLabel(metadata, kMemSerialization);
    if (!parsed)
    {
        m_Objects.clear();
        m_Externals.clear();
        m_ExternalCount = 0;
        ReportCorrupted();
        return false;
    }
    // ReadObject transfers data when this is false, so it has to reflect the file rather than the
    // caller's option.
    m_Swap = endianness == kBigEndian;
    return true;
}

// Reads the fields in the order they lie in the file, with version deciding which are present, so
// no read can be moved or dropped without shifting those that follow. On failure the tables may be
// partly filled; ReadHeader clears them and adds its corruption report to any message logged here.
bool SerializedFile::ParseMetadata(MetadataParser& parser, uint32_t version, uint64_t dataOffset,
                                   uint64_t objectLimit)
{
    std::string engineVersion;
    if (version >= kVersionWithEngineVersion && !parser.ReadString(engineVersion))
        return false;

    if (version >= kVersionWithTargetPlatform)
    {
        if (!parser.ReadI32(m_TargetPlatform))
            return false;
        if (m_TargetPlatform != kTargetPlatform)
        {
            LogError(
                FormatString("The file can not be loaded because it was created for another build target "
                             "that is not compatible with this platform.\nPlease make sure to build asset "
                             "bundles using the build target platform that it is used by.\nFile's Build "
                             "target is: %d\n",
                             m_TargetPlatform),
                __LINE__);
            return false;
        }
    }

    int32_t typeTreeFlag;
    if (!parser.ReadI32(typeTreeFlag))
        return false;
    if (typeTreeFlag != 0)
        LogError("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.",
                 __LINE__);

    int32_t longPathIDs = 0;
    if (version >= kVersionWithEngineVersion && !parser.ReadI32(longPathIDs))
        return false;
    const size_t entrySize = longPathIDs != 0 ? kObjectEntrySizeLongPathID : kObjectEntrySize;

    int32_t objectCount;
    // Dividing the bytes left avoids an overflowing product and bounds the reserve below: 100
    // bytes left and 20-byte entries allow 5 objects at most.
    if (!parser.ReadI32(objectCount) || objectCount < 0 ||
        static_cast<uint64_t>(objectCount) > parser.Remaining() / entrySize)
        return false;
    m_Objects.reserve(static_cast<size_t>(objectCount));
    // The reads in this loop go unchecked because the count test has already shown that the bytes
    // are there. An entry takes 20 bytes, or 24 with long path ids, and entrySize has to stay in
    // step with that.
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t pathID;
        if (longPathIDs != 0)
        {
            uint32_t first, second;
            parser.ReadU32(first);
            parser.ReadU32(second);
            // Each 32-bit half is already in host order, but a big-endian file stores the high
            // half first. Its words 0 and 7 give high 0 and low 7, so path id 7.
            const uint64_t low = parser.IsSwapped() ? second : first;
            const uint64_t high = parser.IsSwapped() ? first : second;
            pathID = static_cast<int64_t>((high << 32) | low);
        }
        else
        {
            int32_t shortID;
            parser.ReadI32(shortID);
            pathID = shortID;
        }
        int32_t byteStart, byteSize, typeID;
        uint16_t classID, isDestroyed;
        parser.ReadI32(byteStart);
        parser.ReadI32(byteSize);
        parser.ReadI32(typeID);
        parser.ReadU16(classID);
        parser.ReadU16(isDestroyed);

        // A path id that does not fit 32 bits is refused rather than cut to its low word.
        if (pathID < INT32_MIN || pathID > INT32_MAX)
            return false;
        // byteStart is signed and relative to dataOffset, so the sum is formed in 64 bits and
        // tested for a negative result before it is cast to unsigned. With dataOffset 4096,
        // byteStart 100 and byteSize 50, the object takes bytes 4196 up to 4246, which must not
        // pass objectLimit.
        const int64_t absoluteStart = static_cast<int64_t>(dataOffset) + byteStart;
        if (absoluteStart < 0 || byteSize < 0 ||
            static_cast<uint64_t>(absoluteStart) + static_cast<uint64_t>(byteSize) > objectLimit)
            return false;
        // Lookups are binary searches: the table must be strictly ascending.
        if (!m_Objects.empty() && m_Objects.back().pathID >= pathID)
            return false;
        SerializedObjectEntry entry;
        entry.pathID = static_cast<int32_t>(pathID);
        entry.byteStart = static_cast<uint64_t>(absoluteStart);
        entry.byteSize = static_cast<uint32_t>(byteSize);
        entry.typeID = typeID;
        entry.classID = static_cast<int16_t>(classID);
        entry.isDestroyed = isDestroyed;
        m_Objects.push_back(entry);
    }
    if (!ObjectRangesAreDisjoint())
        return false;
    // The transfers read little-endian data only; objects left at their defaults would pass for loaded.
    if (parser.IsSwapped())
    {
        for (const SerializedObjectEntry& entry : m_Objects)
        {
            // Destroyed and empty entries have no bytes to transfer, so a big-endian file holding
            // just those can still open.
            if (entry.isDestroyed == 0 && entry.byteSize != 0)
            {
                LogError(FormatString(
                             "The file '%s' holds big-endian object data, which this platform can't read.",
                             GetPathName().c_str()),
                         __LINE__);
                return false;
            }
        }
    }

    if (!m_Objects.empty() && typeTreeFlag == 0 && (m_Options & kOptionBuiltinResources) == 0)
    {
        // When the version has a line feed, the text after the first one decides and the part
        // before it is ignored; without one, the whole string must match.
        const size_t lineFeed = engineVersion.find('\n');
        const bool matches =
            lineFeed != std::string::npos
                ? engineVersion.compare(lineFeed + 1, std::string::npos, kEngineVersionAfterLineFeed) == 0
                : engineVersion == kExpectedEngineVersion;
        if (!matches)
        {
            LogError(
                FormatString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual "
                             "version: %s.",
                             GetPathName().c_str(), kExpectedEngineVersion, engineVersion.c_str()),
                __LINE__);
            return false;
        }
    }

    // The smallest external: its strings empty, plus GUID and type from version 5 on.
    size_t minimumExternalSize = 1;
    if (version >= kVersionWithExternalGUID)
        minimumExternalSize += kGUIDSize + 4;
    if (version >= kVersionWithExternalLeadingString)
        minimumExternalSize += 1;
    int32_t externalCount;
    if (!parser.ReadI32(externalCount) || externalCount < 0 ||
        static_cast<uint64_t>(externalCount) > parser.Remaining() / minimumExternalSize)
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        SerializedFileExternal external;
        std::string ignored;
        if (version >= kVersionWithExternalLeadingString && !parser.ReadString(ignored))
            return false;
        if (version >= kVersionWithExternalGUID)
        {
            for (uint32_t& word : external.guid.data)
                if (!parser.ReadU32(word))
                    return false;
            if (!parser.ReadI32(external.type))
                return false;
        }
        if (!parser.ReadString(external.pathName))
            return false;
        // Externals keep their file order, so entry i of the file is what GetExternal(i) returns.
        AddExternalReference(external);
    }

    if (version >= kVersionWithExternalGUID)
    {
        // The text is discarded, but its terminator must be there for the file to pass.
        std::string ignored;
        if (!parser.ReadString(ignored))
            return false;
    }
    return true;
}

bool SerializedFile::ObjectRangesAreDisjoint() const
{
    // Two objects never share bytes; empty objects take none.
    typedef std::pair<uint64_t, uint64_t> Range;
    std::vector<Range, STLAllocator<Range>> ranges{STLAllocator<Range>(kMemSerialization)};
    ranges.reserve(m_Objects.size());
    for (const SerializedObjectEntry& entry : m_Objects)
        if (entry.byteSize != 0)
            ranges.push_back(std::make_pair(entry.byteStart, entry.byteStart + entry.byteSize));
    // After sorting by start, comparing neighbours is enough, since each range that passes also
    // ends later than the one before. Ranges 0-10 and 10-20 pass because the end is exclusive;
    // 0-10 and 8-12 fail because 8 is below 10.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return false;
    return true;
}

// Returns destroyed entries too, so callers that need live data test isDestroyed. The pointer goes
// into m_Objects and can be invalidated when MarkObjectDestroyed inserts an entry or ReadHeader
// rebuilds the table.
const SerializedObjectEntry* SerializedFile::FindEntry(int32_t pathID) const
{
    ObjectTable::const_iterator it =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID, &LessPathID);
    // The search gives the first entry not below the key. Looking for 5 among 1, 4 and 9 lands on
    // 9, hence the equality test.
    if (it == m_Objects.end() || it->pathID != pathID)
        return nullptr;
    return &*it;
}

// Fills the object passed in, or creates one when the pointer is null and hands it back through
// the reference. An entry that is absent or marked destroyed leaves the pointer as it was. A size
// mismatch after the transfer is logged, yet the object is kept.
void SerializedFile::ReadObject(int32_t pathID, InstanceID instanceID, ObjectCreationMode mode,
                                bool isPersistent, Object*& object)
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    if (entry == nullptr || entry->isDestroyed != 0 || m_Reader == nullptr)
        return;

    if (object == nullptr)
    {
        object = Object::CreateByClassID(entry->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            LogError(FormatString("Could not produce class with ID %d", static_cast<int>(entry->classID)),
                     __LINE__);
            return;
        }
    }
    object->SetIsPersistent(isPersistent);

    // After a successful open with m_Swap set there is nothing to transfer: ParseMetadata has made
    // sure that each live object in such a file is empty.
    if (!m_Swap)
    {
        uint32_t flags = m_Options | kSerializedFileData;
        if (mode == CreateForLoadingThread)
            flags |= kLoadedOnLoadingThread;
        // byteStart already includes the data offset, so adding the file's start offset gives the
        // place in the reader: 512 + 4196 = 4708.
        const size_t position = static_cast<size_t>(m_StartOffset + entry->byteStart);
        BinaryReadTransfer transfer(flags);
        // Begin has to come before the transfer and End after it, because the distance between the
        // two positions is what the check below compares with the table.
        transfer.GetCache().Begin(*m_Reader, position, entry->byteSize);
        transfer.GetCache().SetResourceImages(m_ResourceImages);
        object->TransferRead(transfer);
        const size_t end = transfer.GetCache().End();
        const int64_t consumed = static_cast<int64_t>(end) - static_cast<int64_t>(position);
        if (consumed != static_cast<int64_t>(entry->byteSize))
        {
            const int read = static_cast<int>(consumed);
            const int expected = static_cast<int>(entry->byteSize);
            if (entry->classID == kScriptBehaviourClassID)
                LogError(FormatString(
                             "A script behaviour has a different serialization layout when loading. (Read "
                             "%d bytes but expected %d bytes)\nDid you #ifdef HALVO_EDITOR a section of your "
                             "serialized properties in any of your scripts?",
                             read, expected),
                         __LINE__);
            else
                LogError(
                    FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but "
                                 "expected %d bytes)",
                                 Object::ClassIDToString(entry->classID).c_str(), read, expected),
                    __LINE__);
        }
    }

    if ((m_Options & kOptionBuiltinResources) != 0)
        object->SetHideFlags(object->GetHideFlags() | Object::kHideFlagsMask);
}

bool SerializedFile::IsAvailable(int32_t pathID) const
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr && entry->isDestroyed == 0;
}

// A destroyed entry still answers with its class id. One that MarkObjectDestroyed inserted answers
// 0, since its other fields are zeroed; a path id without an entry gives -1.
int SerializedFile::GetClassID(int32_t pathID) const
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr ? entry->classID : -1;
}

// Returns whether the table already had the path id. If not, a destroyed placeholder goes in at
// the position the search found, which keeps the table ascending for later binary searches. The
// file counts as dirty in both cases.
bool SerializedFile::MarkObjectDestroyed(int32_t pathID)
{
    m_Dirty = true;
    ObjectTable::iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID, &LessPathID);
    if (it != m_Objects.end() && it->pathID == pathID)
    {
        it->isDestroyed = 1;
        return true;
    }
    SerializedObjectEntry entry = {};
    entry.pathID = pathID;
    entry.isDestroyed = 1;
    m_Objects.insert(it, entry);
    return false;
}

void SerializedFile::CollectLoadableObjects(dynamic_array<int32_t>& pathIDs) const
{
    for (const SerializedObjectEntry& entry : m_Objects)
    {
        if (entry.isDestroyed != 0)
            continue;
        // The registry is a map by id, so any class id read from the file is a safe key.
        const ClassRecord* record = Object::ClassIDToRecord(entry.classID);
        // Classes that can't be instantiated are left out here, instead of failing later in
        // ReadObject.
        if (record != nullptr && record->factory != nullptr && !record->isAbstract)
            pathIDs.push_back(entry.pathID);
    }
}

// The result is one more than the index GetExternal takes: the first external added returns 1 and
// is read back with index 0.
int SerializedFile::AddExternalReference(const SerializedFileExternal& external)
{
    if (m_Externals.empty() || m_Externals.back().size() == kExternalsPerBlock)
    {
        m_Externals.emplace_back(STLAllocator<SerializedFileExternal>(kMemDynamicArray));
        m_Externals.back().reserve(kExternalsPerBlock);
    }
    m_Externals.back().push_back(external);
    return static_cast<int>(++m_ExternalCount);
}

const SerializedFileExternal& SerializedFile::GetExternal(size_t index) const
{
    // The index must be below m_ExternalCount. Index 2500, for example, is slot 452 of block 2.
    return m_Externals[index / kExternalsPerBlock][index % kExternalsPerBlock];
}
