// Small serialized files written out byte by byte from the format's tables, so the reader and the
// writer are each checked against a third account of the layout instead of only against each other.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tools/SerializedFileWriter/JsonDescription.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

const int kGoldenClassID = CLASS_Texture2D;

// SInt32, float, string, align, PPtr: the fields every golden object holds.
class GoldenThing : public Object
{
public:
    explicit GoldenThing(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kGoldenClassID; }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Link, "m_Link");
    }

    int32_t m_Value = -1;
    float m_Scale = -1;
    std::string m_Name = "unread";
    PPtr<Object> m_Link;
};

// Turns a file location into an id anyone can check by hand: 1000 x file id + 2 x path id.
class LocationManager : public PersistentManagerInterface
{
public:
    Object* ReadObject(int32_t) override { return nullptr; }
    Object* ReadObjectThreaded(int32_t) override { return nullptr; }
    int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) override
    {
        return 1000 * fileID + 2 * pathID;
    }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}
};

// Version 9, little-endian: one object, one external, the metadata followed by 3 bytes of padding.
const uint8_t kVersion9Little[] = {
    // Header, big-endian: metadata size 77, file size 124, version 9, data offset 100
    0x00, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x7C, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x64,
    // endianness 0 (little), 3 reserved bytes
    0x00, 0x00, 0x00, 0x00,
    // Metadata from offset 20. Engine version "4.0.0f7" and its NUL
    0x34, 0x2E, 0x30, 0x2E, 0x30, 0x66, 0x37, 0x00,
    // target platform 9, type-tree flag 0, long path-id flag 0, object count 1
    0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    // entry: path id 1, byte start 0, byte size 24, type id 28, class id 28 (16 bits), is destroyed 0 (16)
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x1C,
    0x00, 0x00, 0x00,
    // external count 1
    0x01, 0x00, 0x00, 0x00,
    // external: ignored string "", GUID words 0x04030201 0x08070605 0x0C0B0A09 0x100F0E0D
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
    // reference type 3, path name "lib/ab"
    0x03, 0x00, 0x00, 0x00, 0x6C, 0x69, 0x62, 0x2F, 0x61, 0x62, 0x00,
    // trailing string ""
    0x00,
    // padding up to the data offset 100
    0x00, 0x00, 0x00,
    // Object 1 at 100: m_Value 0x01020304, m_Scale 1.0f
    0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
    // m_Name: length 2, "ab", align to 4
    0x02, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00, 0x00,
    // m_Link: file id 1, path id 5
    0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};

const char* const kVersion9LittleJson = R"({
    "objects": [{"pathID": 1, "classID": 28, "fields": [
        {"int": 16909060}, {"float": 1.0}, {"string": "ab"}, {"align": true}, {"pptr": [1, 5]}]}],
    "externals": [{"guid": [67305985, 134678021, 202050057, 269422093], "type": 3, "pathName": "lib/ab"}]
})";

// Version 9, big-endian metadata with 64-bit path ids: a live object without data and a destroyed one
// with 4 bytes (object data of a big-endian file is never read).
const uint8_t kVersion9Big[] = {
    // Header: metadata size 102, file size 128, version 9, data offset 124, endianness 1 (big)
    0x00, 0x00, 0x00, 0x66, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x7C, 0x01,
    0x00, 0x00, 0x00,
    // Engine version "4.0.0f7"
    0x34, 0x2E, 0x30, 0x2E, 0x30, 0x66, 0x37, 0x00,
    // target platform 9, type-tree flag 0, long path-id flag 1, object count 2 (all big-endian)
    0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
    // entry: path id -3 (64 bits), byte start 0, byte size 0, type id 28, class id 28, is destroyed 0
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x1C, 0x00, 0x1C, 0x00, 0x00,
    // entry: path id 0x12345678 (64 bits), byte start 0, byte size 4, type id 43, class id 43, destroyed 1
    0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
    0x00, 0x00, 0x2B, 0x00, 0x2B, 0x00, 0x01,
    // external count 1; external: ignored string "x"
    0x00, 0x00, 0x00, 0x01, 0x78, 0x00,
    // GUID words 0x0A0B0C0D 1 2 0x80000000, each swapped by itself
    0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00,
    // reference type 2, path name "b", trailing string "t"
    0x00, 0x00, 0x00, 0x02, 0x62, 0x00, 0x74, 0x00,
    // padding up to 124, then the destroyed object's 4 bytes
    0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF};

const char* const kVersion9BigJson = R"({
    "bigEndian": true, "longPathIDs": true, "trailing": "t",
    "objects": [
        {"pathID": 305419896, "classID": 43, "isDestroyed": 1, "hex": "DEADBEEF"},
        {"pathID": -3, "classID": 28, "fields": []}],
    "externals": [{"ignored": "x", "guid": [168496141, 1, 2, 2147483648], "type": 2, "pathName": "b"}]
})";

// Version 5: object data after the header, the metadata at the end; no engine version, so only a
// built-in resources file (or one with type trees) passes with objects in it.
const uint8_t kVersion5[] = {
    // Header: metadata size 63, file size 103, version 5, data offset 0 and endianness 0 (unused)
    0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x67, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00,
    // Object 2 at 20: m_Value -2, m_Scale -0.5f, m_Name "" (length 0), m_Link file id 0 path id 3
    0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00,
    // Metadata block at 40 (file size - metadata size): endianness 0
    0x00,
    // type-tree flag 0, object count 1
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    // entry: path id 2, byte start 20 (from the file start), byte size 20, type id 28, class id 28, 0
    0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x1C,
    0x00, 0x00, 0x00,
    // external count 1; external (no leading string below version 6): GUID words 1 2 3 4
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04,
    0x00, 0x00, 0x00,
    // reference type 0, path name "c.assets", trailing string ""
    0x00, 0x00, 0x00, 0x00, 0x63, 0x2E, 0x61, 0x73, 0x73, 0x65, 0x74, 0x73, 0x00, 0x00};

const char* const kVersion5Json = R"({
    "version": 5,
    "objects": [{"pathID": 2, "classID": 28, "fields": [
        {"int": -2}, {"float": -0.5}, {"string": ""}, {"align": true}, {"pptr": [0, 3]}]}],
    "externals": [{"ignored": "dropped below version 6", "guid": [1, 2, 3, 4], "pathName": "c.assets"}]
})";

// Version 8 with the type-tree flag set: no type-tree bytes follow it, and the engine version is not
// checked.
const uint8_t kVersion8TypeTree[] = {
    // Header: metadata size 50, file size 94, version 8, data offset 0, endianness 0 (unused)
    0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x5E, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00,
    // Object 1 at 20: m_Value 7, m_Scale 2.0f, m_Name length 3 "xyz" and 1 pad byte, m_Link 0 / 1
    0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x03, 0x00, 0x00, 0x00, 0x78, 0x79, 0x7A, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    // Metadata block at 44: endianness 0, engine version "3.5.7f6"
    0x00, 0x33, 0x2E, 0x35, 0x2E, 0x37, 0x66, 0x36, 0x00,
    // target platform 9, type-tree flag 1, long path-id flag 0, object count 1
    0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    // entry: path id 1, byte start 20, byte size 24, type id 28, class id 28, is destroyed 0
    0x01, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x1C,
    0x00, 0x00, 0x00,
    // external count 0, trailing string ""
    0x00, 0x00, 0x00, 0x00, 0x00};

const char* const kVersion8TypeTreeJson = R"({
    "version": 8, "engineVersion": "3.5.7f6",
    "typeTrees": [{"type": "Texture2D", "name": "Base", "children": [{"type": "int", "name": "m_Value"}]}],
    "objects": [{"pathID": 1, "classID": 28, "fields": [
        {"int": 7}, {"float": 2.0}, {"string": "xyz"}, {"align": true}, {"pptr": [0, 1]}]}]
})";

struct GoldenCase
{
    const char* name;
    Bytes bytes;
    const char* json;
};

template <size_t N> Bytes ToBytes(const uint8_t (&bytes)[N])
{
    return Bytes(bytes, bytes + N);
}

std::vector<GoldenCase> GoldenCases()
{
    return {{"version 9 little-endian", ToBytes(kVersion9Little), kVersion9LittleJson},
            {"version 9 big-endian", ToBytes(kVersion9Big), kVersion9BigJson},
            {"version 5", ToBytes(kVersion5), kVersion5Json},
            {"version 8 type tree", ToBytes(kVersion8TypeTree), kVersion8TypeTreeJson}};
}

void RegisterClass_GoldenThing()
{
    Object::RegisterClass(kGoldenClassID, CLASS_Object, "Texture2D", sizeof(GoldenThing),
                          &ProduceObject<GoldenThing>, false);
}

class GoldenFileTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GoldenThing}); }

    void SetUp() override { SetPersistentManagerInterface(&m_Manager); }

    void TearDown() override
    {
        for (Object* object : m_Created)
            DeleteObjectNow(object);
        SetPersistentManagerInterface(nullptr);
    }

    bool Open(const Bytes& bytes, uint32_t options = 0)
    {
        m_Bytes = bytes;
        m_Block = m_Bytes.data();
        return m_File.InitializeFromMemory("golden", &m_Block, m_Bytes.size(), 0, options);
    }

    GoldenThing* Read(int32_t pathID)
    {
        Object* object = nullptr;
        m_File.ReadObject(pathID, 5000 + 2 * pathID, CreateForLoadingThread, true, object);
        if (object != nullptr)
            m_Created.push_back(object);
        return static_cast<GoldenThing*>(object);
    }

    LocationManager m_Manager;
    Bytes m_Bytes;
    uint8_t* m_Block = nullptr;
    SerializedFile m_File;
    std::vector<Object*> m_Created;
};

TEST_F(GoldenFileTest, WriterProducesEachGoldenFileExactly)
{
    for (const GoldenCase& golden : GoldenCases())
    {
        SCOPED_TRACE(golden.name);
        SerializedFileDescription description;
        ASSERT_TRUE(ParseSerializedFileDescription(golden.json, description));
        Bytes written;
        ASSERT_TRUE(WriteSerializedFile(description, written));
        EXPECT_EQ(written, golden.bytes);
    }
}

TEST_F(GoldenFileTest, Version9LittleEndianReadsTableExternalAndObject)
{
    LogCapture log;
    ASSERT_TRUE(Open(ToBytes(kVersion9Little)));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(m_File.IsSwapped());
    EXPECT_EQ(m_File.GetTargetPlatform(), 9);

    const SerializedFile::ObjectTable& table = m_File.GetObjectTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].pathID, 1);
    EXPECT_EQ(table[0].byteStart, 100u);
    EXPECT_EQ(table[0].byteSize, 24u);
    EXPECT_EQ(table[0].typeID, 28);
    EXPECT_EQ(table[0].classID, 28);
    EXPECT_EQ(table[0].isDestroyed, 0);

    ASSERT_EQ(m_File.GetExternalCount(), 1u);
    const SerializedFileExternal& external = m_File.GetExternal(0);
    EXPECT_EQ(external.pathName, "lib/ab");
    EXPECT_EQ(external.type, 3);
    const uint32_t guid[4] = {0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(external.guid.data[i], guid[i]);

    GoldenThing* thing = Read(1);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_Value, 0x01020304);
    EXPECT_EQ(thing->m_Scale, 1.0f);
    EXPECT_EQ(thing->m_Name, "ab");
    EXPECT_EQ(thing->m_Link.GetInstanceID(), 1000 * 1 + 2 * 5);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GoldenFileTest, Version9BigEndianSwapsTheMetadataAndKeepsLowPathIDs)
{
    LogCapture log;
    ASSERT_TRUE(Open(ToBytes(kVersion9Big)));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(m_File.IsSwapped());
    EXPECT_EQ(m_File.GetTargetPlatform(), 9);

    const SerializedFile::ObjectTable& table = m_File.GetObjectTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].pathID, -3);
    EXPECT_EQ(table[0].byteStart, 124u);
    EXPECT_EQ(table[0].byteSize, 0u);
    EXPECT_EQ(table[0].typeID, 28);
    EXPECT_EQ(table[1].pathID, 0x12345678);
    EXPECT_EQ(table[1].byteStart, 124u);
    EXPECT_EQ(table[1].byteSize, 4u);
    EXPECT_EQ(table[1].typeID, 43);
    EXPECT_EQ(table[1].classID, 43);
    EXPECT_EQ(table[1].isDestroyed, 1);
    EXPECT_TRUE(m_File.IsAvailable(-3));
    EXPECT_FALSE(m_File.IsAvailable(0x12345678));

    ASSERT_EQ(m_File.GetExternalCount(), 1u);
    const SerializedFileExternal& external = m_File.GetExternal(0);
    EXPECT_EQ(external.pathName, "b");
    EXPECT_EQ(external.type, 2);
    const uint32_t guid[4] = {0x0A0B0C0Du, 1, 2, 0x80000000u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(external.guid.data[i], guid[i]);

    // No object data is read from a big-endian file: the object keeps its constructed state.
    GoldenThing* thing = Read(-3);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_Value, -1);
    EXPECT_EQ(thing->m_Name, "unread");
    EXPECT_EQ(Read(0x12345678), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GoldenFileTest, Version5KeepsItsMetadataAtTheEnd)
{
    const std::string versionMessage =
        "Invalid serialized file version. File: \"golden\". Expected version: 4.0.0f7. Actual version: .";
    {
        // Without an engine version the check fails, unless the file is the built-in resources file.
        SerializedFile plain;
        Bytes bytes = ToBytes(kVersion5);
        uint8_t* block = bytes.data();
        LogCapture log;
        EXPECT_FALSE(plain.InitializeFromMemory("golden", &block, bytes.size(), 0, 0));
        EXPECT_TRUE(log.HasMessage(versionMessage));
    }

    LogCapture log;
    ASSERT_TRUE(Open(ToBytes(kVersion5), SerializedFile::kOptionBuiltinResources));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(m_File.GetTargetPlatform(), -2);
    const SerializedFile::ObjectTable& table = m_File.GetObjectTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].pathID, 2);
    EXPECT_EQ(table[0].byteStart, 20u);
    EXPECT_EQ(table[0].byteSize, 20u);
    EXPECT_EQ(table[0].typeID, 28);

    ASSERT_EQ(m_File.GetExternalCount(), 1u);
    EXPECT_EQ(m_File.GetExternal(0).pathName, "c.assets");
    EXPECT_EQ(m_File.GetExternal(0).type, 0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_File.GetExternal(0).guid.data[i], i + 1);

    GoldenThing* thing = Read(2);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_Value, -2);
    EXPECT_EQ(thing->m_Scale, -0.5f);
    EXPECT_EQ(thing->m_Name, "");
    EXPECT_EQ(thing->m_Link.GetInstanceID(), 2 * 3);
    EXPECT_EQ(thing->GetHideFlags(), 15);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GoldenFileTest, Version8TypeTreeFlagSkipsTheVersionCheck)
{
    LogCapture log;
    ASSERT_TRUE(Open(ToBytes(kVersion8TypeTree)));
    EXPECT_EQ(
        log.CountMessages(
            "Serialized file contains typetree's but the target can't use them. Will ignore typetrees."),
        1u);
    EXPECT_FALSE(log.HasMessage("Invalid serialized file version"));
    EXPECT_EQ(m_File.GetTargetPlatform(), 9);
    EXPECT_EQ(m_File.GetExternalCount(), 0u);
    const SerializedFile::ObjectTable& table = m_File.GetObjectTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].byteStart, 20u);
    EXPECT_EQ(table[0].byteSize, 24u);

    GoldenThing* thing = Read(1);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_Value, 7);
    EXPECT_EQ(thing->m_Scale, 2.0f);
    EXPECT_EQ(thing->m_Name, "xyz");
    EXPECT_EQ(thing->m_Link.GetInstanceID(), 2);
    EXPECT_EQ(thing->GetHideFlags(), 0);
}

TEST_F(GoldenFileTest, EveryCutOfAGoldenFileIsRefused)
{
    // A file cut anywhere loses bytes its header promises.
    for (const GoldenCase& golden : GoldenCases())
    {
        SCOPED_TRACE(golden.name);
        for (size_t cut = 0; cut < golden.bytes.size(); ++cut)
        {
            Bytes bytes(golden.bytes.begin(), golden.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            uint8_t* block = bytes.data();
            SerializedFile file;
            LogCapture log;
            EXPECT_FALSE(file.InitializeFromMemory("golden", &block, bytes.size(), 0,
                                                   SerializedFile::kOptionBuiltinResources))
                << "cut at " << cut;
            EXPECT_EQ(log.CountMessages("Failed to read file 'golden' because it is corrupted."), 1u);
        }
    }
}
} // namespace
