/*
 * Checks that SkipByTypeTree moves a reader over a serialized object using nothing but its type
 * tree. Mixed is written as bytes with a marker after it, a tree is built from an empty Mixed, and
 * the skip must end exactly where the marker begins. The second test damages an element count and
 * expects a logged failure instead of a read past the data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeSkip.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"

namespace
{
// An array element whose size varies: the string makes elements differ in length, so an array of
// Pair cannot be skipped by multiplying a count by a fixed size.
struct Pair
{
    static const char* GetTypeString() { return "Pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(name, "name");
        transfer.Align();
    }
    uint8_t flag = 1;
    std::string name;
};

// Fixed-size parts, aligned bytes, strings, plain and structured arrays.
struct Mixed
{
    static const char* GetTypeString() { return "Mixed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Align();
        transfer.Transfer(text, "text");
        transfer.Align();
        transfer.Transfer(ints, "ints");
        transfer.Transfer(pairs, "pairs");
        transfer.Transfer(bytes, "bytes");
        transfer.Align();
    }
    int32_t a = 7;
    uint8_t b = 3;
    std::string text;
    std::vector<int32_t> ints;
    std::vector<Pair> pairs;
    std::vector<uint8_t> bytes;
};

// mixed and then a marker, written after prefix zero bytes.
dynamic_array<uint8_t> WriteWithMarker(Mixed& mixed, size_t prefix, int32_t marker)
{
    dynamic_array<uint8_t> data;
    // The writer stores into data, so Complete has to run before data is returned; it finishes the
    // cached writing and reports whether it succeeded.
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    for (size_t i = 0; i < prefix; ++i)
        transfer.GetCache().Write(uint8_t(0));
    transfer.Transfer(mixed, "Base");
    transfer.Transfer(marker, "marker");
    EXPECT_TRUE(transfer.GetCache().Complete());
    return data;
}

TEST(TypeTreeSkip, StepsOverExactlyTheDescribedBytes)
{
    Mixed empty;
    Mixed full;
    full.text = std::string(300, 'x'); // longer than a block
    full.ints = {1, 2, 3, 4, 5};
    full.pairs = {Pair{0, "a"}, Pair{1, ""}, Pair{2, "three"}};
    full.bytes = {9, 8, 7, 6, 5};
    // The tree describes types and not contents, so one tree from a default object serves both the
    // empty and the full one.
    Mixed stand;
    TypeTree tree;
    {
        TypeTreeTransfer describe(tree, 0, nullptr, 0);
        describe.Transfer(stand, "Base");
    }
    for (Mixed* mixed : {&empty, &full})
        for (size_t prefix : {size_t(0), size_t(4), size_t(252), size_t(500)})
        {
            const dynamic_array<uint8_t> data = WriteWithMarker(*mixed, prefix, 0x5A5A1234);
            MemoryCacheReader reader(data);
            BinaryReadTransfer transfer;
            transfer.GetCache().Begin(reader, 0, data.size());
            transfer.GetCache().SetPosition(prefix);
            EXPECT_TRUE(SkipByTypeTree(transfer, tree)) << prefix;
            int32_t marker = 0;
            transfer.Transfer(marker, "marker");
            // A skip that is off by even one byte reads a wrong marker, and the End check confirms
            // that nothing remains behind it.
            EXPECT_EQ(marker, 0x5A5A1234) << prefix;
            EXPECT_EQ(transfer.GetCache().End(), data.size()) << prefix;
        }
}

TEST(TypeTreeSkip, ACountPastTheDataIsReportedAndStops)
{
    Mixed stand;
    TypeTree tree;
    {
        TypeTreeTransfer describe(tree, 0, nullptr, 0);
        describe.Transfer(stand, "Base");
    }
    Mixed mixed;
    mixed.ints = {1, 2};
    dynamic_array<uint8_t> data = WriteWithMarker(mixed, 0, 1);
    // a, b with its padding, the empty text's length: the ints' count follows.
    const int32_t huge = 0x40000000;
    // The offset is 4 bytes for a, 4 for b with its padding and 4 for the text's length, which
    // makes 12. The huge count times 4 bytes per element is 0x100000000, which a 32-bit product
    // would wrap to 0, so a bounds check done in 32 bits would let it through.
    memcpy(data.data() + 12, &huge, 4);
    LogCapture log;
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, data.size());
    EXPECT_FALSE(SkipByTypeTree(transfer, tree));
    EXPECT_TRUE(log.HasMessage("corrupted"));
    // The reader has stopped before the end of the data, so the failed skip did not run on to the
    // marker.
    EXPECT_LT(transfer.GetCache().End(), data.size());
}
} // namespace
