#pragma once
// Builds the bytes of a serialized file from a description: the big-endian header, the metadata in the
// chosen byte order and the objects' data. Every field the format has is written from the description;
// the "broken" options override single values so tests can produce corrupted files on purpose.
// Plain data, one thread; WriteSerializedFile logs every refused description and returns false.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Object;

// One node of a type tree; the file layout keeps only the type-tree flag, so nodes are checked and counted.
struct TypeTreeNodeDescription
{
    std::string type;
    std::string name;
    int32_t byteSize = -1;
    int32_t version = 1;
    uint32_t metaFlags = 0;
    std::vector<TypeTreeNodeDescription> children;
};

struct SerializedObjectDescription
{
    int64_t pathID = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t isDestroyed = 0;
    std::vector<uint8_t> data;

    // Broken options: table values written instead of the real ones.
    std::optional<int32_t> byteStart;
    std::optional<int32_t> byteSize;
};

struct SerializedExternalDescription
{
    std::string ignored;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
    std::string pathName;

    // Broken options: the string ends without its NUL.
    bool unterminatedIgnored = false;
    bool unterminatedPathName = false;
};

struct SerializedFileDescription
{
    // Picks the layout: 0 and 2 to 8 keep the metadata at the end, 9 right after the header.
    uint32_t version = 9;
    bool bigEndian = false;
    std::string engineVersion = "4.0.0f7";
    int32_t targetPlatform = 9;
    bool longPathIDs = false;
    std::vector<TypeTreeNodeDescription> typeTrees;
    std::vector<SerializedObjectDescription> objects;
    std::vector<SerializedExternalDescription> externals;
    std::string trailing;

    // Broken options; unset means the true value.
    std::optional<uint32_t> headerVersion;
    std::optional<uint32_t> metadataSize;
    std::optional<uint32_t> fileSize;
    std::optional<uint32_t> dataOffset;
    std::optional<uint8_t> endiannessFlag;
    std::optional<int32_t> typeTreeFlag;
    std::optional<int32_t> objectCount;
    std::optional<int32_t> externalCount;
    bool unterminatedEngineVersion = false;
    bool unterminatedTrailing = false;
    // Objects are sorted by path id and duplicates refused unless these say otherwise.
    bool keepObjectOrder = false;
    bool allowDuplicatePathIDs = false;
    // Cuts the finished file to this many bytes.
    std::optional<uint32_t> truncateTo;
};

// Writes the whole file into out; false (with the reason logged) for a description that cannot be
// written. Object data starts at multiples of 4 in the file so objects' own alignment holds.
bool WriteSerializedFile(const SerializedFileDescription& description, std::vector<uint8_t>& out);

// Writes object's fields with the binary write transfer for serialized files into data; false when the
// transfer failed.
bool WriteEngineObjectData(Object& object, std::vector<uint8_t>& data);
