// Plain values (SerializeTraits.h) read by one bounded copy must give exactly what reading their fields
// one by one gives: the same memory, the same final position and the same corruption messages with the
// same zeros on truncated data, wherever the value sits relative to the reader's blocks. Also the read
// cursor's direct step from one block to the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "core-math/AABB.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"
#include "core-math/Vector4.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Serialize/TestCaches.h"

namespace
{
// Reads the way the binary read did before plain values had a bulk path: every compound through its
// fields, arrays of compounds element by element. The expected side of every comparison below.
class FieldByFieldReader
{
public:
    explicit FieldByFieldReader(BinaryReadTransfer& inner) : m_Inner(inner) {}

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    template <class T> void Transfer(T& data, const char*, int = 0) { TransferValue(data); }
    void Align() { m_Inner.Align(); }

private:
    template <class T> void TransferValue(T& data)
    {
        if constexpr (std::is_arithmetic<T>::value)
            m_Inner.TransferBasicData(data);
        else
            data.Transfer(*this);
    }
    template <class T> void TransferValue(dynamic_array<T>& data)
    {
        const size_t count = m_Inner.ReadCount(SerializeTraits<T>::kMinimumSerializedSize);
        data.resize_initialized(count, T());
        for (T& element : data)
            TransferValue(element);
    }

    BinaryReadTransfer& m_Inner;
};

// A lone value, an array of them and another lone value behind it.
template <class T> struct Sample
{
    T single;
    dynamic_array<T> array;
    T last;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(single, "single");
        transfer.Transfer(array, "array");
        transfer.Transfer(last, "last");
    }
};

// Every 4-byte word of the value gets its own float, so a misplaced or transposed word shows.
template <class T> void Fill(T& value, uint32_t& counter)
{
    static_assert(sizeof(T) % 4 == 0, "the plain values here are made of 4-byte words");
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); i += 4)
    {
        const float word = 1000.25f + static_cast<float>(counter++) * 3.0f;
        std::memcpy(bytes + i, &word, 4);
    }
}

template <class T> Sample<T> MakeSample(size_t count)
{
    Sample<T> sample;
    uint32_t counter = 0;
    Fill(sample.single, counter);
    sample.array.resize_initialized(count, T());
    for (T& value : sample.array)
        Fill(value, counter);
    Fill(sample.last, counter);
    return sample;
}

template <class Object> std::vector<uint8_t> Write(Object& object)
{
    dynamic_array<uint8_t> out;
    MemoryCacheWriter writer(out);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    object.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCache().Complete());
    return std::vector<uint8_t>(out.begin(), out.end());
}

template <class T> bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T> bool SameSample(const Sample<T>& a, const Sample<T>& b)
{
    if (!SameBytes(a.single, b.single) || !SameBytes(a.last, b.last) || a.array.size() != b.array.size())
        return false;
    return a.array.empty() ||
           std::memcmp(a.array.data(), b.array.data(), a.array.size() * sizeof(T)) == 0;
}

struct ReadResult
{
    size_t end;
    std::vector<std::string> messages;
};

// Reads a sample from [position, position + size) of reader, with the bulk path or field by field.
template <class T, bool FieldByField>
ReadResult ReadSample(CacheReaderBase& reader, size_t position, size_t size, Sample<T>& sample)
{
    LogCapture log;
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, position, size);
    if (FieldByField)
    {
        FieldByFieldReader fields(transfer);
        sample.Transfer(fields);
    }
    else
        sample.Transfer(transfer);
    ReadResult result;
    result.end = transfer.GetCache().End();
    for (const LogCapture::Entry& entry : log.Entries())
        result.messages.push_back(entry.message);
    return result;
}

// Both reads of one layout: the sample's bytes behind `offset` bytes of padding, cut to `length` bytes
// either by the data (the reader holds fewer bytes than the range) or by the range.
template <class T>
void ExpectSameAsFields(const std::vector<uint8_t>& bytes, size_t offset, size_t length, bool cutData,
                        size_t blockSize, const char* what)
{
    std::vector<uint8_t> data(offset, 0);
    data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cutData ? length : bytes.size()));
    const size_t rangeSize = cutData ? bytes.size() : length;

    Sample<T> bulk = MakeSample<T>(1);
    Sample<T> fields = MakeSample<T>(1);
    ReadResult bulkResult, fieldsResult;
    if (blockSize == 0)
    {
        dynamic_array<uint8_t> memory;
        memory.assign(data.data(), data.data() + data.size());
        MemoryCacheReader bulkReader(memory);
        bulkResult = ReadSample<T, false>(bulkReader, offset, rangeSize, bulk);
        MemoryCacheReader fieldsReader(memory);
        fieldsResult = ReadSample<T, true>(fieldsReader, offset, rangeSize, fields);
        EXPECT_EQ(0, bulkReader.GetLockCount());
    }
    else
    {
        TestBlockReader bulkReader(data, blockSize);
        bulkResult = ReadSample<T, false>(bulkReader, offset, rangeSize, bulk);
        TestBlockReader fieldsReader(data, blockSize);
        fieldsResult = ReadSample<T, true>(fieldsReader, offset, rangeSize, fields);
        EXPECT_EQ(0, bulkReader.locked);
    }
    const std::string context = std::string(what) + " offset " + std::to_string(offset) + " length " +
                                std::to_string(length) + (cutData ? " (data cut)" : " (range cut)") +
                                " block " + std::to_string(blockSize);
    EXPECT_TRUE(SameSample(bulk, fields)) << context;
    EXPECT_EQ(fieldsResult.end, bulkResult.end) << context;
    EXPECT_EQ(fieldsResult.messages, bulkResult.messages) << context;
}

template <class T> void CheckPlainType(const char* what, size_t count)
{
    // The persistent form of one value is exactly its memory size: no padding, no missing field.
    T one;
    uint32_t counter = 0;
    Fill(one, counter);
    EXPECT_EQ(sizeof(T), Write(one).size()) << what;

    Sample<T> original = MakeSample<T>(count);
    const std::vector<uint8_t> bytes = Write(original);

    // Whole data: the bulk read gives back what was written.
    {
        dynamic_array<uint8_t> memory;
        memory.assign(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader reader(memory);
        Sample<T> read = MakeSample<T>(0);
        const ReadResult result = ReadSample<T, false>(reader, 0, bytes.size(), read);
        EXPECT_TRUE(SameSample(original, read)) << what;
        EXPECT_EQ(bytes.size(), result.end) << what;
        EXPECT_TRUE(result.messages.empty()) << what;
    }

    // Every cut, at a few offsets against the blocks, through 256-byte blocks and small odd-placed ones.
    const size_t offsets[] = {0, 1, 3, 250};
    const size_t blockSizes[] = {0, 28};
    for (size_t blockSize : blockSizes)
        for (size_t offset : offsets)
            for (size_t length = 0; length <= bytes.size(); ++length)
                for (bool cutData : {true, false})
                    ExpectSameAsFields<T>(bytes, offset, length, cutData, blockSize, what);
}

TEST(PlainValueRead, EveryPlainTypeReadsAsItsFieldsWholeAndTruncated)
{
    CheckPlainType<Vector2f>("Vector2f", 41);
    CheckPlainType<Vector3f>("Vector3f", 37);
    CheckPlainType<Vector4f>("Vector4f", 23);
    CheckPlainType<Quaternionf>("Quaternionf", 23);
    CheckPlainType<Rectf>("Rectf", 19);
    CheckPlainType<ColorRGBAf>("ColorRGBAf", 19);
    CheckPlainType<ColorRGBA32>("ColorRGBA32", 70);
    CheckPlainType<AABB>("AABB", 13);
    CheckPlainType<Matrix4x4f>("Matrix4x4f", 9);
}

TEST(PlainValueRead, MatrixReadsRowByRowIntoColumnMajorMemory)
{
    // e01 (row 0, column 1) is the second persistent float and index 4 in memory.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i)
    {
        const float value = static_cast<float>(i);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value),
                     reinterpret_cast<const uint8_t*>(&value) + 4);
    }
    dynamic_array<uint8_t> memory;
    memory.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader reader(memory);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, memory.size());
    Matrix4x4f matrix;
    transfer.Transfer(matrix, "matrix");
    EXPECT_EQ(64u, transfer.GetCache().End());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(static_cast<float>(row * 4 + column), matrix.Get(row, column)) << row << column;
}

TEST(PlainValueRead, MatrixConversionIsTheSameInPlaceAndBetweenBuffers)
{
    // Runs of matrices are converted two at a time where the processor allows it, with a single one left
    // over for odd counts; arrays are converted in place.
    for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(6), size_t(7)})
    {
        std::vector<float> rows(count * 16);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<float>(i);
        std::vector<Matrix4x4f> copied(count), inPlace(count);
        Matrix4x4f::FromSerializedBytes(rows.data(), copied.data(), count);
        std::memcpy(static_cast<void*>(inPlace.data()), rows.data(), rows.size() * sizeof(float));
        Matrix4x4f::FromSerializedBytes(inPlace.data(), inPlace.data(), count);
        for (size_t m = 0; m < count; ++m)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                {
                    const float expected = static_cast<float>(m * 16 + row * 4 + column);
                    EXPECT_EQ(expected, copied[m].Get(row, column)) << count << " " << m;
                    EXPECT_EQ(expected, inPlace[m].Get(row, column)) << count << " " << m;
                }
    }
}

TEST(PlainValueRead, ArrayCountsAreStillCheckedAgainstTheBytesLeft)
{
    // A count beyond the bytes left is rejected before anything is sized by it, as for any compound.
    std::vector<uint8_t> bytes(4 + 24, 0);
    const int32_t count = 100;
    std::memcpy(bytes.data(), &count, 4);
    dynamic_array<uint8_t> memory;
    memory.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader reader(memory);
    LogCapture log;
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, memory.size());
    dynamic_array<Vector3f> values;
    transfer.Transfer(values, "values");
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(log.HasMessage("is corrupted"));
    transfer.GetCache().End();
}

TEST(CacheWrapReader, StepsToTheNextBlockByOneUnlockAndOneLock)
{
    // 4-byte values through 16-byte blocks: every block is locked once, in order, and only one at a time.
    const std::vector<uint8_t> bytes = MakePattern(160);
    TestBlockReader reader(bytes, 16);
    CacheWrapReader cursor;
    cursor.Begin(reader, 0, bytes.size());
    for (size_t position = 0; position < bytes.size(); position += 4)
    {
        uint32_t value = 0;
        cursor.Read(value);
        uint32_t expected;
        std::memcpy(&expected, bytes.data() + position, 4);
        EXPECT_EQ(expected, value) << position;
        EXPECT_EQ(1, reader.locked);
    }
    EXPECT_EQ(bytes.size(), cursor.End());
    const std::vector<size_t> blocks = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(blocks, reader.lockedBlocks);
    EXPECT_EQ(0, reader.locked);
}

// Promises a file length its second block does not hold.
class ShortBlockReader : public TestBlockReader
{
public:
    ShortBlockReader(std::vector<uint8_t> data, size_t blockSize, size_t shortLength)
        : TestBlockReader(std::move(data), blockSize), m_ShortLength(shortLength)
    {
    }
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        const int result = TestBlockReader::LockBlock(block, start, end);
        if (block == 1 && *start != nullptr)
            *end = *start + m_ShortLength;
        return result;
    }

private:
    size_t m_ShortLength;
};

TEST(CacheWrapReader, NextBlockHoldingLessThanPromisedIsReported)
{
    struct Case
    {
        size_t position;
        size_t shortLength;
    };
    // A value starting at the block end with an empty next block, and one straddling into a next block
    // that ends inside it.
    const Case cases[] = {{8, 0}, {6, 1}};
    for (const Case& c : cases)
    {
        ShortBlockReader reader(MakePattern(32), 8, c.shortLength);
        LogCapture log;
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, 32);
        cursor.SetPosition(c.position);
        uint32_t value = 0xFFFFFFFFu;
        cursor.Read(value);
        EXPECT_EQ(1u, log.CountMessages("holds no data")) << c.position;
        EXPECT_TRUE(cursor.IsEndOfData());
        // Only the bytes really there were copied; the rest is zero.
        const std::vector<uint8_t> pattern = MakePattern(32);
        uint8_t expected[4] = {};
        const size_t copied = 8 - c.position + c.shortLength;
        std::memcpy(expected, pattern.data() + c.position, copied);
        EXPECT_EQ(0, std::memcmp(expected, &value, 4)) << c.position;
        cursor.End();
        EXPECT_EQ(0, reader.locked);
    }
}
} // namespace
