/*
 * Builds file descriptions, runs them through WriteSerializedFile and compares the result byte for
 * byte with files put together by hand. The small helpers turn numbers and strings into bytes, and
 * Cat joins them into a header, metadata and object data. SmallFile and SmallFileBytes describe
 * the same file, once as input and once as output, so a change to one needs the same change in the
 * other. Several tests alter that description and patch the expected bytes at fixed offsets, which
 * depend on its engine version and its single object.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/LogCapture.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Header words use this order whatever the file's own byte order is; metadata goes through Word
// and Half.
Bytes BE(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
Bytes LE(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
Bytes Word(uint32_t v, bool big)
{
    return big ? BE(v) : LE(v);
}
Bytes Half(uint16_t v, bool big)
{
    return big ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)};
}
Bytes Str(const char* s)
{
    // The terminator is added separately, so an empty string still takes one byte.
    Bytes out(s, s + std::char_traits<char>::length(s));
    out.push_back(0);
    return out;
}

// Version 9: one 4-byte object, one external, empty trailing string.
SerializedFileDescription SmallFile(bool big)
{
    SerializedFileDescription d;
    d.version = 9;
    d.bigEndian = big;
    SerializedObjectDescription object;
    object.pathID = 1;
    object.classID = 1;
    object.typeID = 1;
    object.data = {0x2A, 0, 0, 0};
    d.objects.push_back(object);
    SerializedExternalDescription external;
    external.guid[0] = 1;
    external.guid[1] = 2;
    external.guid[2] = 3;
    external.guid[3] = 0x11223344;
    external.pathName = "a";
    d.externals.push_back(external);
    return d;
}

Bytes SmallFileBytes(bool big)
{
    // The metadata is 24 bytes up to the object table, a 20-byte entry and 28 bytes for the
    // external and the trailing string: 72. With the 20-byte header the data starts at 92, already
    // a multiple of 4, and 4 bytes of data end the file at 96.
    const Bytes header = Cat({BE(72), BE(96), BE(9), BE(92), {uint8_t(big ? 1 : 0), 0, 0, 0}});
    const Bytes metadata = Cat({Str("4.0.0f7"), Word(9, big), Word(0, big), Word(0, big), Word(1, big),
                                // entry: path id, byte start, byte size, type id, class id, destroyed
                                Word(1, big), Word(0, big), Word(4, big), Word(1, big), Half(1, big),
                                Half(0, big), Word(1, big), Str(""), Word(1, big), Word(2, big), Word(3, big),
                                Word(0x11223344, big), Word(0, big), Str("a"), Str("")});
    return Cat({header, metadata, {0x2A, 0, 0, 0}});
}

Bytes Write(const SerializedFileDescription& d)
{
    Bytes out;
    // A refusal fails the test here, but the output is still returned, so a comparison after it
    // can fail as well.
    EXPECT_TRUE(WriteSerializedFile(d, out));
    return out;
}
} // namespace

TEST(SerializedFileWriter, Version9MatchesLayoutInBothByteOrders)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        EXPECT_EQ(Write(SmallFile(big)), SmallFileBytes(big));
    }
}

// In this layout the object data comes before the metadata, and byte starts count from the
// beginning of the file. In version 9 they count from the data offset, which is why the small
// file's object starts at 0.
TEST(SerializedFileWriter, Version4KeepsMetadataAtEndAndSortsObjects)
{
    SerializedFileDescription d;
    d.version = 4;
    SerializedObjectDescription second;
    second.pathID = 2;
    second.classID = 5;
    second.typeID = 5;
    second.data = {1, 2, 3};
    SerializedObjectDescription first = second;
    first.pathID = 1;
    first.data = {9, 9, 9, 9, 9};
    // Given in the wrong order on purpose; the writer has to sort by path id.
    d.objects = {second, first};
    SerializedExternalDescription external;
    external.ignored = "skipped below version 6";
    external.pathName = "lib";
    d.externals.push_back(external);
    d.trailing = "skipped below version 5";

    // Objects from offset 20, each at a multiple of 4; metadata (endianness byte first) closes the file.
    const Bytes expected =
        Cat({BE(57),       BE(88),       BE(4),     BE(0),  BE(0),  {9, 9, 9, 9, 9, 0, 0, 0, 1, 2, 3},
             {0},          LE(0),        LE(2),     LE(1),  LE(20), LE(5),
             LE(5),        {5, 0, 0, 0}, LE(2),     LE(28), LE(3),  LE(5),
             {5, 0, 0, 0}, LE(1),        Str("lib")});
    EXPECT_EQ(Write(d), expected);
}

TEST(SerializedFileWriter, MetadataFieldsFollowVersion)
{
    struct Case
    {
        uint32_t version;
        Bytes metadata;
    };
    // Five words: the four guid values and then the external's type, 7.
    const Bytes guid = Cat({LE(1), LE(2), LE(3), LE(4), LE(7)});
    // Each step adds fields: version 5 the guid, type and trailing string, 6 the ignored string, 7
    // the engine version and the long path id flag, 8 the target platform.
    const Case cases[] = {
        {0, Cat({LE(0), LE(0), LE(1), Str("p")})},
        {5, Cat({LE(0), LE(0), LE(1), guid, Str("p"), Str("t")})},
        {6, Cat({LE(0), LE(0), LE(1), Str("i"), guid, Str("p"), Str("t")})},
        {7, Cat({Str("4.0.0f7"), LE(0), LE(0), LE(0), LE(1), Str("i"), guid, Str("p"), Str("t")})},
        {8, Cat({Str("4.0.0f7"), LE(9), LE(0), LE(0), LE(0), LE(1), Str("i"), guid, Str("p"), Str("t")})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileDescription d;
        d.version = c.version;
        d.trailing = "t";
        SerializedExternalDescription external;
        external.ignored = "i";
        external.guid[0] = 1;
        external.guid[1] = 2;
        external.guid[2] = 3;
        external.guid[3] = 4;
        external.type = 7;
        external.pathName = "p";
        d.externals.push_back(external);
        // The extra byte is the endianness byte in front of the metadata. Version 0 has 14 bytes
        // of fields, so its metadata size is 15 and, with no objects, its file size 35.
        const uint32_t metadataSize = static_cast<uint32_t>(c.metadata.size()) + 1;
        EXPECT_EQ(
            Write(d),
            Cat({BE(metadataSize), BE(20 + metadataSize), BE(c.version), BE(0), BE(0), {0}, c.metadata}));
    }
}

TEST(SerializedFileWriter, LongPathIDsTake24BytesInFileOrder)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        SerializedFileDescription d;
        d.bigEndian = big;
        d.longPathIDs = true;
        d.engineVersion = "";
        SerializedObjectDescription object;
        // The two halves differ, so swapped words would be noticed: a big-endian file stores 1
        // then 2, a little-endian file 2 then 1.
        object.pathID = 0x0000000100000002ll;
        // A negative class id is stored in 16 bits as 0xFFFD. The type id is left at 0 here;
        // taking it from the class id is done by the JSON parser, not by the writer.
        object.classID = -3;
        d.objects.push_back(object);
        const Bytes id = big ? Cat({BE(1), BE(2)}) : Cat({LE(2), LE(1)});
        const Bytes metadata =
            Cat({Str(""), Word(9, big), Word(0, big), Word(1, big), Word(1, big), id, Word(0, big),
                 Word(0, big), Word(0, big), Half(0xFFFD, big), Half(0, big), Word(0, big), Str("")});
        // Without the engine version text the metadata is 46 bytes and ends at 66, so the data
        // offset rounds up to 68 and two pad bytes follow.
        ASSERT_EQ(metadata.size(), 46u);
        // Padding up to the data offset belongs to the file, so the offset never lies beyond its end.
        EXPECT_EQ(Write(d),
                  Cat({BE(46), BE(68), BE(9), BE(68), {uint8_t(big ? 1 : 0), 0, 0, 0}, metadata, {0, 0}}));
    }
}

TEST(SerializedFileWriter, TypeTreesSetTheTypeTreeFlag)
{
    SerializedFileDescription d = SmallFile(false);
    d.typeTrees.push_back(TypeTreeNodeDescription{"Base", "Base", -1, 1, 0, {}});
    Bytes expected = SmallFileBytes(false);
    // The flag is the word after the 8-byte engine version and the platform. Nothing else changes,
    // not even the metadata size, so the node itself adds no bytes to the file.
    expected[20 + 12] = 1;
    EXPECT_EQ(Write(d), expected);
}

// Each broken option changes exactly the bytes it names and nothing else.
TEST(SerializedFileWriter, BrokenOptionsPatchOnlyTheirField)
{
    struct Case
    {
        const char* name;
        std::function<void(SerializedFileDescription&)> apply;
        size_t offset;
        Bytes patch;
    };
    // The object table starts 24 bytes into the metadata: engine version 8, then platform, type
    // tree flag, long path id flag and object count at 4 each. The offsets below count from here
    // or from the header's end at 20.
    const size_t entry = 20 + 24;
    // Header patches are big-endian and metadata patches little-endian, as the small file is
    // written with big set to false. The overrides change what the file claims, not what it holds:
    // a byteSize of 5 still comes with 4 bytes of data.
    const Case cases[] = {
        {"metadataSize", [](SerializedFileDescription& d) { d.metadataSize = 0xFFFFFFFF; }, 0,
         BE(0xFFFFFFFF)},
        {"fileSize", [](SerializedFileDescription& d) { d.fileSize = 4000; }, 4, BE(4000)},
        {"headerVersion", [](SerializedFileDescription& d) { d.headerVersion = 10; }, 8, BE(10)},
        {"dataOffset", [](SerializedFileDescription& d) { d.dataOffset = 97; }, 12, BE(97)},
        {"endiannessFlag", [](SerializedFileDescription& d) { d.endiannessFlag = 2; }, 16, {2}},
        {"typeTreeFlag", [](SerializedFileDescription& d) { d.typeTreeFlag = 3; }, 20 + 12, LE(3)},
        {"objectCount", [](SerializedFileDescription& d) { d.objectCount = 1000; }, 20 + 20, LE(1000)},
        {"byteStart", [](SerializedFileDescription& d) { d.objects[0].byteStart = -8; }, entry + 4,
         LE(0xFFFFFFF8)},
        {"byteSize", [](SerializedFileDescription& d) { d.objects[0].byteSize = 5; }, entry + 8, LE(5)},
        {"externalCount", [](SerializedFileDescription& d) { d.externalCount = -1; }, entry + 20,
         LE(0xFFFFFFFF)},
        {"platform", [](SerializedFileDescription& d) { d.targetPlatform = 13; }, 20 + 8, LE(13)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription d = SmallFile(false);
        c.apply(d);
        Bytes expected = SmallFileBytes(false);
        // Each patch overwrites bytes in place, so the comparison also proves that the file's
        // length stays the same.
        std::copy(c.patch.begin(), c.patch.end(), expected.begin() + c.offset);
        EXPECT_EQ(Write(d), expected);
    }
}

TEST(SerializedFileWriter, EndiannessFlagOfOlderVersionIsFirstMetadataByte)
{
    SerializedFileDescription d;
    d.version = 8;
    d.endiannessFlag = 7;
    const Bytes out = Write(d);
    ASSERT_GT(out.size(), 20u);
    // Below version 9 the header byte at 16 stays 0 and the flag goes to the start of the
    // metadata, which is offset 20 because there are no objects.
    EXPECT_EQ(out[16], 0);
    EXPECT_EQ(out[20], 7);
}

TEST(SerializedFileWriter, UnterminatedStringsDropOnlyTheirNul)
{
    const Bytes full = SmallFileBytes(false);
    {
        SerializedFileDescription d = SmallFile(false);
        d.unterminatedEngineVersion = true;
        const Bytes out = Write(d);
        // One byte shorter metadata; the data offset is still rounded up to 92.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Cat({BE(71), BE(96), BE(9), BE(92)}));
        EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 31),
                  Cat({{'4', '.', '0', '.', '0', 'f', '7'}, LE(9)}));
        // The rest of the metadata is unchanged but sits one byte earlier: 31 to 90 here against
        // 32 to 91 in the full file.
        EXPECT_EQ(Bytes(out.begin() + 31, out.begin() + 91), Bytes(full.begin() + 32, full.begin() + 92));
    }
    {
        SerializedFileDescription d = SmallFile(false);
        // The longer name adds one byte and the two missing terminators remove two, so 72 becomes
        // 71 and the metadata ends at 91.
        d.externals[0].pathName = "ab";
        d.externals[0].unterminatedPathName = true;
        d.unterminatedTrailing = true;
        const Bytes out = Write(d);
        // "ab" without its NUL and an empty trailing string without its NUL: the metadata ends in "ab".
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), BE(71));
        EXPECT_EQ(Bytes(out.begin() + 89, out.begin() + 91), Bytes({'a', 'b'}));
    }
    {
        SerializedFileDescription d = SmallFile(false);
        d.externals[0].unterminatedIgnored = true;
        const Bytes out = Write(d);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), BE(71));
        // The ignored string is empty, so without its terminator it takes no space, and the guid
        // starts at 68 instead of 69.
        EXPECT_EQ(Bytes(out.begin() + 68, out.begin() + 72), LE(1));
    }
}

TEST(SerializedFileWriter, TruncationCutsTheFinishedFile)
{
    SerializedFileDescription d = SmallFile(false);
    d.truncateTo = 50;
    const Bytes full = SmallFileBytes(false);
    // The header keeps the sizes of the whole file, since the cut is made after the bytes are laid
    // out.
    EXPECT_EQ(Write(d), Bytes(full.begin(), full.begin() + 50));

    LogCapture log;
    d.truncateTo = 97;
    Bytes out;
    EXPECT_FALSE(WriteSerializedFile(d, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.HasMessage("Cannot write serialized file: truncateTo 97 is beyond the file's 96 bytes"));
}

TEST(SerializedFileWriter, ObjectOrderAndDuplicatesNeedExplicitOptions)
{
    SerializedFileDescription d;
    // The duplicates are not neighbours in the input, so comparing adjacent entries before sorting
    // would miss them.
    for (int64_t id : {3, 1, 3})
    {
        SerializedObjectDescription object;
        object.pathID = id;
        d.objects.push_back(object);
    }
    {
        LogCapture log;
        Bytes out;
        EXPECT_FALSE(WriteSerializedFile(d, out));
        EXPECT_TRUE(log.HasMessage("Cannot write serialized file: duplicate path id 3"));
    }
    // Header, engine version with its terminator, platform, type tree flag, long path id flag and
    // object count: 44. Entries with short path ids are 20 bytes apart, and each begins with its
    // id.
    const size_t firstEntry = 20 + 8 + 4 + 4 + 4 + 4;
    auto pathIDs = [&](const Bytes& out)
    {
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < 3; ++i)
        {
            const uint8_t* p = &out[firstEntry + i * 20];
            ids.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        }
        return ids;
    };
    d.allowDuplicatePathIDs = true;
    EXPECT_EQ(pathIDs(Write(d)), std::vector<uint32_t>({1, 3, 3}));
    // Duplicates stay allowed from the step before; keeping the order does not by itself permit
    // them in this test.
    d.keepObjectOrder = true;
    EXPECT_EQ(pathIDs(Write(d)), std::vector<uint32_t>({3, 1, 3}));
}

TEST(SerializedFileWriter, RefusesDescriptionsWithoutALayout)
{
    struct Case
    {
        const char* name;
        std::function<void(SerializedFileDescription&)> apply;
        const char* message;
    };
    // Each change is made to the otherwise valid small file, so the refusal comes from that
    // change. A file that claims version 10 is still possible by setting headerVersion over a real
    // layout, as the patch test does.
    const Case cases[] = {
        {"version 1", [](SerializedFileDescription& d) { d.version = 1; },
         "Cannot write serialized file: version 1 has no layout; pick a layout version and set "
         "headerVersion"},
        {"version 10", [](SerializedFileDescription& d) { d.version = 10; }, "version 10 has no layout"},
        {"long ids in version 6",
         [](SerializedFileDescription& d)
         {
             d.version = 6;
             d.longPathIDs = true;
         },
         "longPathIDs needs version 7 or more"},
        {"64-bit id without long ids", [](SerializedFileDescription& d) { d.objects[0].pathID = 1ll << 40; },
         "path id 1099511627776 needs longPathIDs"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription d = SmallFile(false);
        c.apply(d);
        LogCapture log;
        Bytes out;
        EXPECT_FALSE(WriteSerializedFile(d, out));
        EXPECT_TRUE(log.HasMessage(c.message));
    }
}
