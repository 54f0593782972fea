#pragma once
// One open serialized file: its object table, its externals and the reader over its bytes. Reads the
// header and metadata once when initialized, then single objects on request. Owns its cache reader and
// the resource images handed to it (created with HALVO_NEW in kMemResource). No lock of its own: every
// call comes under the persistent manager's mutex.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/GUID.h"

class CacheReaderBase;

struct SerializedObjectEntry
{
    int32_t pathID;
    // Absolute: data offset + the entry's byte start, relative to the file's start offset.
    uint64_t byteStart;
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    uint16_t isDestroyed;
};

struct SerializedFileExternal
{
    std::string pathName;
    int32_t type = 0;
    GUID guid = {{0, 0, 0, 0}};
};

class SerializedFile
{
public:
    typedef std::vector<SerializedObjectEntry, STLAllocator<SerializedObjectEntry>> ObjectTable;

    enum : uint32_t
    {
        kOptionReadFromFile = 0x100,
        kOptionSwapBeforeRead = 0x200,
        kOptionBuiltinResources = 0x01000000,
    };

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Takes ownership of the images (also when it fails). True when header and metadata were read.
    bool InitializeFromFile(const std::string& path, const ResourceImageGroup& images, size_t blockSize,
                            int blockCount, uint32_t options, size_t startOffset);
    // The blocks stay the caller's and must outlive the file.
    bool InitializeFromMemory(const std::string& path, uint8_t** dataBlocks, size_t size, size_t startOffset,
                              uint32_t options);
    bool ReadHeader();

    // Leaves object null when the path id is absent, destroyed or its class can't be produced.
    void ReadObject(int32_t pathID, InstanceID instanceID, ObjectCreationMode mode, bool isPersistent,
                    Object*& object);
    bool IsAvailable(int32_t pathID) const;
    // -1 for a path id the table does not hold.
    int GetClassID(int32_t pathID) const;
    bool MarkObjectDestroyed(int32_t pathID);
    void CollectLoadableObjects(dynamic_array<int32_t>& pathIDs) const;
    // Answers the new external count, which is the external's file id.
    int AddExternalReference(const SerializedFileExternal& external);

    size_t GetExternalCount() const { return m_ExternalCount; }
    // File id k names external k - 1; externals never move while the file lives.
    const SerializedFileExternal& GetExternal(size_t index) const;
    const ObjectTable& GetObjectTable() const { return m_Objects; }
    bool IsSwapped() const { return m_Swap; }
    bool IsDirty() const { return m_Dirty; }
    bool IsMemoryFile() const { return m_IsMemoryFile; }
    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    size_t GetStartOffset() const { return m_StartOffset; }
    CacheReaderBase* GetReader() const { return m_Reader; }

private:
    class MetadataParser;
    typedef std::vector<SerializedFileExternal, STLAllocator<SerializedFileExternal>> ExternalBlock;
    typedef std::vector<ExternalBlock, STLAllocator<ExternalBlock>> ExternalBlocks;

    bool ParseMetadata(MetadataParser& parser, uint32_t version, uint64_t dataOffset, uint64_t objectLimit);
    bool ObjectRangesAreDisjoint() const;
    // The reader's name, or for a memory file the caller's path.
    std::string GetPathName() const;
    void ReportCorrupted() const;
    const SerializedObjectEntry* FindEntry(int32_t pathID) const;
    void DestroyResourceImages();

    size_t m_StartOffset;
    ObjectTable m_Objects;
    bool m_Swap;
    bool m_Dirty;
    bool m_IsMemoryFile;
    uint32_t m_Options;
    int32_t m_TargetPlatform;
    // Blocks of a fixed capacity, so an external never moves once added.
    ExternalBlocks m_Externals;
    size_t m_ExternalCount;
    CacheReaderBase* m_Reader;
    ResourceImageGroup m_ResourceImages;
    std::string m_MemoryPath;
};
