/*
 * Builds serialized files byte by byte in memory and checks what SerializedFile makes of them:
 * table, externals, objects, log messages and refusals. A test changes fields of GoldenFile, whose
 * Build calls Metadata and wraps the result in one of two layouts: version 9 puts the metadata
 * right after the header and the data last, other versions put the data first. The fixture's Open
 * hands the bytes to InitializeFromMemory, after which Read can produce GoldenObject instances,
 * and TearDown deletes them. Tests that loop over cases open a local SerializedFile per case
 * instead, so no state carries over.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
// The quoted name is the one passed to InitializeFromMemory, so a test that matches this message
// has to open its bytes as 'golden'.
const char* const kCorrupted = "Failed to read file 'golden' because it is corrupted.";
const int kTestClassID = CLASS_Texture2D;
// EnsureGoldenClass registers no class under this ID, so an entry that uses it stays in the table
// but yields no object.
const int32_t kUnknownClassID = 200;
// Lets a file open although its engine version is absent or differs from the expected 4.0.0f7.
const uint32_t kBuiltin = SerializedFile::kOptionBuiltinResources;

// Reads an int and a byte, then aligns: 8 bytes of data.
class GoldenObject : public Object
{
public:
    explicit GoldenObject(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kTestClassID; }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        // The int takes bytes 0 to 3 and the byte sits at offset 4; Align then moves on to 8, the
        // size of the default entry. The mismatch test expects the same 8 in its message.
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Align();
    }
    // The default data holds 0x0A0B0C0D, so a value still at -1 shows that nothing was read into
    // the object.
    int32_t m_Value = -1;
    uint8_t m_Byte = 0;
};

void RegisterClass_GoldenObject()
{
    // The name given here is the one that the mismatched serialization message prints.
    Object::RegisterClass(kTestClassID, CLASS_Object, "Texture2D", sizeof(GoldenObject),
                          &ProduceObject<GoldenObject>, false);
}

void EnsureGoldenClass()
{
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GoldenObject});
}

// Appends values in a chosen byte order; the header is always written big-endian.
struct ByteWriter
{
    std::vector<uint8_t> bytes;
    bool big = false;

    // Keeps the low 8 bits, so the wider writers can pass shifted values without masking: for
    // 0x0102, U8(v >> 8) stores 01 and U8(v) stores 02.
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        if (big)
            U8(v >> 8), U8(v);
        else
            U8(v), U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        if (big)
            U8(v >> 24), U8(v >> 16), U8(v >> 8), U8(v);
        else
            U8(v), U8(v >> 8), U8(v >> 16), U8(v >> 24);
    }
    // Passing false for terminate leaves off the NUL, which lets a test end the metadata in the
    // middle of a string.
    void Str(const std::string& s, bool terminate = true)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        if (terminate)
            U8(0);
    }
    void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

// One row of the object table. Start and size are signed and the path ID has 64 bits so that tests
// can also store values a reader has to refuse.
struct GoldenEntry
{
    // Cut to its low 32 bits unless GoldenFile::longIDs is set.
    int64_t pathID;
    int32_t start; // relative to the data section
    int32_t size;
    int32_t classID;
    uint16_t destroyed;
};

// A reference to another file. What reaches the bytes depends on the version: the path is always
// written, guid and type from version 5 on, lead from version 6 on.
struct GoldenExternal
{
    std::string lead;
    uint32_t guid[4];
    int32_t type;
    std::string path;
};

// Describes a valid little-endian version 9 file until a test changes a field. The default
// metadata takes 101 bytes: 24 up to and including the object count, 20 for the entry, 4 for the
// external count, 45 for the external and 8 for the trailer.
struct GoldenFile
{
    uint32_t version = 9;
    bool big = false;
    std::string engineVersion = "4.0.0f7";
    int32_t platform = 9;
    // Written as a bare flag word; no tree data follows it, even when it is 1.
    int32_t typeTree = 0;
    bool longIDs = false;
    std::vector<GoldenEntry> objects = {{1, 0, 8, kTestClassID, 0}};
    std::vector<GoldenExternal> externals = {{"lead", {1, 2, 3, 0x80000004u}, 3, "library/other.asset"}};
    std::vector<uint8_t> data = {0x0D, 0x0C, 0x0B, 0x0A, 0x2A, 0, 0, 0};
    // Header overrides: 0 keeps the computed value.
    uint32_t metadataSize = 0, fileSize = 0, dataOffset = 0;
    // A value of 0 or more is written as it is, so 2 gives a flag that means neither order; -1
    // derives the flag from big.
    int endianFlag = -1;
    bool unterminatedTrailer = false;

    // Writes the fields in the order they are read back, leaving out those the chosen version
    // doesn't have. Adding or moving a field shifts the offsets that the cut and patch tests below
    // count on.
    std::vector<uint8_t> Metadata() const
    {
        ByteWriter m;
        m.big = big;
        if (version >= 7)
            m.Str(engineVersion);
        if (version >= 8)
            m.U32(static_cast<uint32_t>(platform));
        m.U32(static_cast<uint32_t>(typeTree));
        if (version >= 7)
            m.U32(longIDs ? 1 : 0);
        m.U32(static_cast<uint32_t>(objects.size()));
        // Below version 9 byte starts count from the file start, where the data follows the header.
        const int32_t base = version == 9 ? 0 : 20;
        for (const GoldenEntry& e : objects)
        {
            const uint64_t id = static_cast<uint64_t>(e.pathID);
            // The two halves of a long ID follow the byte order as well: -7 is written as FFFFFFF9
            // then FFFFFFFF in a little-endian file, and with the halves exchanged in a big-endian
            // one.
            if (longIDs)
            {
                m.U32(static_cast<uint32_t>(big ? id >> 32 : id));
                m.U32(static_cast<uint32_t>(big ? id : id >> 32));
            }
            else
                m.U32(static_cast<uint32_t>(id));
            // A negative start wraps in the cast: -4000 is stored as 0xFFFFF060 in a version 9
            // file.
            m.U32(static_cast<uint32_t>(e.start + base));
            m.U32(static_cast<uint32_t>(e.size));
            m.U32(77); // type id
            m.U16(static_cast<uint16_t>(e.classID));
            m.U16(e.destroyed);
        }
        m.U32(static_cast<uint32_t>(externals.size()));
        for (const GoldenExternal& x : externals)
        {
            if (version >= 6)
                m.Str(x.lead);
            if (version >= 5)
            {
                for (uint32_t w : x.guid)
                    m.U32(w);
                m.U32(static_cast<uint32_t>(x.type));
            }
            m.Str(x.path);
        }
        if (version >= 5)
            m.Str("trailer", !unterminatedTrailer);
        return m.bytes;
    }

    // The header has 20 bytes in both layouts: four big-endian words and four single bytes.
    // Overrides replace only the stored numbers and leave the real layout alone, which is how a
    // test gets a header that contradicts its content.
    std::vector<uint8_t> Build() const
    {
        const std::vector<uint8_t> metadata = Metadata();
        ByteWriter h;
        h.big = true;
        const uint8_t endian = endianFlag >= 0 ? static_cast<uint8_t>(endianFlag) : (big ? 1 : 0);
        if (version == 9)
        {
            // Rounds the end of the metadata up to a multiple of 4: 20 + 101 = 121 becomes 124, so
            // the default file has 3 zero bytes before its data and is 132 bytes long.
            const uint32_t offset = static_cast<uint32_t>((20 + metadata.size() + 3) & ~size_t(3));
            const uint32_t size = static_cast<uint32_t>(offset + data.size());
            h.U32(metadataSize ? metadataSize : static_cast<uint32_t>(metadata.size()));
            h.U32(fileSize ? fileSize : size);
            h.U32(version);
            h.U32(dataOffset ? dataOffset : offset);
            h.U8(endian), h.U8(0), h.U8(0), h.U8(0);
            h.Append(metadata);
            h.bytes.resize(offset, 0);
            h.Append(data);
            return h.bytes;
        }
        // The extra byte is the endianness flag, which in this layout stands in front of the
        // metadata instead of in the header. The default version 8 file gets a block of 102 bytes
        // and a size of 130.
        const uint32_t block = static_cast<uint32_t>(metadata.size() + 1);
        const uint32_t size = static_cast<uint32_t>(20 + data.size() + block);
        h.U32(metadataSize ? metadataSize : block);
        h.U32(fileSize ? fileSize : size);
        h.U32(version);
        h.U32(dataOffset);
        h.U8(0), h.U8(0), h.U8(0), h.U8(0);
        h.Append(data);
        h.U8(endian);
        h.Append(metadata);
        return h.bytes;
    }
};

class SerializedFileTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite, so the class is in place by the time an object
    // is read.
    static void SetUpTestSuite() { EnsureGoldenClass(); }

    // The copy in m_Bytes keeps the block alive for later reads, since tests usually pass the
    // temporary that Build returns.
    bool Open(const std::vector<uint8_t>& bytes, uint32_t options = 0x100, size_t startOffset = 0)
    {
        m_Bytes = bytes;
        m_Block = m_Bytes.data();
        return m_File.InitializeFromMemory("golden", &m_Block, m_Bytes.size(), startOffset, options);
    }

    // Derives the instance ID from the path ID: 1 gives 4002 and -3 gives 3994. Each result is
    // kept for TearDown, null included, so a test must not delete it itself. The cast relies on
    // GoldenObject being the class registered for kTestClassID.
    GoldenObject* Read(int32_t pathID, ObjectCreationMode mode = CreateForLoadingThread)
    {
        Object* object = nullptr;
        m_File.ReadObject(pathID, 4000 + 2 * pathID, mode, true, object);
        m_Created.push_back(object);
        return static_cast<GoldenObject*>(object);
    }

    // Runs before the fixture's members are destroyed, so the objects are deleted while m_File
    // still exists.
    void TearDown() override
    {
        for (Object* object : m_Created)
            DeleteObjectNow(object);
    }

    std::vector<uint8_t> m_Bytes;
    uint8_t* m_Block = nullptr;
    SerializedFile m_File;
    std::vector<Object*> m_Created;
};

TEST_F(SerializedFileTest, CurrentVersionOpensAndReadsTableExternalsAndObjects)
{
    GoldenFile golden;
    // Entries 5 and 9 start at 8 with size 0, an empty range at the very end of the 8 data bytes,
    // so they stay within bounds.
    golden.objects = {{1, 0, 8, kTestClassID, 0}, {5, 8, 0, kUnknownClassID, 0}, {9, 8, 0, kTestClassID, 1}};
    LogCapture log;
    ASSERT_TRUE(Open(golden.Build()));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(m_File.IsSwapped());
    EXPECT_EQ(m_File.GetTargetPlatform(), 9);
    EXPECT_EQ(m_File.GetOptions(), 0x100u);
    EXPECT_TRUE(m_File.IsMemoryFile());

    const SerializedFile::ObjectTable& table = m_File.GetObjectTable();
    ASSERT_EQ(table.size(), 3u);
    // The data comes last in version 9, so taking away its length gives its offset: with three
    // entries the file has 172 bytes and the data starts at 164.
    const uint64_t dataOffset = (m_Bytes.size() - golden.data.size());
    EXPECT_EQ(table[0].byteStart, dataOffset);
    EXPECT_EQ(table[0].typeID, 77);
    EXPECT_EQ(m_File.GetClassID(5), kUnknownClassID);
    EXPECT_TRUE(m_File.IsAvailable(1));
    EXPECT_FALSE(m_File.IsAvailable(9));
    EXPECT_FALSE(m_File.IsAvailable(2));

    ASSERT_EQ(m_File.GetExternalCount(), 1u);
    EXPECT_EQ(m_File.GetExternal(0).pathName, "library/other.asset");
    EXPECT_EQ(m_File.GetExternal(0).type, 3);
    EXPECT_EQ(m_File.GetExternal(0).guid.data[3], 0x80000004u);

    dynamic_array<int32_t> loadable;
    m_File.CollectLoadableObjects(loadable);
    // Being in the table isn't enough to be loadable: 5 has a class that can't be produced and 9
    // is destroyed, which leaves 1.
    ASSERT_EQ(loadable.size(), 1u);
    EXPECT_EQ(loadable[0], 1);

    GoldenObject* object = Read(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 0x0A0B0C0D);
    EXPECT_EQ(object->m_Byte, 0x2A);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetInstanceID(), 4002);
    EXPECT_EQ(object->GetHideFlags(), 0);
    // Has to come before the failing reads, because the one for path ID 5 logs a message.
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_EQ(Read(9), nullptr);  // destroyed
    EXPECT_EQ(Read(42), nullptr); // absent
    EXPECT_EQ(Read(5), nullptr);
    EXPECT_TRUE(log.HasMessage("Could not produce class with ID 200"));
}

TEST_F(SerializedFileTest, EveryReadableVersionOpensWithItsLayout)
{
    // Versions below 7 carry no engine version, so the built-in resources option lets their objects pass.
    for (uint32_t version : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
    {
        SCOPED_TRACE(version);
        SerializedFile file;
        GoldenFile golden;
        golden.version = version;
        std::vector<uint8_t> bytes = golden.Build();
        uint8_t* block = bytes.data();
        LogCapture log;
        ASSERT_TRUE(file.InitializeFromMemory("golden", &block, bytes.size(), 0, kBuiltin));
        EXPECT_TRUE(log.Entries().empty());
        // The platform word exists from version 8 on; below that the file reports -2.
        EXPECT_EQ(file.GetTargetPlatform(), version >= 8 ? 9 : -2);
        ASSERT_EQ(file.GetExternalCount(), 1u);
        EXPECT_EQ(file.GetExternal(0).pathName, "library/other.asset");
        EXPECT_EQ(file.GetExternal(0).type, version >= 5 ? 3 : 0);
        EXPECT_EQ(file.GetExternal(0).guid.data[0], version >= 5 ? 1u : 0u);
        // In the older layouts the data follows the 20-byte header directly; in version 9 it is
        // the last 8 bytes.
        EXPECT_EQ(file.GetObjectTable()[0].byteStart, version == 9 ? bytes.size() - 8 : 20u);

        Object* object = nullptr;
        // The fourth argument is false here, where the fixture's Read passes true, and the object
        // comes back not persistent. It bypasses m_Created, so the loop deletes it.
        file.ReadObject(1, 6000, CreateForLoadingThread, false, object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<GoldenObject*>(object)->m_Value, 0x0A0B0C0D);
        EXPECT_EQ(object->GetHideFlags(), 15);
        EXPECT_FALSE(object->IsPersistent());
        DeleteObjectNow(object);
    }
}

TEST_F(SerializedFileTest, AFileInsideALargerStreamAndOnDiskOpens)
{
    // Alignment counts from the stream's first byte, so the file starts at a multiple of 4.
    std::vector<uint8_t> bytes(8, 0xEE);
    GoldenFile golden;
    const std::vector<uint8_t> file = golden.Build();
    bytes.insert(bytes.end(), file.begin(), file.end());
    ASSERT_TRUE(Open(bytes, 0x100, 8));
    EXPECT_EQ(m_File.GetStartOffset(), 8u);
    GoldenObject* object = Read(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 0x0A0B0C0D);

    // A writable array, because mkstemp replaces the six X characters in place with the name it
    // picked.
    char path[] = "/tmp/halvo_serialized_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* out = fdopen(fd, "wb");
    fwrite(file.data(), 1, file.size(), out);
    // Closing flushes the buffered bytes to disk, which has to happen before the file is opened
    // for reading.
    fclose(out);
    SerializedFile onDisk;
    LogCapture log;
    EXPECT_TRUE(onDisk.InitializeFromFile(path, ResourceImageGroup(), 7168, 4, 0, 0));
    EXPECT_FALSE(onDisk.IsMemoryFile());
    Object* read = nullptr;
    onDisk.ReadObject(1, 7000, CreateForLoadingThread, true, read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<GoldenObject*>(read)->m_Byte, 0x2A);
    DeleteObjectNow(read);
    EXPECT_TRUE(log.Entries().empty());
    std::remove(path);
}

TEST_F(SerializedFileTest, BigEndianMetadataIsSwapped)
{
    GoldenFile golden;
    golden.big = true;
    golden.longIDs = true;
    // Object data can't be read big-endian; destroyed and empty entries carry none.
    golden.objects = {{-3, 0, 0, kTestClassID, 0}, {0x12345678, 4, 4, 0x0102, 1}};
    LogCapture log;
    ASSERT_TRUE(Open(golden.Build()));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(m_File.IsSwapped());
    ASSERT_EQ(m_File.GetObjectTable().size(), 2u);
    EXPECT_EQ(m_File.GetObjectTable()[0].pathID, -3);
    // This ID and class ID 0x0102 change when their bytes are reversed, so a field left unswapped
    // would show up here.
    EXPECT_EQ(m_File.GetObjectTable()[1].pathID, 0x12345678);
    EXPECT_EQ(m_File.GetObjectTable()[1].byteSize, 4u);
    EXPECT_EQ(m_File.GetClassID(0x12345678), 0x0102);
    EXPECT_FALSE(m_File.IsAvailable(0x12345678));
    EXPECT_EQ(m_File.GetExternal(0).guid.data[3], 0x80000004u);
    EXPECT_EQ(m_File.GetExternal(0).type, 3);
    // The empty object keeps its constructed state.
    GoldenObject* object = Read(-3);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, -1);
}

TEST_F(SerializedFileTest, BigEndianObjectDataIsRefused)
{
    GoldenFile golden;
    // The default entry is live and has 8 bytes of data, which is what separates this file from
    // the big-endian one that opens.
    golden.big = true;
    LogCapture log;
    EXPECT_FALSE(Open(golden.Build()));
    EXPECT_TRUE(
        log.HasMessage("The file 'golden' holds big-endian object data, which this platform can't read."));
    EXPECT_TRUE(log.HasMessage(kCorrupted));
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheirValueInBothOrders)
{
    for (bool big : {false, true})
    {
        SerializedFile file;
        GoldenFile golden;
        golden.big = big;
        golden.longIDs = true;
        // Both IDs reveal exchanged halves: 40 would turn into 40 * 2^32, and -7 into a different
        // negative number. The entries are empty and destroyed, so the big-endian pass has no
        // object data to refuse.
        golden.objects = {{-7, 0, 0, kTestClassID, 1}, {40, 0, 0, kTestClassID, 1}};
        std::vector<uint8_t> bytes = golden.Build();
        uint8_t* block = bytes.data();
        ASSERT_TRUE(file.InitializeFromMemory("golden", &block, bytes.size(), 0, 0));
        EXPECT_EQ(file.GetObjectTable()[0].pathID, -7);
        EXPECT_EQ(file.GetObjectTable()[1].pathID, 40);
    }
}

// A named edit that turns the valid default file into one to be refused. The edit is a plain
// function pointer, so its lambdas can't capture.
struct RefusedCase
{
    const char* name;
    void (*change)(GoldenFile&);
};

TEST_F(SerializedFileTest, BadFilesAreReportedAsCorrupted)
{
    // Some cases depend on exact numbers. In version 8 the data ends at byte 28, so an object of
    // size 9 would take in the endianness flag. Path ID 0x100000001 has 1 as its low half, so
    // cutting it to 32 bits would make it look valid. Without its NUL the metadata ends at byte
    // 120, already a multiple of 4, so no zero padding follows that could end the string.
    const RefusedCase cases[] = {
        {"version 1", [](GoldenFile& g) { g.version = 1; }},
        {"version 10", [](GoldenFile& g) { g.version = 10; }},
        {"metadata size refused", [](GoldenFile& g) { g.metadataSize = 0xFFFFFFFFu; }},
        {"metadata past the file", [](GoldenFile& g) { g.metadataSize = 4000; }},
        {"old metadata past the file", [](GoldenFile& g) { g.version = 8, g.metadataSize = 4000; }},
        {"data offset past the file", [](GoldenFile& g) { g.dataOffset = 4000; }},
        {"file longer than the stream", [](GoldenFile& g) { g.fileSize = 4000; }},
        {"endianness 2", [](GoldenFile& g) { g.endianFlag = 2; }},
        {"old endianness 2", [](GoldenFile& g) { g.version = 8, g.endianFlag = 2; }},
        {"unsorted path ids",
         [](GoldenFile& g) {
             g.objects = {{4, 0, 0, kTestClassID, 0}, {2, 0, 0, kTestClassID, 0}};
         }},
        {"duplicate path ids",
         [](GoldenFile& g) {
             // The ranges 0 to 4 and 4 to 8 don't overlap, which leaves the repeated ID as the
             // reason to refuse.
             g.objects = {{2, 0, 4, kTestClassID, 0}, {2, 4, 4, kTestClassID, 0}};
         }},
        {"entry past the file",
         [](GoldenFile& g) {
             // Starts inside the 8 data bytes but ends at 12.
             g.objects = {{1, 4, 8, kTestClassID, 0}};
         }},
        {"negative byte size",
         [](GoldenFile& g) {
             g.objects = {{1, 0, -1, kTestClassID, 0}};
         }},
        {"negative byte start",
         [](GoldenFile& g) {
             g.objects = {{1, -4000, 8, kTestClassID, 0}};
         }},
        {"overlapping entries",
         [](GoldenFile& g) {
             // Each entry fits the data by itself, but the second starts at 4, before the first
             // ends at 6.
             g.objects = {{1, 0, 6, kTestClassID, 0}, {2, 4, 4, kTestClassID, 0}};
         }},
        {"old object runs into the metadata", [](GoldenFile& g) { g.version = 8, g.objects[0].size = 9; }},
        {"path id beyond 32 bits",
         [](GoldenFile& g) { g.longIDs = true, g.objects[0].pathID = 0x100000001LL; }},
        {"unterminated trailing string", [](GoldenFile& g) { g.unterminatedTrailer = true; }},
        {"external count too big",
         [](GoldenFile& g) {
             // Version 4 writes no trailer, lead, guid or type, so only the empty path's NUL
             // follows the external count, and the patch in the loop relies on that. The type tree
             // flag gets the file past the engine version check, so that the count is what gets
             // tested.
             g.externals.assign(1, GoldenExternal{"", {0, 0, 0, 0}, 0, ""}), g.version = 4, g.typeTree = 1;
         }},
        {"other build target", [](GoldenFile& g) { g.platform = 13; }},
        {"wrong engine version", [](GoldenFile& g) { g.engineVersion = "4.0.0f8"; }},
    };
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GoldenFile golden;
        c.change(golden);
        std::vector<uint8_t> bytes = golden.Build();
        // Build stores the true number of externals, so the false count goes in afterwards. The
        // match is by name: the case and this string must change together.
        if (std::string(c.name) == "external count too big")
        {
            // Claim a million externals in the last metadata word before the path's NUL.
            const size_t countAt = bytes.size() - 5;
            bytes[countAt] = 0x40, bytes[countAt + 1] = 0x42, bytes[countAt + 2] = 0x0F,
            bytes[countAt + 3] = 0;
        }
        SerializedFile file;
        uint8_t* block = bytes.data();
        LogCapture log;
        EXPECT_FALSE(file.InitializeFromMemory("golden", &block, bytes.size(), 0, 0));
        // A refusal is reported exactly once, and no partly read table or externals stay visible
        // after it.
        EXPECT_EQ(log.CountMessages(kCorrupted), 1u);
        EXPECT_TRUE(file.GetObjectTable().empty());
        EXPECT_EQ(file.GetExternalCount(), 0u);
    }
}

TEST_F(SerializedFileTest, ReportsTheBuildTargetAndEngineVersion)
{
    GoldenFile golden;
    golden.platform = 13;
    LogCapture log;
    EXPECT_FALSE(Open(golden.Build()));
    EXPECT_TRUE(
        log.HasMessage("The file can not be loaded because it was created for another build target that is "
                       "not compatible with this platform.\nPlease make sure to build asset bundles using "
                       "the build target platform that it is used by.\nFile's Build target is: 13\n"));

    struct VersionCase
    {
        const char* version;
        bool objects;
        uint32_t options;
        int32_t typeTree;
        bool opens;
    };
    // The version must equal 4.0.0f7, so even a trailing space fails. A first line followed by
    // exactly 1 opens whatever that line says, but 1x or a second newline doesn't. The last three
    // rows open despite a wrong version: one has no objects, one sets the built-in option and one
    // has the type tree flag.
    const VersionCase cases[] = {
        {"4.0.0f7", true, 0, 0, true},      {"4.0.0f8", true, 0, 0, false},
        {"4.0.0f7 ", true, 0, 0, false},    {"anything\n1", true, 0, 0, true},
        {"4.0.0f7\n1x", true, 0, 0, false}, {"a\nb\n1", true, 0, 0, false},
        {"4.0.0f8", false, 0, 0, true},     {"4.0.0f8", true, kBuiltin, 0, true},
        {"4.0.0f8", true, 0, 1, true},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        GoldenFile file;
        file.engineVersion = c.version;
        file.typeTree = c.typeTree;
        if (!c.objects)
            file.objects.clear();
        SerializedFile serialized;
        std::vector<uint8_t> bytes = file.Build();
        uint8_t* block = bytes.data();
        LogCapture versionLog;
        EXPECT_EQ(serialized.InitializeFromMemory("golden", &block, bytes.size(), 0, c.options), c.opens);
        const std::string text =
            std::string("Invalid serialized file version. File: \"golden\". Expected version: "
                        "4.0.0f7. Actual version: ") +
            c.version + ".";
        // Compared with !c.opens to check both directions: a file that opens must not log the
        // message either.
        EXPECT_EQ(versionLog.HasMessage(text), !c.opens);
        EXPECT_EQ(versionLog.HasMessage(kCorrupted), !c.opens);
        EXPECT_EQ(
            versionLog.HasMessage("Serialized file contains typetree's but the target can't use them. Will "
                                  "ignore typetrees."),
            c.typeTree != 0);
    }
}

TEST_F(SerializedFileTest, TruncatedFilesAreRefusedAtEveryCut)
{
    for (uint32_t version : {9u, 8u})
    {
        GoldenFile golden;
        golden.version = version;
        const std::vector<uint8_t> whole = golden.Build();
        // The cuts sit around borders: 19 is one byte short of the header, 20 is the header alone,
        // and size - 9 stops one byte short of the version 9 data offset. The header still states
        // the full size.
        for (size_t cut : {size_t(0), size_t(1), size_t(19), size_t(20), size_t(27), whole.size() / 2,
                           whole.size() - 9, whole.size() - 1})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " cut " << cut);
            std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            uint8_t* block = bytes.data();
            SerializedFile file;
            LogCapture log;
            EXPECT_FALSE(file.InitializeFromMemory("golden", &block, bytes.size(), 0, 0));
            EXPECT_EQ(log.CountMessages(kCorrupted), 1u);
        }
    }
    // A stream shorter than its start offset.
    GoldenFile golden;
    LogCapture log;
    EXPECT_FALSE(Open(golden.Build(), 0x100, 100000));
    EXPECT_EQ(log.CountMessages(kCorrupted), 1u);
}

TEST_F(SerializedFileTest, MetadataCutShortInsideTheFileIsRefused)
{
    // The header's sizes agree with the stream, but the metadata block ends inside the object table.
    for (size_t keep : {0u, 3u, 12u, 30u, 40u})
    {
        // Counted from the start of the metadata, 3 stops inside the engine version, 12 before the
        // type tree word, 30 in the middle of the entry's byte start and 40 right before its class
        // ID.
        SCOPED_TRACE(keep);
        GoldenFile golden;
        golden.data.clear();
        golden.objects = {{1, 0, 0, kTestClassID, 0}};
        std::vector<uint8_t> bytes = golden.Build();
        bytes.resize(20 + keep);
        // Only the first 16 bytes are replaced, so the endianness flag at offset 16 stays as Build
        // wrote it. The data offset equals the file size, which puts the empty data section at the
        // very end.
        ByteWriter h;
        h.big = true;
        h.U32(static_cast<uint32_t>(keep)), h.U32(static_cast<uint32_t>(bytes.size())), h.U32(9),
            h.U32(static_cast<uint32_t>(bytes.size()));
        std::memcpy(bytes.data(), h.bytes.data(), 16);
        uint8_t* block = bytes.data();
        SerializedFile file;
        LogCapture log;
        EXPECT_FALSE(file.InitializeFromMemory("golden", &block, bytes.size(), 0, 0));
        EXPECT_EQ(log.CountMessages(kCorrupted), 1u);
    }
}

TEST_F(SerializedFileTest, DataLongerThanTheClassReadsIsReportedAndKept)
{
    GoldenFile golden;
    golden.data.resize(12, 0);
    // The class consumes 8 of the 12 bytes. The 4 left over cause a message, but the object is
    // still returned with its values.
    golden.objects[0].size = 12;
    ASSERT_TRUE(Open(golden.Build()));
    LogCapture log;
    GoldenObject* object = Read(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 0x0A0B0C0D);
    EXPECT_TRUE(log.HasMessage("Mismatched serialization in the builtin class 'Texture2D'. (Read 8 bytes but "
                               "expected 12 bytes)"));
}

TEST_F(SerializedFileTest, MarkObjectDestroyedKeepsTheTableOrdered)
{
    GoldenFile golden;
    golden.objects = {{2, 0, 8, kTestClassID, 0}, {8, 8, 0, kTestClassID, 0}};
    ASSERT_TRUE(Open(golden.Build()));
    EXPECT_FALSE(m_File.IsDirty());
    EXPECT_TRUE(m_File.MarkObjectDestroyed(2));
    EXPECT_TRUE(m_File.IsDirty());
    EXPECT_FALSE(m_File.IsAvailable(2));
    EXPECT_EQ(Read(2), nullptr);
    // Neither ID is in the table, so both calls return false, yet each adds a destroyed entry at
    // its sorted place: 5 between 2 and 8, and 1 at the front.
    EXPECT_FALSE(m_File.MarkObjectDestroyed(5));
    EXPECT_FALSE(m_File.MarkObjectDestroyed(1));
    const SerializedFile::ObjectTable& table = m_File.GetObjectTable();
    ASSERT_EQ(table.size(), 4u);
    const int32_t order[] = {1, 2, 5, 8};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table[i].pathID, order[i]);
    EXPECT_EQ(table[2].isDestroyed, 1);
    EXPECT_EQ(table[2].byteSize, 0u);
    EXPECT_TRUE(m_File.IsAvailable(8));

    SerializedFileExternal external;
    external.pathName = "added";
    // The return value counts from 1 while GetExternal counts from 0: the second external gives 2
    // and is found at index 1.
    EXPECT_EQ(m_File.AddExternalReference(external), 2);
    EXPECT_EQ(m_File.GetExternal(1).pathName, "added");
}
} // namespace
