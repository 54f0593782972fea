/*
 * Pins down the binary format of the read and write transfers byte by byte and checks that damaged
 * input is rejected. Sample structs describe their fields in one templated Transfer method, which
 * serves both directions, so the order of calls in it is the layout. WriteField and ReadField run
 * such a struct through a memory cache, and the tests compare the bytes, the values and the final
 * read position. Pointer tests install a fake persistent manager that turns file locations into
 * instance ids by simple arithmetic. The last tests take whole objects through the vector helpers,
 * including one with its data cut short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"

namespace
{
const char* const kCorrupted = "The file 'MemoryStream' is corrupted! Remove it and launch halvo again!";
// The one failed bounds check of a read over the whole array: its end lies past both the data and the
// range, and the cursor names both. Nothing after it is reported again.
const size_t kOneCorruptionReport = 2;

typedef std::vector<uint8_t> Bytes;

// Runs one field through a write transfer into fresh memory.
template <class T> Bytes WriteField(T& data, uint32_t flags = 0)
{
    dynamic_array<uint8_t> out;
    MemoryCacheWriter writer(out);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCache().Begin(writer);
    transfer.Transfer(data, "field");
    EXPECT_TRUE(transfer.GetCache().Complete());
    return Bytes(out.begin(), out.end());
}

// Reads one field from bytes; answers the final position.
template <class T> size_t ReadField(const Bytes& bytes, T& data, uint32_t flags = 0)
{
    dynamic_array<uint8_t> in;
    in.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader reader(in);
    BinaryReadTransfer transfer(flags);
    transfer.GetCache().Begin(reader, 0, in.size());
    transfer.Transfer(data, "field");
    return transfer.GetCache().End();
}

// Copies the bytes as they lie in memory, so the result is little-endian on a little-endian host,
// which the expected data here relies on.
Bytes Le32(int32_t value)
{
    Bytes out(4);
    std::memcpy(out.data(), &value, 4);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

enum TestEnum
{
    kTestEnumA = 3,
    // Four different bytes, so both the width and the byte order of an enum show in the output as
    // 04 03 02 01.
    kTestEnumB = 0x01020304
};

struct Primitives
{
    uint8_t u8 = 0;
    int8_t s8 = 0;
    bool flag = false;
    char c = 0;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    float f = 0;
    TestEnum e = kTestEnumA;

    // Four single bytes, two 2-byte values and four 4-byte values make 24 bytes. In this order
    // each value starts at a multiple of its own size, so no Align call is needed.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(u8, "u8");
        transfer.Transfer(s8, "s8");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(c, "c");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(s16, "s16");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(s32, "s32");
        transfer.Transfer(f, "f");
        transfer.Transfer(e, "e");
    }
};

TEST(BinaryTransfer, PrimitivesAreLittleEndianInTheirWidthAndRoundTrip)
{
    Primitives in;
    in.u8 = 0xF1;
    in.s8 = -2;
    in.flag = true;
    in.c = 'x';
    in.u16 = 0xA1B2;
    in.s16 = -3;
    in.u32 = 0xC1D2E3F4u;
    in.s32 = -5;
    in.f = 1.0f;
    in.e = kTestEnumB;
    // Negative values appear in two's complement: -2 is FE, -3 is FD FF and -5 is FB FF FF FF. The
    // float 1.0 has the bits 3F800000 and is stored as 00 00 80 3F.
    const Bytes expected = {0xF1, 0xFE, 0x01, 'x',  0xB2, 0xA1, 0xFD, 0xFF, 0xF4, 0xE3, 0xD2, 0xC1,
                            0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x04, 0x03, 0x02, 0x01};
    const Bytes bytes = WriteField(in);
    EXPECT_EQ(bytes, expected);

    Primitives out;
    EXPECT_EQ(ReadField(expected, out), expected.size());
    EXPECT_EQ(out.u8, in.u8);
    EXPECT_EQ(out.s8, in.s8);
    EXPECT_EQ(out.flag, in.flag);
    EXPECT_EQ(out.c, in.c);
    EXPECT_EQ(out.u16, in.u16);
    EXPECT_EQ(out.s16, in.s16);
    EXPECT_EQ(out.u32, in.u32);
    EXPECT_EQ(out.s32, in.s32);
    EXPECT_EQ(out.f, in.f);
    EXPECT_EQ(out.e, in.e);
}

TEST(BinaryTransfer, AnyNonZeroByteReadsAsTrue)
{
    for (uint8_t byte : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(0xFF)})
    {
        // Starts as the opposite of the expected result, so a read that stores nothing fails the
        // test.
        bool value = byte == 0;
        ReadField(Bytes{byte}, value);
        EXPECT_EQ(value, byte != 0) << int(byte);
    }
}

struct StringsAndAlign
{
    std::string empty;
    std::string five = "hello";
    uint8_t tail = 0;
    int16_t after = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(empty, "empty");
        // After the empty string the position is already 4, so this Align adds nothing. The later
        // ones pad from 13 to 16 and from 17 to 20.
        transfer.Align();
        transfer.Transfer(five, "five");
        transfer.Align();
        transfer.Transfer(tail, "tail");
        transfer.Align();
        transfer.Transfer(after, "after");
    }
};

TEST(BinaryTransfer, StringsAndAlignmentByteForByte)
{
    StringsAndAlign in;
    in.tail = 9;
    in.after = 0x0102;
    // Empty string: four zero bytes. Five characters and Align: 12 bytes. A byte and Align: 4 bytes.
    const Bytes expected = {0, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 9, 0, 0, 0, 0x02, 0x01};
    EXPECT_EQ(WriteField(in), expected);

    StringsAndAlign out;
    // Both strings start with the wrong content: the read has to clear one, not just leave it
    // alone, and fill the other.
    out.empty = "not empty";
    out.five.clear();
    EXPECT_EQ(ReadField(expected, out), expected.size());
    EXPECT_EQ(out.empty, "");
    EXPECT_EQ(out.five, "hello");
    EXPECT_EQ(out.tail, 9);
    EXPECT_EQ(out.after, 0x0102);
}

TEST(BinaryTransfer, StringsCarryNoTerminatorAndDoNotAlignByThemselves)
{
    std::string in = "abc";
    // The length takes four bytes and the text three, which makes seven in total. Padding appears
    // only when the caller asks for it, as StringsAndAlign does.
    const Bytes expected = {3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(WriteField(in), expected);
}

struct Inner
{
    int32_t id = 0;
    std::string name;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(name, "name");
        // Ends the struct on a multiple of four, so the next element of an array starts aligned.
        // For {7, "ab"} that is 4 + 4 + 2 bytes and two of padding.
        transfer.Align();
    }
    bool operator==(const Inner& other) const { return id == other.id && name == other.name; }
};

struct Outer
{
    std::vector<Inner> inners;
    dynamic_array<float> floats;
    std::vector<int16_t> shorts;
    dynamic_array<uint8_t> bytes;
    std::vector<std::string> names;
    Inner single;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inners, "inners");
        transfer.Transfer(floats, "floats");
        transfer.Transfer(shorts, "shorts");
        // Three shorts take 4 + 6 bytes, and the array itself adds no padding, so the two bytes up
        // to 12 come from this call. The byte block below needs its Align for the same reason,
        // while floats end on a multiple of four anyway.
        transfer.Align();
        transfer.Transfer(bytes, "bytes");
        transfer.Align();
        transfer.Transfer(names, "names");
        transfer.Transfer(single, "single");
    }
};

TEST(BinaryTransfer, ArraysAndNestedStructsByteForByteAndRoundTrip)
{
    Outer in;
    in.inners.push_back({7, "ab"});
    in.inners.push_back({-1, ""});
    in.floats.push_back(2.0f);
    in.shorts = {1, 2, 3};
    const uint8_t raw[] = {0xAA, 0xBB};
    in.bytes.assign(raw, raw + 2);
    in.names = {"x"};
    in.single = {0x10, "q"};

    // The parts add up to 76 bytes. Strings inside an array are padded one by one, unlike a single
    // string field, which is why names needs no Align in Transfer.
    const Bytes expected = Concat({
        {2, 0, 0, 0},                              // two inners
        {7, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0},  // {7, "ab"} aligned
        {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},      // {-1, ""}
        {1, 0, 0, 0, 0x00, 0x00, 0x00, 0x40},      // one float 2.0
        {3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0},      // three shorts, caller aligns
        {2, 0, 0, 0, 0xAA, 0xBB, 0, 0},            // byte block, caller aligns
        {1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0},    // names: each string element aligns
        {0x10, 0, 0, 0, 1, 0, 0, 0, 'q', 0, 0, 0}, // single, ending with its own Align
    });
    const Bytes bytes = WriteField(in);
    EXPECT_EQ(bytes, expected);

    Outer out;
    EXPECT_EQ(ReadField(bytes, out), bytes.size());
    EXPECT_EQ(out.inners, in.inners);
    ASSERT_EQ(out.floats.size(), 1u);
    EXPECT_EQ(out.floats[0], 2.0f);
    EXPECT_EQ(out.shorts, in.shorts);
    ASSERT_EQ(out.bytes.size(), 2u);
    EXPECT_EQ(out.bytes[1], 0xBB);
    EXPECT_EQ(out.names, in.names);
    EXPECT_EQ(out.single, in.single);
}

// Many 4-byte values after one byte: every block boundary is straddled; 64 aligned values put one
// value's end exactly on each block's end.
struct ManyValues
{
    bool offset = false;
    std::vector<int32_t> values;

    // Neither the flag nor the number of values is stored, so a reader must set offset and size
    // the vector beforehand. On reading, the lead byte is consumed and dropped.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if (offset)
        {
            uint8_t lead = 0x5A;
            transfer.Transfer(lead, "lead");
        }
        for (int32_t& value : values)
            transfer.Transfer(value, "v");
    }
};

TEST(BinaryTransfer, ValuesAtAndAcrossBlockEndsRoundTrip)
{
    for (bool offset : {false, true})
    {
        ManyValues in;
        in.offset = offset;
        // 200 values take 800 bytes, which is three blocks of 64 values and 32 bytes more. With
        // the lead byte, value 63 covers bytes 253 to 256 and so crosses the first block end. The
        // multiplication is unsigned because large products, such as 0xC7C7C7C7 for 199, do not
        // fit a signed 32-bit integer.
        for (int32_t i = 0; i < 200; ++i)
            in.values.push_back(static_cast<int32_t>(static_cast<uint32_t>(i) * 0x01010101u + 7u));
        Bytes expected;
        if (offset)
            expected.push_back(0x5A);
        for (int32_t value : in.values)
        {
            const Bytes le = Le32(value);
            expected.insert(expected.end(), le.begin(), le.end());
        }
        EXPECT_EQ(WriteField(in), expected) << offset;

        ManyValues out;
        out.offset = offset;
        // Gives Transfer the right number of slots to read into, as the data holds no count.
        out.values.assign(in.values.size(), 0);
        EXPECT_EQ(ReadField(expected, out), expected.size());
        EXPECT_EQ(out.values, in.values) << offset;
    }
}

// A size, a raw block and a marker. The marker comes right after the block, so its place in the
// bytes shows how much padding the block was given.
struct Typeless
{
    std::vector<uint8_t> payload;
    bool giveBuffer = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        uint32_t size = static_cast<uint32_t>(payload.size());
        transfer.TransferTypeless(&size, "data");
        // Has to stand between the two calls: on reading, size is known only now, and the buffer
        // must be that large before the data arrives. On writing it changes nothing. A rejected
        // size must have become 0 by this point, otherwise the resize would allocate for it.
        payload.resize(size);
        transfer.TransferTypelessData(size, giveBuffer && size != 0 ? payload.data() : nullptr);
        int32_t marker = 0x11223344;
        transfer.Transfer(marker, "marker");
        marker_ = marker;
    }
    int32_t marker_ = 0;
};

TEST(BinaryTransfer, TypelessDataIsSizeThenBytesThenAlign)
{
    Typeless in;
    in.payload = {1, 2, 3, 4, 5};
    // Size 5 takes four bytes, the data five and the padding three, so the marker starts at offset
    // 12.
    const Bytes expected = Concat({{5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}, Le32(0x11223344)});
    EXPECT_EQ(WriteField(in), expected);

    Typeless out;
    EXPECT_EQ(ReadField(expected, out), expected.size());
    EXPECT_EQ(out.payload, in.payload);

    // No buffer: the bytes are skipped and the alignment still happens.
    Typeless skip;
    skip.giveBuffer = false;
    ReadField(expected, skip);
    EXPECT_EQ(skip.marker_, 0x11223344);

    // Writing without a buffer keeps the layout: zeros in place of the bytes.
    Typeless unfilled;
    unfilled.payload.resize(3);
    unfilled.giveBuffer = false;
    EXPECT_EQ(WriteField(unfilled), Concat({{3, 0, 0, 0, 0, 0, 0, 0}, Le32(0x11223344)}));

    // Size 0 moves nothing and does not align.
    Typeless empty;
    EXPECT_EQ(WriteField(empty), Concat({{0, 0, 0, 0}, Le32(0x11223344)}));
}

class FakePersistentManager : public PersistentManagerInterface
{
public:
    Object* ReadObject(int32_t) override { return nullptr; }
    Object* ReadObjectThreaded(int32_t) override { return nullptr; }
    // Counts its calls, so a test can tell that no conversion took place. File 3 and path 5 give
    // 1000 + 300 + 10 = 1310.
    int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) override
    {
        ++locationCalls;
        return 1000 + fileID * 100 + pathID * 2;
    }
    // Splits by thousands, so 4006 becomes file 4 and path 6. This is not the inverse of the
    // function above, which is why the tests check reading and writing apart and never as a round
    // trip.
    void InstanceIDToFileLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = instanceID / 1000;
        pathID = instanceID % 1000;
    }
    void MakeObjectUnpersistent(int32_t) override {}

    int locationCalls = 0;
};

// Installs the manager for the length of one test. TearDown must put null back, because the PPtr
// tests further down expect that no manager is present and m_Manager dies with the fixture.
class PPtrTransfer : public testing::Test
{
protected:
    void SetUp() override { SetPersistentManagerInterface(&m_Manager); }
    void TearDown() override { SetPersistentManagerInterface(nullptr); }
    FakePersistentManager m_Manager;
};

TEST_F(PPtrTransfer, ReadsFileLocationsThroughThePersistentManager)
{
    PPtr<NamedObject> pointer;
    ReadField(Concat({Le32(3), Le32(5)}), pointer, kSerializedFileData);
    EXPECT_EQ(pointer.GetInstanceID(), 1000 + 300 + 10);
    EXPECT_EQ(m_Manager.locationCalls, 1);
}

TEST_F(PPtrTransfer, PathIDZeroIsNullWhateverTheFileID)
{
    for (int32_t fileID : {0, 1, 7, -3})
    {
        // Starts with a non-null id, so the read has to overwrite it. A path of 0 is settled
        // without asking the manager, whatever the file id.
        PPtr<NamedObject> pointer(1234);
        ReadField(Concat({Le32(fileID), Le32(0)}), pointer, kSerializedFileData);
        EXPECT_TRUE(pointer.IsNull()) << fileID;
        EXPECT_EQ(pointer.Get(), nullptr);
    }
    EXPECT_EQ(m_Manager.locationCalls, 0);
}

TEST_F(PPtrTransfer, WithoutFileFlagTheFirstValueIsTheInstanceID)
{
    PPtr<NamedObject> pointer;
    // Without the flag the second value is still consumed but has no effect: 99 is ignored on
    // reading, and a 0 is written in its place.
    ReadField(Concat({Le32(-24), Le32(99)}), pointer);
    EXPECT_EQ(pointer.GetInstanceID(), -24);
    EXPECT_EQ(m_Manager.locationCalls, 0);

    PPtr<NamedObject> written(-24);
    EXPECT_EQ(WriteField(written), Concat({Le32(-24), Le32(0)}));
}

TEST_F(PPtrTransfer, WritesFileLocationsFromThePersistentManager)
{
    PPtr<NamedObject> pointer(4006);
    EXPECT_EQ(WriteField(pointer, kSerializedFileData), Concat({Le32(4), Le32(6)}));
    // An array of pointers is a count and the pointers.
    std::vector<PPtr<NamedObject>> pointers = {PPtr<NamedObject>(2010), PPtr<NamedObject>()};
    EXPECT_EQ(WriteField(pointers, kSerializedFileData),
              Concat({Le32(2), Le32(2), Le32(10), Le32(0), Le32(0)}));
}

TEST(PPtr, WithoutPersistentManagerConversionsGiveZero)
{
    PPtr<NamedObject> pointer(4006);
    EXPECT_EQ(WriteField(pointer, kSerializedFileData), Concat({Le32(0), Le32(0)}));
    // The path is 2, so the null result comes from the lack of a manager and not from the rule for
    // path 0.
    ReadField(Concat({Le32(1), Le32(2)}), pointer, kSerializedFileData);
    EXPECT_TRUE(pointer.IsNull());
}

TEST(PPtr, TypeStringNamesTheClass)
{
    EXPECT_STREQ(PPtr<NamedObject>::GetTypeString(), "PPtr<NamedObject>");
    // Compares the addresses, not the text: repeated calls must return the same string.
    EXPECT_EQ(PPtr<NamedObject>::GetTypeString(), PPtr<NamedObject>::GetTypeString());
}

// Counts and lengths from damaged data never size anything.
TEST(BinaryTransfer, CorruptCountsAreReportedAndAllocateNothing)
{
    struct Case
    {
        const char* what;
        int32_t count;
    };
    // Eight bytes follow the count. Three integers would need 12, and three strings would need at
    // least 12 for their lengths alone, so 3 is the smallest count that cannot fit in either case.
    const Case cases[] = {{"huge", 0x7FFFFFFF}, {"negative", -1}, {"one too many", 3}};
    for (const Case& c : cases)
    {
        // Two 4-byte elements' worth of data after the count.
        const Bytes bytes = Concat({Le32(c.count), Le32(1), Le32(2)});
        {
            LogCapture log;
            dynamic_array<int32_t> values;
            ReadField(bytes, values);
            EXPECT_EQ(values.size(), 0u) << c.what;
            // A capacity of 0 shows that the count was checked before memory was requested, not
            // merely that the array was emptied afterwards.
            EXPECT_EQ(values.capacity(), 0u) << c.what;
            EXPECT_EQ(log.CountMessages(kCorrupted), kOneCorruptionReport) << c.what;
        }
        {
            LogCapture log;
            std::vector<std::string> names;
            ReadField(bytes, names);
            EXPECT_EQ(names.capacity(), 0u) << c.what;
            EXPECT_EQ(log.CountMessages(kCorrupted), kOneCorruptionReport) << c.what;
        }
        {
            LogCapture log;
            std::string text;
            // Text is counted in single bytes, so 3 would fit into the eight that follow; 9 is the
            // first length that does not. Only the size is checked afterwards, since a string may
            // have capacity without allocating.
            ReadField(Concat({Le32(c.count == 3 ? 9 : c.count), Le32(1), Le32(2)}), text);
            EXPECT_EQ(text.size(), 0u) << c.what;
            EXPECT_EQ(log.CountMessages(kCorrupted), kOneCorruptionReport) << c.what;
        }
        {
            LogCapture log;
            Typeless typeless;
            // The size of a typeless block is counted in bytes as well, hence the same change from
            // 3 to 9.
            ReadField(Concat({Le32(c.count == 3 ? 9 : c.count), Le32(1), Le32(2)}), typeless);
            EXPECT_EQ(typeless.payload.capacity(), 0u) << c.what;
            EXPECT_EQ(log.CountMessages(kCorrupted), kOneCorruptionReport) << c.what;
        }
    }
}

TEST(BinaryTransfer, ACountThatFitsExactlyIsRead)
{
    dynamic_array<int32_t> values;
    LogCapture log;
    // Two integers need exactly the eight bytes that are left, so the check must accept a count
    // that ends on the last byte.
    ReadField(Concat({Le32(2), Le32(1), Le32(2)}), values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(log.CountMessages(kCorrupted), 0u);
}

class TestNamed : public NamedObject
{
public:
    explicit TestNamed(MemoryLabel label) : NamedObject(label) {}
    // The two virtual methods forward to one template, because a template cannot be virtual
    // itself. Both directions therefore share one field order.
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The name of the base class comes first and ends aligned, so m_Count starts at a multiple
        // of four.
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Scale, "m_Scale");
    }

    int32_t m_Count = 0;
    float m_Scale = 0;
};

TEST(TransferUtility, NamedObjectWritesItsNameAlignedAndReadsItBack)
{
    TestNamed source(kMemBaseObject);
    source.SetName("abcde");
    source.m_Count = 0x0A0B0C0D;
    source.m_Scale = -2.0f;
    dynamic_array<uint8_t> data;
    data.push_back(0x77); // emptied first
    EXPECT_TRUE(WriteObjectToVector(source, data));
    // The name takes 4 + 5 bytes and three of padding, then come the two fields, 20 bytes in
    // total. The float -2.0 has the bits C0000000, so its last byte is C0.
    const Bytes expected = {5, 0, 0,    0,    'a',  'b',  'c',  'd',  'e',  0,
                            0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected);

    TestNamed copy(kMemBaseObject);
    LogCapture log;
    EXPECT_TRUE(ReadObjectFromVector(copy, data));
    EXPECT_STREQ(copy.GetName(), "abcde");
    EXPECT_EQ(copy.m_Count, 0x0A0B0C0D);
    EXPECT_EQ(copy.m_Scale, -2.0f);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(TransferUtility, TruncatedDataReadsZerosAndReportsOnce)
{
    TestNamed source(kMemBaseObject);
    source.SetName("abcde");
    source.m_Count = 12;
    source.m_Scale = 3.0f;
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(source, data));
    // Keep the name and half of m_Count.
    data.resize_uninitialized(14);

    TestNamed copy(kMemBaseObject);
    // Values other than 0, so the zeros expected below must have been written by the failed reads.
    // The two surviving bytes of m_Count are not used for a partial value.
    copy.m_Count = 99;
    copy.m_Scale = 99.0f;
    LogCapture log;
    EXPECT_FALSE(ReadObjectFromVector(copy, data));
    EXPECT_STREQ(copy.GetName(), "abcde");
    EXPECT_EQ(copy.m_Count, 0);
    EXPECT_EQ(copy.m_Scale, 0.0f);
    // Two fields fail to read, but the count is that of a single failed check: the second failure
    // adds no message.
    EXPECT_EQ(log.CountMessages(kCorrupted), kOneCorruptionReport);
    EXPECT_FALSE(log.HasMessage("Error while reading serialized data."));
}

TEST(TransferUtility, EditorExtensionHasNoFields)
{
    EditorExtension object(kMemBaseObject);
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(WriteObjectToVector(object, data));
    EXPECT_EQ(data.size(), 0u);
    // Reading nothing from an empty vector counts as success, not as truncated data.
    EXPECT_TRUE(ReadObjectFromVector(object, data));
}
} // namespace
