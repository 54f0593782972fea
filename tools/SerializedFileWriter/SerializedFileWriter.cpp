/*
 * Turns a file description into bytes by writing the metadata twice. WriteSerializedFile first
 * refuses combinations that no layout supports, then CheckObjects yields the list of object
 * pointers that fixes the order of both the table and the data. A first WriteMetadata call with
 * zero starts measures the table, PlaceObjects works out where the data goes, and a second call
 * writes the real starts. The header is big-endian in every case, while the metadata follows the
 * description's byte order. The pointers refer into the description, so it must stay unchanged
 * during the call.
 */
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <limits>
#include <set>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// WriteSerializedFile fills 17 of these bytes, four 32-bit words and one flag byte; the last three
// stay zero from out.assign.
const uint32_t kHeaderSize = 20;

// Appends values in a fixed byte order, whatever the host's order is.
class ByteSink
{
public:
    // Keeps a reference to the vector and appends at its end, so the vector must outlive the sink.
    ByteSink(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    void U8(uint8_t value) { m_Out.push_back(value); }
    void U16(uint16_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void U64(uint64_t value) { Put(value, 8); }
    void S32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void String(const std::string& value, bool terminated)
    {
        m_Out.insert(m_Out.end(), value.begin(), value.end());
        if (terminated)
            m_Out.push_back(0);
    }

private:
    // Shifts the value rather than copying its memory, which is what makes the host's order
    // irrelevant. For 0x0102 and size 2, big-endian shifts by 8 then 0 and gives 01 02;
    // little-endian gives 02 01.
    void Put(uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            const int shift = m_BigEndian ? (size - 1 - i) * 8 : i * 8;
            m_Out.push_back(static_cast<uint8_t>(value >> shift));
        }
    }

    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};

// Rounds up and leaves multiples of 4 alone: 20 stays 20, 21 becomes 24.
uint32_t AlignTo4(size_t value)
{
    return static_cast<uint32_t>((value + 3) & ~size_t(3));
}

// Returns false so that a caller can log and fail in one return statement.
bool Refuse(const std::string& reason)
{
    ErrorString("Cannot write serialized file: " + reason);
    return false;
}

// Appends one pointer per object to order, which has to arrive empty. WriteMetadata, PlaceObjects
// and CopyObjects all walk this same list, so index i means the same object in each of them.
bool CheckObjects(const SerializedFileDescription& d, std::vector<const SerializedObjectDescription*>& order)
{
    for (const SerializedObjectDescription& object : d.objects)
    {
        const bool fits32 = object.pathID >= std::numeric_limits<int32_t>::min() &&
                            object.pathID <= std::numeric_limits<int32_t>::max();
        if (!d.longPathIDs && !fits32)
            return Refuse("path id " + std::to_string(object.pathID) + " needs longPathIDs");
        order.push_back(&object);
    }
    // The stable sort leaves objects with equal path ids in description order, so output is
    // predictable when duplicates are allowed.
    if (!d.keepObjectOrder)
        std::stable_sort(order.begin(), order.end(),
                         [](const SerializedObjectDescription* a, const SerializedObjectDescription* b)
                         { return a->pathID < b->pathID; });
    if (!d.allowDuplicatePathIDs)
    {
        // A set finds duplicates even if keepObjectOrder left equal ids apart from each other;
        // comparing neighbours would miss those.
        std::set<int64_t> seen;
        for (const SerializedObjectDescription* object : order)
            if (!seen.insert(object->pathID).second)
                return Refuse("duplicate path id " + std::to_string(object->pathID));
    }
    return true;
}

// The metadata proper (without the leading endianness byte of the older versions).
void WriteMetadata(const SerializedFileDescription& d,
                   const std::vector<const SerializedObjectDescription*>& order,
                   const std::vector<uint32_t>& starts, std::vector<uint8_t>& out)
{
    ByteSink sink(out, d.bigEndian);
    const uint32_t v = d.version;
    if (v >= 7)
        sink.String(d.engineVersion, !d.unterminatedEngineVersion);
    if (v >= 8)
        sink.S32(d.targetPlatform);
    sink.S32(d.typeTreeFlag ? *d.typeTreeFlag : (d.typeTrees.empty() ? 0 : 1));
    if (v >= 7)
        sink.S32(d.longPathIDs ? 1 : 0);
    // An override changes only the stored number; the loop below still writes an entry for each
    // real object.
    sink.S32(d.objectCount ? *d.objectCount : static_cast<int32_t>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
    {
        const SerializedObjectDescription& object = *order[i];
        if (d.longPathIDs)
            sink.U64(static_cast<uint64_t>(object.pathID));
        else
            sink.S32(static_cast<int32_t>(object.pathID));
        // starts runs parallel to order, so it needs at least as many elements, even in the
        // measuring pass where they are all zero.
        sink.S32(object.byteStart ? *object.byteStart : static_cast<int32_t>(starts[i]));
        sink.S32(object.byteSize ? *object.byteSize : static_cast<int32_t>(object.data.size()));
        sink.S32(object.typeID);
        // The cast keeps the bit pattern, so a class id of -1 is stored as 0xFFFF.
        sink.U16(static_cast<uint16_t>(object.classID));
        sink.U16(object.isDestroyed);
    }
    sink.S32(d.externalCount ? *d.externalCount : static_cast<int32_t>(d.externals.size()));
    for (const SerializedExternalDescription& external : d.externals)
    {
        // Below version 5 an external is just its path name; version 5 adds the guid and type,
        // version 6 the leading string.
        if (v >= 6)
            sink.String(external.ignored, !external.unterminatedIgnored);
        if (v >= 5)
        {
            for (uint32_t word : external.guid)
                sink.U32(word);
            sink.S32(external.type);
        }
        sink.String(external.pathName, !external.unterminatedPathName);
    }
    if (v >= 5)
        sink.String(d.trailing, !d.unterminatedTrailing);
}

// Lays the objects' data out from position base of the file; starts are relative to base.
void PlaceObjects(const std::vector<const SerializedObjectDescription*>& order, uint32_t base,
                  std::vector<uint32_t>& starts, uint32_t& dataLength)
{
    size_t position = 0;
    for (const SerializedObjectDescription* object : order)
    {
        // Aligns the position in the file, not the one relative to base, and then goes back to
        // relative. With base 20 and objects of 5 and 3 bytes the starts are 0 and 8 (25 rounds up
        // to 28, less 20), and the length is 11.
        position = AlignTo4(base + position) - base;
        starts.push_back(static_cast<uint32_t>(position));
        position += object->data.size();
    }
    // No padding follows the last object, so the length ends at its final byte.
    dataLength = static_cast<uint32_t>(position);
}

void CopyObjects(const std::vector<const SerializedObjectDescription*>& order,
                 const std::vector<uint32_t>& starts, uint32_t base, std::vector<uint8_t>& out)
{
    // Copies into space that already exists: out must have its full size by now. Alignment gaps
    // are skipped and keep the zeros put there by the caller.
    for (size_t i = 0; i < order.size(); ++i)
        std::copy(order[i]->data.begin(), order[i]->data.end(), out.begin() + base + starts[i]);
}
} // namespace

bool WriteSerializedFile(const SerializedFileDescription& d, std::vector<uint8_t>& out)
{
    out.clear();
    // Version 0 passes and gets the smallest layout, since every version test in WriteMetadata
    // fails for it.
    if (d.version == 1 || d.version > 9)
        return Refuse("version " + std::to_string(d.version) +
                      " has no layout; pick a layout version and set headerVersion");
    // WriteMetadata stores the flag announcing 8-byte ids only from version 7 on, so an older file
    // could not tell a reader about them.
    if (d.longPathIDs && d.version < 7)
        return Refuse("longPathIDs needs version 7 or more");

    // Alignment adds at most 3 bytes per object, so this sum is an upper bound on the laid-out
    // data, taken in 64 bits before positions are narrowed to 32.
    uint64_t dataTotal = 0;
    for (const SerializedObjectDescription& object : d.objects)
        dataTotal += object.data.size() + 3;
    if (dataTotal > std::numeric_limits<int32_t>::max())
        return Refuse("object data is larger than a file can hold");

    std::vector<const SerializedObjectDescription*> order;
    if (!CheckObjects(d, order))
        return false;

    // Table entry sizes do not depend on the byte starts, so the metadata length is known up front.
    std::vector<uint32_t> starts(order.size(), 0);
    std::vector<uint8_t> metadata;
    WriteMetadata(d, order, starts, metadata);
    if (metadata.size() > std::numeric_limits<int32_t>::max())
        return Refuse("metadata is larger than a file can hold");

    // PlaceObjects appends, so the zeros from the measuring pass must go first or starts[i] would
    // still read them.
    starts.clear();
    uint32_t dataLength = 0;
    uint32_t metadataSize = 0;
    uint32_t dataOffset = 0;
    uint32_t fileSize = 0;
    const uint8_t endianness = d.endiannessFlag ? *d.endiannessFlag : (d.bigEndian ? 1 : 0);
    // Metadata comes first here, so the data offset depends on its length: 50 bytes of metadata
    // end at 70 and the data begins at 72. Starts stay relative to that offset.
    if (d.version == 9)
    {
        metadataSize = static_cast<uint32_t>(metadata.size());
        dataOffset = AlignTo4(kHeaderSize + metadataSize);
        PlaceObjects(order, dataOffset, starts, dataLength);
        fileSize = dataOffset + dataLength;
    }
    else
    {
        // Object data counts from the file start, and the header comes first.
        PlaceObjects(order, kHeaderSize, starts, dataLength);
        // PlaceObjects returns starts relative to its base; adding the header size makes them file
        // positions, which is why CopyObjects later gets base 0 for these versions.
        for (uint32_t& start : starts)
            start += kHeaderSize;
        // The extra byte is the endianness flag in front of the metadata. With 11 data bytes and
        // 40 metadata bytes the size is 41, the file is 72 bytes long and the flag sits at 31.
        metadataSize = static_cast<uint32_t>(metadata.size()) + 1;
        fileSize = kHeaderSize + dataLength + metadataSize;
    }
    // Second pass, now with real starts. Its length equals the first one's, so the sizes computed
    // above still hold.
    metadata.clear();
    WriteMetadata(d, order, starts, metadata);

    // The zero fill also supplies the header's unused bytes and the gaps between objects.
    out.assign(fileSize, 0);
    std::vector<uint8_t> header;
    ByteSink headerSink(header, true);
    // Overrides affect only what the header claims. The copying below uses the computed values, so
    // the parts stay where they belong.
    headerSink.U32(d.metadataSize ? *d.metadataSize : metadataSize);
    headerSink.U32(d.fileSize ? *d.fileSize : fileSize);
    headerSink.U32(d.headerVersion ? *d.headerVersion : d.version);
    headerSink.U32(d.dataOffset ? *d.dataOffset : dataOffset);
    headerSink.U8(d.version == 9 ? endianness : 0);
    std::copy(header.begin(), header.end(), out.begin());

    if (d.version == 9)
    {
        std::copy(metadata.begin(), metadata.end(), out.begin() + kHeaderSize);
        CopyObjects(order, starts, dataOffset, out);
    }
    else
    {
        CopyObjects(order, starts, 0, out);
        const size_t metadataStart = fileSize - metadataSize;
        out[metadataStart] = endianness;
        std::copy(metadata.begin(), metadata.end(), out.begin() + metadataStart + 1);
    }

    // Cutting comes last, so the header still states the uncut size. A value equal to the size
    // changes nothing; a larger one is refused and out is emptied.
    if (d.truncateTo)
    {
        if (*d.truncateTo > out.size())
        {
            out.clear();
            return Refuse("truncateTo " + std::to_string(*d.truncateTo) + " is beyond the file's " +
                          std::to_string(fileSize) + " bytes");
        }
        out.resize(*d.truncateTo);
    }
    return true;
}

// Goes through the engine's own array type because the transfer writes into that, then copies. On
// failure data keeps its earlier contents.
bool WriteEngineObjectData(Object& object, std::vector<uint8_t>& data)
{
    dynamic_array<uint8_t> bytes;
    if (!WriteObjectToVector(object, bytes, kSerializedFileData))
        return Refuse("the object's data could not be written");
    data.assign(bytes.begin(), bytes.end());
    return true;
}
