/*
 * Tests the tree that describes a type's serialized layout. TypeTreeTransfer walks an object's
 * Transfer function and opens, sizes and closes one node per field; Flatten turns the result into
 * text lines that can be compared as a whole. On this rest the tests of flags, indices and
 * offsets, of comparing and copying, and of the names' lifetime. Others watch the freed node
 * blocks that each thread keeps for reuse. Those counts are exact, so these tests first bring the
 * keep into a known state, and a transfer must have ended before its unused blocks are counted
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeSkip.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// One line per node in visit order: depth, field name, type name, byte size, meta flags (hex), index,
// array flag. Offsets are checked separately where they matter.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // A 32-bit flag value prints as at most eight hex digits, so the buffer has room to spare.
    char flags[16];
    std::snprintf(flags, sizeof(flags), "%x", node.m_MetaFlag);
    out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_Name + " " + node.m_Type + " " +
                  std::to_string(node.m_ByteSize) + " " + flags + " #" + std::to_string(node.m_Index) +
                  (node.m_IsArray ? " array" : ""));
    for (const TypeTree& child : node.m_Children)
    {
        // Checked at every level, so each test that flattens a tree also proves that copying or
        // assigning has set the parent pointers to the new nodes. The root's own parent is not
        // looked at here.
        EXPECT_EQ(child.m_Father, &node) << child.m_Name;
        // Recurses once per level, so it suits class-like trees only; the deep chain test walks
        // its nodes in a loop instead.
        Flatten(child, depth + 1, out);
    }
}

std::vector<std::string> Flatten(const TypeTree& tree)
{
    std::vector<std::string> out;
    Flatten(tree, 0, out);
    return out;
}

struct Small
{
    static const char* GetTypeString() { return "Small"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
    int32_t count = 0;
    uint8_t flag = 0;
};

// Passes the object's address and size along with it, which lets the transfer turn field addresses
// into offsets; what lies outside that range gets -1.
template <class T> void BuildTree(T& data, TypeTree& tree, uint32_t flags = 0)
{
    TypeTreeTransfer transfer(tree, flags, &data, static_cast<int>(sizeof(T)));
    transfer.Transfer(data, "Base");
    // No node may remain open: a missing close would leave its node active here.
    EXPECT_EQ(transfer.GetActiveNode(), nullptr);
}

struct Inner
{
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scale, "scale");
        transfer.Transfer(target, "target", 0x40);
    }
    float scale = 0;
    PPtr<NamedObject> target;
};

// Covers a versioned root, an aligned string, a nested struct and two arrays whose elements are
// not plain values. Several tests share it, and its shape of 22 nodes below the root follows from
// these fields.
struct Mixed
{
    static const char* GetTypeString() { return "Mixed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(label, "label", 1);
        transfer.Align();
        transfer.Transfer(inner, "inner", 0x800);
        transfer.Transfer(names, "names");
        transfer.Transfer(targets, "targets", 0x1000);
    }
    std::string label;
    Inner inner;
    std::vector<std::string> names;
    std::vector<PPtr<NamedObject>> targets;
};
} // namespace

// The size is the sum of the serialized fields, 4 + 1 = 5, and leaves out the padding. Align marks
// the field just written with 0x4000 and its parent with 0x8000.
TEST(TypeTree, SmallClassSumsSizesAndMarksAlignment)
{
    Small small;
    TypeTree tree;
    BuildTree(small, tree);
    const std::vector<std::string> expected = {
        "Base Small 5 8000 #0",
        "  count SInt32 4 0 #1",
        "  flag UInt8 1 4000 #2",
    };
    EXPECT_EQ(Flatten(tree), expected);
    EXPECT_EQ(tree.m_ByteOffset, 0);
    EXPECT_EQ(tree.m_Children.front().m_ByteOffset, 0);
    EXPECT_EQ(tree.m_Children.back().m_ByteOffset, 4);
    EXPECT_EQ(tree.m_Version, 1);
}

TEST(TypeTree, StringsVectorsAndPointersTakeTheirShapes)
{
    Mixed mixed;
    TypeTree tree;
    BuildTree(mixed, tree);
    // 0x8000 reaches the root from the aligned string inside names, but no child inherits it; 0x800
    // and 0x40 are inherited by everything below the fields that carry them.
    const std::vector<std::string> expected = {
        "Base Mixed -1 8000 #0",
        "  label string -1 4001 #1",
        "    Array Array -1 1 #2 array",
        "      size SInt32 4 1 #3",
        "      data char 1 1 #4",
        "  inner Inner 12 800 #5",
        "    scale float 4 800 #6",
        "    target PPtr<NamedObject> 8 840 #7",
        "      m_FileID SInt32 4 841 #8",
        "      m_PathID SInt32 4 841 #9",
        "  names vector -1 8000 #10",
        "    Array Array -1 8000 #11 array",
        "      size SInt32 4 0 #12",
        "      data string -1 4000 #13",
        "        Array Array -1 0 #14 array",
        "          size SInt32 4 0 #15",
        "          data char 1 0 #16",
        "  targets vector -1 1000 #17",
        "    Array Array -1 1000 #18 array",
        "      size SInt32 4 1000 #19",
        "      data PPtr<NamedObject> 8 1000 #20",
        "        m_FileID SInt32 4 1001 #21",
        "        m_PathID SInt32 4 1001 #22",
    };
    EXPECT_EQ(Flatten(tree), expected);
    EXPECT_EQ(tree.m_Version, 3);

    // Fields of the object have offsets; stand-in elements of arrays lie outside it.
    const TypeTree* scale = tree.FindChildByPath("inner.scale");
    ASSERT_NE(scale, nullptr);
    // Computed from the real addresses, because the size of the std::string before it differs
    // between standard libraries.
    EXPECT_EQ(scale->m_ByteOffset, static_cast<int32_t>(reinterpret_cast<char*>(&mixed.inner.scale) -
                                                        reinterpret_cast<char*>(&mixed)));
    const TypeTree* element = tree.FindChildByPath("targets.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_ByteOffset, -1);
    EXPECT_EQ(tree.FindChildByPath("inner.target.m_PathID")->m_Type, "SInt32");
    // A path must match whole names from node to node. These fail in turn on a mere prefix, a step
    // below a leaf, an empty path, an empty step in the middle and an unknown name.
    for (const char* missing : {"inner.scal", "inner.scale.x", "", "inner..scale", "nothing"})
        EXPECT_EQ(tree.FindChildByPath(missing), nullptr) << missing;
}

namespace
{
struct Flagged
{
    static const char* GetTypeString() { return "Flagged"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(hidden, "hidden", 0x1000);
        transfer.Transfer(shown, "shown");
    }
    PPtr<NamedObject> hidden;
    int32_t shown = 0;
};
} // namespace

// Builds the same class with and without kIgnoreFlaggedIndices. Names, sizes and flags stay the
// same and only the numbering changes: shown moves from index 4 to index 1, since the three nodes
// before it no longer use up a number.
TEST(TypeTree, IgnoredIndicesOnlyWithTransferFlag)
{
    Flagged flagged;
    TypeTree plain;
    BuildTree(flagged, plain);
    EXPECT_EQ(Flatten(plain), (std::vector<std::string>{
                                  "Base Flagged 12 0 #0",
                                  "  hidden PPtr<NamedObject> 8 1000 #1",
                                  "    m_FileID SInt32 4 1001 #2",
                                  "    m_PathID SInt32 4 1001 #3",
                                  "  shown SInt32 4 0 #4",
                              }));
    // The flagged node and its children (which inherit the flag) get -1 and take no number.
    TypeTree ignored;
    BuildTree(flagged, ignored, TypeTreeTransfer::kIgnoreFlaggedIndices);
    EXPECT_EQ(Flatten(ignored), (std::vector<std::string>{
                                    "Base Flagged 12 0 #0",
                                    "  hidden PPtr<NamedObject> 8 1000 #-1",
                                    "    m_FileID SInt32 4 1001 #-1",
                                    "    m_PathID SInt32 4 1001 #-1",
                                    "  shown SInt32 4 0 #1",
                                }));
}

// Typeless data is transferred in two calls, first the size and then the bytes, and the transfer
// counts as pending in between. The node is itself the array, without the extra Array level that
// strings and vectors have.
TEST(TypeTree, TypelessDataIsAnAlignedByteArray)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginTransfer("Base", "Blob", nullptr, 0);
    uint32_t size = 0;
    transfer.TransferTypeless(&size, "m_Data", 2);
    EXPECT_TRUE(transfer.IsTypelessPending());
    transfer.TransferTypelessData(size, nullptr);
    EXPECT_FALSE(transfer.IsTypelessPending());
    transfer.EndTransfer();
    const std::vector<std::string> expected = {
        "Base Blob -1 8000 #0",
        "  m_Data TypelessData -1 4002 #1 array",
        "    size SInt32 4 2 #2",
        "    data UInt8 1 2 #3",
    };
    EXPECT_EQ(Flatten(tree), expected);
    // The transfer was given no object, so there is no address to measure from and even the root
    // has no offset.
    EXPECT_EQ(tree.m_ByteOffset, -1);
}

TEST(TypeTree, NamedObjectTreeIsBaseWithAlignedName)
{
    NamedObject object(kMemBaseObject);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &object, static_cast<int>(sizeof(object)));
    // TransferTypeTree opens and closes the root node itself, so nothing has to be begun around
    // it.
    object.TransferTypeTree(transfer);
    const std::vector<std::string> expected = {
        "Base NamedObject -1 8000 #0", "  m_Name string -1 4001 #1", "    Array Array -1 1 #2 array",
        "      size SInt32 4 1 #3",    "      data char 1 1 #4",
    };
    EXPECT_EQ(Flatten(tree), expected);
    // Only a positive offset is required, since the exact place of the name behind the inherited
    // part depends on the object's layout.
    EXPECT_GT(tree.m_Children.front().m_ByteOffset, 0);

    EditorExtension extension(kMemBaseObject);
    TypeTree extensionTree;
    TypeTreeTransfer extensionTransfer(extensionTree, 0, &extension, static_cast<int>(sizeof(extension)));
    extension.TransferTypeTree(extensionTransfer);
    // A class without serialized fields is a single root of size 0, not of the variable size -1.
    EXPECT_EQ(Flatten(extensionTree), std::vector<std::string>{"Base EditorExtension 0 0 #0"});
}

// Two trees count as equal if data written with one can be read with the other. The first half
// changes what must be ignored; the second makes one relevant change at a time to a fresh copy.
TEST(TypeTree, CompareLooksAtShapeNamesVersionAndAlignmentOnly)
{
    Mixed mixed;
    TypeTree reference;
    BuildTree(mixed, reference);

    // Index, offset, array flag and other meta bits are not compared.
    TypeTree copy = reference;
    TypeTree* scale = copy.FindChildByPath("inner.scale");
    scale->m_Index = 77;
    scale->m_ByteOffset = 3;
    // Sets 0x8000 and 1. The alignment flag 0x4000 is left out on purpose, because it changes the
    // bytes in the stream and is one of the differences tested below.
    scale->m_MetaFlag |= 0x8001;
    copy.FindChildByPath("names")->m_IsArray = 1;
    EXPECT_TRUE(CompareTypeTrees(reference, copy));

    struct Change
    {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers, which lets the
        // table stay a constant array.
        void (*apply)(TypeTree&);
    };
    const Change changes[] = {
        {"version", [](TypeTree& t) { t.FindChildByPath("inner")->m_Version = 2; }},
        {"align", [](TypeTree& t) { t.FindChildByPath("inner.scale")->m_MetaFlag |= 0x4000; }},
        {"name", [](TypeTree& t) { t.FindChildByPath("inner.scale")->m_Name = "scales"; }},
        {"type", [](TypeTree& t) { t.FindChildByPath("inner.scale")->m_Type = "double"; }},
        {"size", [](TypeTree& t) { t.FindChildByPath("inner.scale")->m_ByteSize = 8; }},
        {"extra child", [](TypeTree& t) { t.FindChildByPath("inner")->m_Children.emplace_back(); }},
    };
    for (const Change& change : changes)
    {
        TypeTree changed = reference;
        change.apply(changed);
        EXPECT_FALSE(CompareTypeTrees(reference, changed)) << change.what;
        // Compared in both directions, because a walk over the children of the first tree alone
        // would miss the extra child of the second.
        EXPECT_FALSE(CompareTypeTrees(changed, reference)) << change.what;
    }
}

// Assigns in both directions between trees of different size: a small tree onto a big one must
// drop nodes, and a big one onto a small one must add them.
TEST(TypeTree, CopiesAreDeepAndAssignmentDropsSurplusChildren)
{
    Mixed mixed;
    TypeTree big;
    BuildTree(mixed, big);
    Small small;
    TypeTree target;
    BuildTree(small, target);

    TypeTree copy(big);
    EXPECT_EQ(Flatten(copy), Flatten(big));
    // Equal text but different addresses: the copy has nodes of its own.
    EXPECT_NE(copy.FindChildByPath("inner.scale"), big.FindChildByPath("inner.scale"));
    EXPECT_EQ(copy.FindChildByPath("inner.scale")->m_ByteOffset,
              big.FindChildByPath("inner.scale")->m_ByteOffset);

    // Small onto big: the surplus children go; Flatten checks every parent pointer.
    copy = target;
    EXPECT_EQ(Flatten(copy), Flatten(target));
    target = big;
    EXPECT_EQ(Flatten(target), Flatten(big));
    // An assigned tree remains a root and does not take over a parent.
    EXPECT_EQ(target.m_Father, nullptr);
}

// TransferBasicNode is the one-call form of opening a leaf, setting its size and closing it. Each
// case builds the same tree both ways, and the two must agree in every property that Flatten
// prints.
TEST(TypeTree, BasicNodeMatchesOpeningSizingAndClosing)
{
    struct Case
    {
        const char* what;
        uint32_t parentFlags;
        uint32_t leafFlags;
        uint32_t transferFlags;
        bool variableParent;
        int32_t leafSize;
    };
    const Case cases[] = {
        {"plain leaf", 0, 0, 0, false, 4},
        {"inherits all but the inner-align flag", 0x8801, 0x0100, 0, false, 1},
        {"flagged leaf without an index", 0x1000, 0, TypeTreeTransfer::kIgnoreFlaggedIndices, false, 8},
        {"flag without the transfer flag numbers", 0, 0x1000, 0, false, 4},
        {"variable parent stays variable", 0, 0, 0, true, 4},
        {"variable leaf makes the parent variable", 0, 0, 0, false, -1},
    };
    for (const Case& c : cases)
    {
        TypeTree trees[2];
        for (int way = 0; way < 2; ++way)
        {
            TypeTreeTransfer transfer(trees[way], c.transferFlags, nullptr, 0);
            transfer.BeginTransfer("Base", "Outer", nullptr, 0);
            transfer.BeginTransfer("parent", "Inner", nullptr, c.parentFlags);
            transfer.TransferBasicNode("first", "int", 4, 0);
            if (c.variableParent)
                transfer.GetActiveNode()->m_ByteSize = -1;
            if (way == 0)
            {
                transfer.BeginTransfer("leaf", "UInt8", nullptr, c.leafFlags);
                // A size of -1 here must turn the parent variable as well. Plain addition to the 4
                // bytes of the first leaf would give 3.
                transfer.GetActiveNode()->m_ByteSize = c.leafSize;
                transfer.EndTransfer();
            }
            else
                transfer.TransferBasicNode("leaf", "UInt8", c.leafSize, c.leafFlags);
            transfer.EndTransfer();
            transfer.EndTransfer();
            EXPECT_EQ(transfer.GetActiveNode(), nullptr) << c.what;
        }
        EXPECT_EQ(Flatten(trees[1]), Flatten(trees[0])) << c.what;
        // Flatten does not print offset, direct pointer or version, so these are checked
        // separately on the tree built with the short form.
        const TypeTree* leaf = trees[1].FindChildByPath("parent.leaf");
        ASSERT_NE(leaf, nullptr) << c.what;
        EXPECT_EQ(leaf->m_ByteOffset, -1) << c.what;
        EXPECT_EQ(leaf->m_DirectPtr, nullptr) << c.what;
        EXPECT_EQ(leaf->m_Version, 1) << c.what;
    }

    // Without an open node the leaf is the root.
    TypeTree root;
    TypeTreeTransfer transfer(root, 0, nullptr, 0);
    transfer.TransferBasicNode("Base", "SInt32", 4, 2);
    EXPECT_EQ(transfer.GetActiveNode(), nullptr);
    EXPECT_EQ(Flatten(root), std::vector<std::string>{"Base SInt32 4 2 #0"});
}

namespace
{
// A root with count plain children.
void BuildWide(TypeTree& tree, int count)
{
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginTransfer("Base", "Wide", nullptr, 0);
    for (int i = 0; i < count; ++i)
        transfer.TransferBasicNode("value", "float", 4, 0);
    transfer.EndTransfer();
}
} // namespace

// Freed child nodes go to a keep of limited size, and later trees are built from it. The test
// follows the count while a tree is alive, after it is freed, and when more nodes are freed than
// the keep may hold.
TEST(TypeTree, FreedNodesAreKeptBoundedAndReusedForEqualTrees)
{
    // Start from no kept blocks: take whatever earlier trees on this thread left.
    {
        // Using as many nodes as the keep can hold empties it whatever it held before. Freeing
        // them then fills it to the bound, which is the starting point for the counts below.
        TypeTree drain;
        BuildWide(drain, kKeptTypeTreeBlocks);
        ASSERT_EQ(KeptTypeTreeBlockCount(), 0);
    }
    ASSERT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks);

    Mixed mixed;
    std::vector<std::string> first;
    size_t nodes = 0;
    const void* oneNode = nullptr;
    {
        TypeTree tree;
        BuildTree(mixed, tree);
        first = Flatten(tree);
        // The root is one of the flattened lines but not a block of the keep. Mixed has 23 lines,
        // so 22 blocks are taken.
        nodes = first.size() - 1;
        // Only the address is of interest. It is not dereferenced after the tree is gone.
        oneNode = tree.FindChildByPath("inner.scale");
        EXPECT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks - static_cast<int>(nodes));
    }
    // Every child node's block was kept and is no longer addressable.
    EXPECT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(oneNode));
#endif
    (void)oneNode;
    {
        // Rebuilt from kept blocks, the tree is the same in every field.
        TypeTree again;
        BuildTree(mixed, again);
        EXPECT_EQ(Flatten(again), first);
        EXPECT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks - static_cast<int>(nodes));
        TypeTree copy(again);
        // The copy takes another set of blocks that were in use before, so a value left over from
        // their last use would show up in the text.
        EXPECT_EQ(Flatten(copy), first);
    }

    // More nodes than the bound: the surplus goes back to the memory manager.
    {
        TypeTree wide;
        // With 40 nodes more than the bound the keep runs empty and the rest is newly allocated.
        // Once freed, the count stops at the bound.
        BuildWide(wide, kKeptTypeTreeBlocks + 40);
        EXPECT_EQ(KeptTypeTreeBlockCount(), 0);
    }
    EXPECT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks);
}

// The keep belongs to the thread that frees a node, not to the one that built it. A new thread
// starts with 0 kept blocks, and after the delete it has one for each node below the root.
TEST(TypeTree, ATreeBuiltOnOneThreadIsFreedOnAnother)
{
    Mixed mixed;
    TypeTree* tree = new TypeTree;
    BuildTree(mixed, *tree);
    const std::vector<std::string> expected = Flatten(*tree);
    int keptBefore = -1;
    int keptAfter = -1;
    std::vector<std::string> rebuilt;
    // The worker keeps the blocks it frees, builds from them and gives them all back when it ends (the
    // leak checker of the sanitizer build sees any it would lose).
    std::thread worker(
        [&]
        {
            keptBefore = KeptTypeTreeBlockCount();
            // The worker takes over ownership here; the main thread does not touch the tree after
            // starting it.
            delete tree;
            keptAfter = KeptTypeTreeBlockCount();
            TypeTree local;
            BuildTree(mixed, local);
            rebuilt = Flatten(local);
        });
    // The captured locals are written by the worker without a lock, so they may be read only after
    // the join, which also ensures that they outlive the thread.
    worker.join();
    EXPECT_EQ(keptBefore, 0);
    EXPECT_EQ(keptAfter, static_cast<int>(expected.size() - 1));
    EXPECT_EQ(rebuilt, expected);
}

TEST(TypeTree, CopiesShareNothingWithTheirSourceAndOutliveIt)
{
    Mixed mixed;
    std::unique_ptr<TypeTree> source(new TypeTree);
    BuildTree(mixed, *source);
    const std::vector<std::string> expected = Flatten(*source);
    TypeTree copy(*source);
    TypeTree assigned;
    // Filled first, so that the assignment has to replace existing nodes and not just fill an
    // empty tree.
    BuildTree(mixed, assigned);
    assigned = *source;
    TypeTree changed(*source);

    // Changing one tree leaves the others as they were.
    changed.FindChildByPath("inner.scale")->m_Name = "changed";
    changed.FindChildByPath("inner")->m_Children.emplace_back(nullptr, "extra", "int", 0u);
    // The first child of the Array node is its size field, so this changes a node deep in the tree
    // as well as the two near the top.
    changed.FindChildByPath("names.Array")->m_Children.front().m_ByteSize = 8;
    EXPECT_EQ(Flatten(*source), expected);
    EXPECT_EQ(Flatten(copy), expected);
    EXPECT_EQ(changed.FindChildByPath("inner")->m_Children.size(), 3u);
    // Freed, the source takes none of the copies' nodes with it (the address checker sees any).
    source.reset();
    EXPECT_EQ(Flatten(copy), expected);
    EXPECT_EQ(Flatten(assigned), expected);

    // Assigned one of its own nodes, a tree becomes a copy of that node.
    TypeTree tree;
    BuildTree(mixed, tree);
    // Copied beforehand as the expected result, because the assignment below replaces the very
    // nodes it reads from.
    const TypeTree inner(*tree.FindChildByPath("inner"));
    tree = *tree.FindChildByPath("inner");
    EXPECT_EQ(Flatten(tree), Flatten(inner));
    EXPECT_EQ(tree.m_Father, nullptr);

    // The children walk the same both ways.
    std::vector<std::string> forward;
    for (const TypeTree& child : copy.m_Children)
        forward.push_back(child.m_Name);
    std::vector<std::string> backward;
    // end() is one past the last child, so the iterator is stepped back before it is read. The
    // loop stops when begin() itself has been visited.
    for (auto it = copy.m_Children.end(); it != copy.m_Children.begin();)
        backward.push_back((--it)->m_Name);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(forward, (std::vector<std::string>{"label", "inner", "names", "targets"}));
}

TEST(TypeTree, ADeepChainIsBuiltCopiedAndFreed)
{
    // Far deeper than any class: freeing and copying must not take a stack frame per level.
    const int depth = 100000;
    std::unique_ptr<TypeTree> chain(new TypeTree);
    {
        TypeTreeTransfer transfer(*chain, 0, nullptr, 0);
        for (int i = 0; i < depth; ++i)
            transfer.BeginTransfer(i % 2 == 0 ? "even" : "odd", "Link", nullptr, 0);
        transfer.TransferBasicNode("end", "SInt32", 4, 0);
        for (int i = 0; i < depth; ++i)
            transfer.EndTransfer();
        EXPECT_EQ(transfer.GetActiveNode(), nullptr);
    }
    // The source is freed right after the copy, so the walk below reads the copy's own nodes and
    // both the copying and the freeing have been exercised.
    TypeTree copy(*chain);
    chain.reset();
    const TypeTree* node = &copy;
    for (int i = 0; i < depth; ++i)
    {
        ASSERT_EQ(node->m_Name, i % 2 == 0 ? "even" : "odd") << i;
        // Every link holds just one child, so the 4 bytes of the end node pass up unchanged to the
        // root.
        ASSERT_EQ(node->m_ByteSize, 4) << i;
        ASSERT_EQ(node->m_Index, i) << i;
        ASSERT_EQ(node->m_Children.size(), 1u) << i;
        // Assertions and not expectations: a broken link would otherwise repeat its failure for
        // each remaining level or lead the walk to an invalid node.
        ASSERT_EQ(node->m_Children.front().m_Father, node) << i;
        node = &node->m_Children.front();
    }
    EXPECT_EQ(node->m_Name, "end");
    EXPECT_EQ(node->m_Index, depth);
    EXPECT_TRUE(node->m_Children.empty());
    // A path starts below the root, which is node 0 and named even. Its three steps lead to nodes
    // 1, 2 and 3.
    EXPECT_EQ(copy.FindChildByPath("odd.even.odd")->m_Index, 3);
}

// Names may share storage, so the test changes or frees each source text after use and then checks
// that the tree still holds the old one.
TEST(TypeTree, NamesOutliveTheTextTheyWereMadeFrom)
{
    // A writable buffer of the program, a heap string and a stack buffer: each is copied, not pointed at.
    static char writable[16] = "Writable";
    std::unique_ptr<std::string> heap(new std::string("a name long enough to live on the heap"));
    TypeTree tree;
    {
        char stack[16] = "onTheStack";
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        transfer.BeginTransfer(heap->c_str(), writable, nullptr, 0);
        transfer.TransferBasicNode(stack, "SInt32", 4, 0);
        transfer.EndTransfer();
        // Leaves the last byte at zero, so a name still pointing at the buffer would read x
        // characters up to a terminator and fail the comparison cleanly.
        std::memset(stack, 'x', sizeof(stack) - 1);
    }
    std::strcpy(writable, "Changed");
    // Overwritten before it is freed, so that a name pointing into the old text would most likely
    // show y characters even if the memory were not reused.
    heap->assign(heap->size(), 'y');
    heap.reset();
    EXPECT_EQ(tree.m_Name, "a name long enough to live on the heap");
    EXPECT_EQ(tree.m_Type, "Writable");
    EXPECT_EQ(tree.m_Children.front().m_Name, "onTheStack");
    TypeTree copy(tree);
    EXPECT_EQ(copy.m_Children.front().m_Name, "onTheStack");

    // Assigned from a temporary string, a name keeps the text.
    tree.m_Type = std::string("Made") + "Here";
    EXPECT_EQ(tree.m_Type, "MadeHere");
    EXPECT_EQ(tree.m_Type.size(), 8u);
    EXPECT_EQ(std::string(tree.m_Type), "MadeHere");

    // Equal texts share one kept copy; the program's own literals are used as they are.
    const std::string one = "a shared name";
    const std::string two = one;
    // Compares addresses, not text: two different strings with equal content must lead to the same
    // stored copy.
    EXPECT_EQ(TypeTreeName(one).c_str(), TypeTreeName(two.c_str()).c_str());
    static const char kLiteral[] = "literal";
    // The address must be the literal's own, which shows that no copy was made. This is sound
    // because a constant with static storage lasts as long as the program.
    EXPECT_EQ(TypeTreeName(kLiteral).c_str(), kLiteral);
    EXPECT_TRUE(TypeTreeName(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(TypeTreeName(std::string()).empty());
    // A string is a name up to its first NUL, as it is read back.
    EXPECT_EQ(TypeTreeName(std::string("cut\0off", 7)), "cut");
    EXPECT_NE(TypeTreeName("cut"), "cutoff");
}

namespace
{
// Fields of every shape the skip walks: fixed, aligned, strings, arrays of values and of compounds.
struct Streamed
{
    static const char* GetTypeString() { return "Streamed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(label, "label");
        transfer.Align();
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(pair, "pair");
        transfer.Transfer(names, "names");
        transfer.Transfer(values, "values");
        transfer.Transfer(pairs, "pairs");
    }
    std::string label;
    uint8_t small = 3;
    Small pair;
    std::vector<std::string> names;
    std::vector<int32_t> values;
    std::vector<Small> pairs;
};
} // namespace

// Ties the tree tests to their use: a tree that compares well but has lost a size, a flag or a
// child in copying would make the skip end at the wrong byte.
TEST(TypeTree, ACopiedTreeStillReadsTheBytesItDescribes)
{
    Streamed streamed;
    streamed.label = "label text";
    streamed.names = {"one", "", "three"};
    streamed.values = {1, 2, 3, 4, 5};
    // Each Small takes 5 bytes and 3 of padding, so the array is skipped correctly only if the
    // alignment flag has survived in the element's nodes.
    streamed.pairs.resize(3);
    dynamic_array<uint8_t> data;
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer;
        transfer.GetCache().Begin(writer);
        transfer.Transfer(streamed, "Base");
        int32_t marker = 0x5A5A1234;
        transfer.Transfer(marker, "marker");
        ASSERT_TRUE(transfer.GetCache().Complete());
    }
    // Built, copied twice and freed: the last copy alone describes the stream.
    std::unique_ptr<TypeTree> built(new TypeTree);
    BuildTree(streamed, *built);
    std::unique_ptr<TypeTree> first(new TypeTree(*built));
    built.reset();
    TypeTree last;
    last = *first;
    // Frees the last source before reading, so that the tree in use depends on no nodes but its
    // own.
    first.reset();
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, data.size());
    EXPECT_TRUE(SkipByTypeTree(transfer, last));
    int32_t marker = 0;
    transfer.Transfer(marker, "marker");
    // The marker follows directly after the object, so it reads back right only if the skip used
    // exactly the object's bytes.
    EXPECT_EQ(marker, 0x5A5A1234);
    EXPECT_EQ(transfer.GetCache().End(), data.size());
}

// A transfer draws its node blocks in batches instead of one by one. The test sees the batch leave
// the keep with the first child and the unused part come back when the transfer is destroyed.
TEST(TypeTree, ATransferHoldsABatchOfKeptBlocksUntilItEnds)
{
    // Start from a full keep.
    {
        TypeTree fill;
        BuildWide(fill, kKeptTypeTreeBlocks);
    }
    ASSERT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks);
    TypeTree tree;
    {
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        transfer.BeginTransfer("Base", "Wide", nullptr, 0);
        transfer.TransferBasicNode("value", "float", 4, 0);
        // One node used, the rest of the batch still held by the transfer.
        EXPECT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks - 32);
        transfer.EndTransfer();
    }
    // Ended, the transfer gives back what it did not use.
    EXPECT_EQ(KeptTypeTreeBlockCount(), kKeptTypeTreeBlocks - 1);
    EXPECT_EQ(Flatten(tree), (std::vector<std::string>{"Base Wide 4 0 #0", "  value float 4 0 #1"}));
}
