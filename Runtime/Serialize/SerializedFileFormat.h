#pragma once
// The byte layout of a serialized file: a 20-byte big-endian header, a metadata block (object table,
// externals) in the byte order of the file's endianness flag, and the objects' data.

#include <cstddef>
#include <cstdint>

namespace SerializedFileFormat
{
// Header fields, big-endian 32-bit words at these offsets, then the endianness byte.
enum : size_t
{
    kHeaderSize = 20,
    kHeaderMetadataSize = 0,
    kHeaderFileSize = 4,
    kHeaderVersion = 8,
    kHeaderDataOffset = 12,
    kHeaderEndianness = 16,
};

enum : uint32_t
{
    kRefusedMetadataSize = 0xFFFFFFFFu,
    // Version 1 and every version above 9 are refused.
    kRefusedVersion = 1,
    kCurrentVersion = 9,
    // From this version on the metadata holds the engine version string and the long path-id flag.
    kVersionWithEngineVersion = 7,
    kVersionWithTargetPlatform = 8,
    // Externals gain GUID and reference type, and the metadata a trailing string.
    kVersionWithExternalGUID = 5,
    kVersionWithExternalLeadingString = 6,
};

enum : uint8_t
{
    kLittleEndian = 0,
    kBigEndian = 1,
};

// Object-table entry sizes: path id (4 or 8), byte start, byte size, type id (4 each), class id and
// is-destroyed (2 each).
enum : size_t
{
    kObjectEntrySize = 20,
    kObjectEntrySizeLongPathID = 24,
    kGUIDSize = 16,
};

// The engine version this build reads, and the text after a line feed that also passes.
const char* const kExpectedEngineVersion = "4.0.0f7";
const char* const kEngineVersionAfterLineFeed = "1";
// This platform's build-target number.
const int32_t kTargetPlatform = 9;
const int32_t kTargetPlatformUnread = -2;

// Block cache settings of the readers the file opens.
const size_t kMemoryBlockSize = 102400;
} // namespace SerializedFileFormat
