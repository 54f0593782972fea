/*
 * Sorts small and large lists of forward and vertex-lit pass records and checks the result against
 * orders worked out independently. Passes hold an index into an array of object records, so a test
 * builds both side by side and hands the objects' array to the sort along with the passes.
 * Expected orders come from a table, from key tuples fed to std::sort, or from the introsort run
 * with the reference comparisons. The remaining tests check which passes a light mode admits,
 * which states count as depth-resolved, and how runs of such passes are turned round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "External/glazework/Library/Pass.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/IntroSort.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

namespace
{
// A record whose shader and material keys are plain order numbers: the sort compares instance ids of
// distinct pointers only, so these tests keep one pointer per id.
RenderObjectRecord MakeRecord(int queue, int lightmap, int staticBatch, int slot, float distance)
{
    // Fields not set below start out the same in each record, so they can never decide an order.
    RenderObjectRecord record = {};
    // The key is 16 bits and signed; callers keep to -32768..32767, or the cast would change the
    // order they expect.
    record.queueIndex = static_cast<int16_t>(queue);
    record.lightmapIndex = static_cast<uint16_t>(lightmap);
    record.staticBatchIndex = staticBatch;
    record.sourceMaterialIndex = static_cast<uint16_t>(slot);
    // Distances are mostly zero or negative here, and larger means nearer: -1 is in front of -9.
    record.sortDistance = distance;
    return record;
}

// The pass index must stay within 0-255, because the keys read it back from the low byte of the
// word. The light mode is the same for each record made here, so it cannot account for a
// difference in order.
ForwardPassRecord MakePass(int object, int pass, bool first)
{
    ForwardPassRecord record;
    record.objectIndex = object;
    record.passWord = static_cast<uint32_t>(pass) | (4u << kForwardPassLightModeShift) | (first ? static_cast<uint32_t>(kForwardPassFirst) : 0u);
    return record;
}

// Leaves the pass word out, so two passes of one object look alike in the result. Tests that must
// tell them apart compare pairs of index and word instead.
std::vector<int> ObjectOrder(const std::vector<ForwardPassRecord>& passes)
{
    std::vector<int> order;
    for (const ForwardPassRecord& pass : passes)
        order.push_back(pass.objectIndex);
    return order;
}

// Two passes, a and b, given in the order b, a; which comes first in each order.
struct PairCase
{
    const char* what;
    RenderObjectRecord a;
    RenderObjectRecord b;
    // The first-pass bit is given apart from the pass index, so a case can set the two against
    // each other.
    bool aFirstPass;
    bool bFirstPass;
    int aPass;
    int bPass;
    // Whether a, which is always object 0, comes out ahead of b, object 1.
    bool opaqueAFirst;
    bool transparentAFirst;
};

TEST(ForwardPassSortTest, EachKeyDecidesInItsPlaceInBothOrders)
{
    // Each row makes one key differ, or sets a stronger key against a weaker one. In the
    // first-pass row a has pass index 1 and b has 0, yet a leads because the bit ranks above the
    // index. In the batch row a has batch 7 and slot 3 against batch 2 and slot 0: 7 wins and the
    // slots do not count. The last row ties, and a leads in both input orders, so the lower object
    // index settles it.
    const PairCase cases[] = {
        {"lower queue first, whatever the distance", MakeRecord(2000, 255, 0, 0, -100), MakeRecord(2001, 255, 0, 0, 0),
         true, true, 0, 0, true, true},
        {"first passes before later ones", MakeRecord(2000, 255, 0, 0, -5), MakeRecord(2000, 255, 0, 0, -5), true,
         false, 1, 0, true, true},
        {"lower lightmap index first", MakeRecord(2000, 1, 0, 0, -5), MakeRecord(2000, 2, 0, 0, -5), true, true, 0, 0,
         true, true},
        {"higher static batch index first", MakeRecord(2000, 255, 7, 3, -5), MakeRecord(2000, 255, 2, 0, -5), true,
         true, 0, 0, true, true},
        {"slots compared only when neither is batched", MakeRecord(2000, 255, 0, 1, -5),
         MakeRecord(2000, 255, 0, 2, -5), true, true, 0, 0, true, true},
        {"lower pass index first", MakeRecord(2000, 255, 0, 0, -5), MakeRecord(2000, 255, 0, 0, -5), false, false, 1,
         2, true, true},
        // Opaque: nearer (larger) first; transparent: farther first, before every key but the queue.
        {"opaque near first, transparent far first", MakeRecord(2000, 255, 0, 0, -1),
         MakeRecord(2000, 255, 0, 0, -9), true, true, 0, 0, true, false},
        {"transparent distance outranks the first-pass bit", MakeRecord(2000, 255, 0, 0, -9),
         MakeRecord(2000, 255, 0, 0, -1), false, true, 0, 0, false, true},
        {"equal in every key: input order", MakeRecord(2000, 255, 0, 0, -5), MakeRecord(2000, 255, 0, 0, -5), true,
         true, 0, 0, true, true},
    };
    for (const PairCase& c : cases)
    {
        // The position in this array is the object index the passes carry: a is 0 and b is 1.
        const RenderObjectRecord objects[] = {c.a, c.b};
        for (int opaque = 0; opaque < 2; ++opaque)
        {
            // Both input orders are tried, since a sort that did nothing would pass with one of
            // them.
            for (int reversed = 0; reversed < 2; ++reversed)
            {
                std::vector<ForwardPassRecord> passes = {MakePass(0, c.aPass, c.aFirstPass),
                                                         MakePass(1, c.bPass, c.bFirstPass)};
                if (reversed != 0)
                    std::swap(passes[0], passes[1]);
                if (opaque != 0)
                    SortForwardPassesOpaque(passes.data(), passes.size(), objects);
                else
                    SortForwardPassesTransparent(passes.data(), passes.size(), objects);
                // After the sort only the object index tells which pass is which, as the swap
                // above may have moved them.
                const bool aFirst = passes[0].objectIndex == 0;
                EXPECT_EQ(aFirst, opaque != 0 ? c.opaqueAFirst : c.transparentAFirst)
                    << c.what << (opaque != 0 ? " (opaque" : " (transparent") << (reversed != 0 ? ", reversed)" : ")");
            }
        }
    }
}

// The order written out key by key, with the material and shader keys left out (all null here).
std::tuple<int, int, int, int, int, int, float, int> OpaqueKey(const ForwardPassRecord& p,
                                                               const std::vector<RenderObjectRecord>& objects)
{
    const RenderObjectRecord& r = objects[static_cast<size_t>(p.objectIndex)];
    // A batched object's slot is replaced by 0, so two objects of the same nonzero batch tie here
    // and go on to the pass index.
    const int slot = r.staticBatchIndex == 0 ? r.sourceMaterialIndex : 0;
    // Tuples compare from left to right with smaller first, so keys that put the larger value
    // first are negated: distances -1 and -9 become 1 and 9, and the nearer one leads. The object
    // index at the end makes each key unique, as an object's two passes already differ in the
    // first-pass bit. That leaves std::sort, which is not stable, only one possible result.
    return std::make_tuple(r.queueIndex, (p.passWord & kForwardPassFirst) != 0 ? 0 : 1, r.lightmapIndex,
                           -r.staticBatchIndex, slot, static_cast<int>(p.passWord & 0xFF), -r.sortDistance,
                           p.objectIndex);
}

// Distance moves up to second place and is not negated, so -9 comes before -1 and the farther
// object is drawn first. The remaining keys follow in the opaque order.
std::tuple<int, float, int, int, int, int, int, int> TransparentKey(const ForwardPassRecord& p,
                                                                    const std::vector<RenderObjectRecord>& objects)
{
    const RenderObjectRecord& r = objects[static_cast<size_t>(p.objectIndex)];
    const int slot = r.staticBatchIndex == 0 ? r.sourceMaterialIndex : 0;
    return std::make_tuple(r.queueIndex, r.sortDistance, (p.passWord & kForwardPassFirst) != 0 ? 0 : 1,
                           r.lightmapIndex, -r.staticBatchIndex, slot, static_cast<int>(p.passWord & 0xFF),
                           p.objectIndex);
}

// Large inputs with many equal keys (and an already sorted and a reversed one, which drive the quicksort
// to its depth limit less or more often) come out exactly as the keys written out order them.
TEST(ForwardPassSortTest, LargeInputsMatchTheOrderOfTheirKeys)
{
    // A fixed seed makes a failing round repeatable with the same build.
    std::mt19937 random(20);
    for (int round = 0; round < 6; ++round)
    {
        // Round 0 has 17 objects, round 1 has 317 and the later ones 5000.
        const int count = round < 2 ? 17 + round * 300 : 5000;
        std::vector<RenderObjectRecord> objects;
        // Three queues (2000, 2450, 2900), three lightmaps, three batches, three slots and eight
        // distances give at most 648 combinations, so 5000 objects must contain many ties that
        // only the object index can break.
        for (int i = 0; i < count; ++i)
            objects.push_back(MakeRecord(2000 + static_cast<int>(random() % 3) * 450, static_cast<int>(random() % 3),
                                         static_cast<int>(random() % 3), static_cast<int>(random() % 3),
                                         -static_cast<float>(random() % 8)));
        std::vector<ForwardPassRecord> passes;
        for (int i = 0; i < count; ++i)
        {
            // Passes are appended in rising object index, the first pass of an object ahead of its
            // second. About half the objects get a second one, so the list is longer than the
            // object count.
            passes.push_back(MakePass(i, 0, true));
            if (random() % 2 == 0)
                passes.push_back(MakePass(i, 1, false));
        }
        // Only the opaque sort sees this round as already sorted; the transparent sort gets the
        // same list, which is in a different order by its own keys.
        if (round == 3)
            std::sort(passes.begin(), passes.end(), [&](const ForwardPassRecord& a, const ForwardPassRecord& b) {
                return OpaqueKey(a, objects) < OpaqueKey(b, objects);
            });
        // The list turned round here is in creation order, not sorted by key. Object indexes now
        // run downwards, so tied passes have to be brought back to rising index.
        if (round == 4)
            std::reverse(passes.begin(), passes.end());

        // Each sort works in place, so it gets its own copy and both start from the same input.
        std::vector<ForwardPassRecord> opaque = passes;
        SortForwardPassesOpaque(opaque.data(), opaque.size(), objects.data());
        std::vector<ForwardPassRecord> expected = passes;
        std::sort(expected.begin(), expected.end(), [&](const ForwardPassRecord& a, const ForwardPassRecord& b) {
            return OpaqueKey(a, objects) < OpaqueKey(b, objects);
        });
        // A mismatch ends the test at once, so the later rounds do not add thousands of further
        // differences.
        ASSERT_EQ(ObjectOrder(opaque), ObjectOrder(expected)) << "opaque, round " << round;

        std::vector<ForwardPassRecord> transparent = passes;
        SortForwardPassesTransparent(transparent.data(), transparent.size(), objects.data());
        expected = passes;
        std::sort(expected.begin(), expected.end(), [&](const ForwardPassRecord& a, const ForwardPassRecord& b) {
            return TransparentKey(a, objects) < TransparentKey(b, objects);
        });
        ASSERT_EQ(ObjectOrder(transparent), ObjectOrder(expected)) << "transparent, round " << round;
    }
}

// The vertex-lit loop's orders share the keys but its own pass-word bits and ascending static batches: both
// sorts come out as those keys written out order them.
TEST(ForwardPassSortTest, VertexLitOrdersMatchTheirKeysWrittenOut)
{
    std::mt19937 random(22);
    std::vector<RenderObjectRecord> objects;
    std::vector<VertexLitPassRecord> passes;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
    {
        // Batches run from -2 to 2, so the ascending order is tried with negative, zero and
        // positive indexes.
        objects.push_back(MakeRecord(2000 + static_cast<int>(random() % 3) * 700,
                                     static_cast<int>(random() % 3), static_cast<int>(random() % 5) - 2,
                                     static_cast<int>(random() % 3), -static_cast<float>(random() % 8)));
        // Pass 0 carries the first-pass bit and the optional pass 1 does not, so an object's two
        // passes never tie.
        passes.push_back({i, static_cast<uint32_t>(kVertexLitPassFirst)});
        if (random() % 2 == 0)
            passes.push_back({i, 1u});
    }
    // Without the shuffle the input would already be in object order and the final tie-break would
    // have little to do.
    std::shuffle(passes.begin(), passes.end(), random);
    // One key serves both orders. Distance has two places, near the front for transparent and near
    // the end for opaque, and the place not in use holds 0 for each pass, so it ties and decides
    // nothing.
    auto key = [&](const VertexLitPassRecord& p, bool opaque)
    {
        const RenderObjectRecord& r = objects[static_cast<size_t>(p.objectIndex)];
        const int slot = r.staticBatchIndex == 0 ? r.sourceMaterialIndex : 0;
        const int notFirst = (p.passWord & kVertexLitPassFirst) != 0 ? 0 : 1;
        // The batch index is not negated here, unlike in the forward keys: batch -2 comes before
        // batch 2.
        return std::make_tuple(r.queueIndex, opaque ? 0.0f : r.sortDistance, notFirst, r.lightmapIndex,
                               r.staticBatchIndex, slot,
                               static_cast<int>(p.passWord & kVertexLitPassIndexMask),
                               opaque ? -r.sortDistance : 0.0f, p.objectIndex);
    };
    // Keeps the pass word beside the object index, so swapping the two passes of one object shows
    // as a difference.
    auto order = [](const std::vector<VertexLitPassRecord>& list)
    {
        std::vector<std::pair<int, uint32_t>> out;
        for (const VertexLitPassRecord& pass : list)
            out.emplace_back(pass.objectIndex, pass.passWord);
        return out;
    };
    for (int opaque = 0; opaque < 2; ++opaque)
    {
        std::vector<VertexLitPassRecord> sorted = passes;
        if (opaque != 0)
            SortVertexLitPassesOpaque(sorted.data(), sorted.size(), objects.data());
        else
            SortVertexLitPassesTransparent(sorted.data(), sorted.size(), objects.data());
        std::vector<VertexLitPassRecord> expected = passes;
        std::sort(expected.begin(), expected.end(),
                  [&](const VertexLitPassRecord& a, const VertexLitPassRecord& b)
                  { return key(a, opaque != 0) < key(b, opaque != 0); });
        EXPECT_EQ(order(sorted), order(expected)) << (opaque != 0 ? "opaque" : "transparent");
    }
}

// Both loops' sorts come out exactly as the introsort over the 8-byte records with the reference
// comparisons, whatever the keys: spreads that pack into 64 or 128 bits or not, distances that are not numbers or
// are both zeros, passes equal in every key, negative queues and batch indexes.
TEST(ForwardPassSortTest, SortsMatchTheReferenceComparisonsOnAnyKeys)
{
    enum Shape
    {
        // Few values per key: three queues, three lightmaps, three slots, no batches, and whole
        // distances from 0 to -7.
        kNarrow,
        // Any 16-bit lightmap, batches from -2 to 2, and distances from 0 down to about -37000.
        kWide,
        // Queue, lightmap and slot each cover their full 16 bits, pass indexes reach 255, and
        // distances lie on both sides of zero, up to about 2.1 million.
        kSpread,
        // The wide ranges, with about one distance in fifty not a number.
        kNotANumber,
        // The wide ranges, with about a quarter of the distances zero of either sign, and some
        // passes repeated under another light mode.
        kZerosAndTwins,
        kShapeCount
    };
    std::mt19937 random(21);
    for (int shape = 0; shape < kShapeCount; ++shape)
    {
        // Neighbouring sizes go together: the even one is shuffled further down and the odd one
        // keeps its creation order, so small, middle and large lists are each tried both ways.
        for (int count : {2, 3, 40, 41, 3000, 3001})
        {
            std::vector<RenderObjectRecord> objects;
            for (int i = 0; i < count; ++i)
            {
                const bool spread = shape == kSpread;
                const bool wide = shape != kNarrow;
                // Taking 3000 off gives the queues -1000, -300 and 400, so the order has to hold
                // across the sign change.
                const int queue = spread ? static_cast<int>(random() % 65536) - 32768
                                         : 2000 + static_cast<int>(random() % 3) * 700 - (wide ? 3000 : 0);
                const int lightmap = wide ? static_cast<int>(random() % 65536) : static_cast<int>(random() % 3);
                // With the spread shape about half the objects get batch 0, because slots count
                // only for those. The others take any 32-bit value, which as an int is negative
                // about half the time.
                const int batch = spread ? static_cast<int>(random() % 2 == 0 ? random() : 0) : wide ? static_cast<int>(random() % 5) - 2 : 0;
                const int slot = spread ? static_cast<int>(random() % 65536) : static_cast<int>(random() % 3);
                float distance = spread ? (static_cast<float>(random()) - 2147483648.0f) * 0.001f
                                 : wide ? -static_cast<float>(random() % 100000) * 0.37f
                                      : -static_cast<float>(random() % 8);
                // A comparison with < is false both ways for such a distance, so it is neither
                // nearer nor farther than another.
                if (shape == kNotANumber && random() % 50 == 0)
                    distance = std::numeric_limits<float>::quiet_NaN();
                // The two zeros compare equal but differ in their bits, so a key packed from the
                // bits of the float must still treat them as one value.
                if (shape == kZerosAndTwins && random() % 4 == 0)
                    distance = random() % 2 == 0 ? 0.0f : -0.0f;
                objects.push_back(MakeRecord(queue, lightmap, batch, slot, distance));
            }
            std::vector<ForwardPassRecord> passes;
            for (int i = 0; i < count; ++i)
            {
                passes.push_back(MakePass(i, 0, true));
                // The spread shape uses the whole range 1-255 of the pass index. Elsewhere it is
                // 1, the index the twin below also uses, so a twin has a partner to tie with only
                // when this pass was added.
                if (random() % 2 == 0)
                    passes.push_back(MakePass(i, shape == kSpread ? 1 + static_cast<int>(random() % 255) : 1, false));
                // The same object and pass again under another light mode: equal in every key.
                if (shape == kZerosAndTwins && random() % 7 == 0)
                    passes.push_back({i, 1u | (5u << kForwardPassLightModeShift)});
            }
            // Half the inputs keep the object order the loop makes them in, half are shuffled.
            if (count % 2 == 0)
                std::shuffle(passes.begin(), passes.end(), random);
            // The word includes the light mode, the only thing that tells twins apart, so the
            // comparison also sees which of two tied passes came first.
            auto words = [](const std::vector<ForwardPassRecord>& list) {
                std::vector<std::pair<int, uint32_t>> out;
                for (const ForwardPassRecord& pass : list)
                    out.emplace_back(pass.objectIndex, pass.passWord);
                return out;
            };

            std::vector<ForwardPassRecord> opaque = passes;
            SortForwardPassesOpaque(opaque.data(), opaque.size(), objects.data());
            std::vector<ForwardPassRecord> expected = passes;
            // std::sort cannot serve as the reference: it may leave tied passes in either order.
            // The same introsort with the reference comparison fixes where twins land, and the
            // sort under test has to reach exactly that arrangement.
            IntroSort(expected.data(), expected.data() + expected.size(), forwardsort::OpaquePassLess{objects.data()});
            ASSERT_EQ(words(opaque), words(expected)) << "opaque, shape " << shape << ", count " << count;

            std::vector<ForwardPassRecord> transparent = passes;
            SortForwardPassesTransparent(transparent.data(), transparent.size(), objects.data());
            expected = passes;
            IntroSort(expected.data(), expected.data() + expected.size(),
                      forwardsort::TransparentPassLess{objects.data()});
            ASSERT_EQ(words(transparent), words(expected)) << "transparent, shape " << shape << ", count " << count;

            // The vertex-lit loop's words for the same passes; the twin under another light mode becomes a
            // twin with the multi-pass bit, equal in every key all the same.
            std::vector<VertexLitPassRecord> vertexLit;
            for (const ForwardPassRecord& pass : passes)
            {
                // The word is rebuilt bit by bit because the two loops lay out their pass words
                // differently; only the index, the first-pass bit and the mark of a twin are
                // carried over.
                uint32_t word = static_cast<uint32_t>(pass.GetPassIndex());
                if ((pass.passWord & kForwardPassFirst) != 0)
                    word |= kVertexLitPassFirst;
                // Light mode 5 is given only to twins above, while MakePass uses 4, so this picks
                // out exactly the twins. The shift binds tighter than the mask, so the mode is
                // moved down before it is cut to a byte.
                if ((pass.passWord >> kForwardPassLightModeShift & 0xFFu) == 5u)
                    word |= kVertexLitPassMultiple;
                vertexLit.push_back({pass.objectIndex, word});
            }
            auto vertexLitWords = [](const std::vector<VertexLitPassRecord>& list) {
                std::vector<std::pair<int, uint32_t>> out;
                for (const VertexLitPassRecord& pass : list)
                    out.emplace_back(pass.objectIndex, pass.passWord);
                return out;
            };
            std::vector<VertexLitPassRecord> vertexLitSorted = vertexLit;
            SortVertexLitPassesOpaque(vertexLitSorted.data(), vertexLitSorted.size(), objects.data());
            std::vector<VertexLitPassRecord> vertexLitExpected = vertexLit;
            IntroSort(vertexLitExpected.data(), vertexLitExpected.data() + vertexLitExpected.size(),
                      forwardsort::OpaqueLess<VertexLitPassKeys>{objects.data()});
            ASSERT_EQ(vertexLitWords(vertexLitSorted), vertexLitWords(vertexLitExpected))
                << "vertex-lit opaque, shape " << shape << ", count " << count;

            // The list is filled again from the unsorted words, as the opaque sort above has
            // already rearranged it.
            vertexLitSorted = vertexLit;
            SortVertexLitPassesTransparent(vertexLitSorted.data(), vertexLitSorted.size(), objects.data());
            vertexLitExpected = vertexLit;
            IntroSort(vertexLitExpected.data(), vertexLitExpected.data() + vertexLitExpected.size(),
                      forwardsort::TransparentLess<VertexLitPassKeys>{objects.data()});
            ASSERT_EQ(vertexLitWords(vertexLitSorted), vertexLitWords(vertexLitExpected))
                << "vertex-lit transparent, shape " << shape << ", count " << count;
        }
    }
}

// Inputs that defeat a median-of-three quicksort still sort (through the heap-sort fallback).
TEST(ForwardPassSortTest, IntroSortSortsWhatDefeatsQuicksort)
{
    // Count 0 hands over an empty range, where begin equals end, and count 1 a range with nothing
    // to compare.
    for (int count : {0, 1, 2, 16, 17, 1000})
    {
        // For a count of 16 the values are 0 to 7 and then 8 down to 1, so 1 to 7 each occur
        // twice.
        std::vector<int> values;
        // An organ pipe: rising then falling, the classic bad case of a median-of-three pivot.
        for (int i = 0; i < count; ++i)
            values.push_back(i < count / 2 ? i : count - i);
        // std::sort is a fair reference here, because equal ints cannot be told apart and the
        // order of ties does not show.
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        IntroSort(values.data(), values.data() + values.size(), [](int a, int b) { return a < b; });
        EXPECT_EQ(values, expected) << count;
    }
}

TEST(ForwardPassTest, UsablePassesFollowTheLightModeRules)
{
    struct Case
    {
        int lightMode;
        bool lightmapped;
        bool useRGBM;
        // Chooses between the two rule sets: with it set, forward base and additional passes are
        // refused even when there are additional lights.
        bool vertexLitFallback;
        bool hasAdditionalLights;
        bool usable;
    };
    // The lightmapped modes in the fallback need both conditions to agree: VertexLM is taken with
    // a lightmap and no RGBM, VertexLMRGBM with a lightmap and RGBM. A lightmapped object thus
    // gets one of the two, never both.
    const Case cases[] = {
        // The forward subshader: always, base, and additional only with additional lights.
        {Glazework::kLightModeAlways, false, false, false, false, true},
        {Glazework::kLightModeForwardBase, true, true, false, false, true},
        {Glazework::kLightModeForwardAdd, false, false, false, false, false},
        {Glazework::kLightModeForwardAdd, false, false, false, true, true},
        {Glazework::kLightModeVertex, false, false, false, false, false},
        {Glazework::kLightModeVertexLM, true, false, false, false, false},
        {Glazework::kLightModeShadowCaster, false, false, false, false, false},
        // The vertex-lit fallback: vertex unless lightmapped, lightmapped ones by the RGBM choice.
        {Glazework::kLightModeAlways, true, true, true, false, true},
        {Glazework::kLightModeVertex, false, false, true, false, true},
        {Glazework::kLightModeVertex, true, false, true, false, false},
        {Glazework::kLightModeVertexLM, true, false, true, false, true},
        {Glazework::kLightModeVertexLM, true, true, true, false, false},
        {Glazework::kLightModeVertexLM, false, false, true, false, false},
        {Glazework::kLightModeVertexLMRGBM, true, true, true, false, true},
        {Glazework::kLightModeVertexLMRGBM, true, false, true, false, false},
        {Glazework::kLightModeForwardBase, false, false, true, true, false},
        {Glazework::kLightModeForwardAdd, false, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        // The first argument says whether soft vegetation is on and the second whether the pass
        // asks for it; with 0 only the light mode rules decide.
        EXPECT_EQ(IsForwardPassUsable(true, 0, c.lightMode, c.lightmapped, c.useRGBM, c.vertexLitFallback,
                                      c.hasAdditionalLights),
                  c.usable)
            << "mode " << c.lightMode << " lightmapped " << c.lightmapped << " rgbm " << c.useRGBM << " fallback "
            << c.vertexLitFallback << " additional " << c.hasAdditionalLights;
        // A soft-vegetation pass goes while soft vegetation is off, and follows the rules while it is on.
        EXPECT_FALSE(IsForwardPassUsable(false, 1, c.lightMode, c.lightmapped, c.useRGBM, c.vertexLitFallback,
                                         c.hasAdditionalLights));
        // With soft vegetation on, the answer must equal the one for an ordinary pass, so the
        // table's result is used again.
        EXPECT_EQ(IsForwardPassUsable(true, 1, c.lightMode, c.lightmapped, c.useRGBM, c.vertexLitFallback,
                                      c.hasAdditionalLights),
                  c.usable);
    }
}
// A pass whose state holds the blend and depth states given (the device's objects stand in as plain
// structs; the pass reads only their source descriptions).
struct StatePass
{
    // These two are members and not heap objects, and the pass keeps plain pointers to them, so
    // they must stay in place as long as the pass is in use.
    DeviceBlendState blend;
    DeviceDepthState depth;
    Pass* pass = new Pass(Pass::kNormal);

    StatePass(const GfxBlendState& blendState, bool depthWrite, int depthFunc)
    {
        blend.sourceState = blendState;
        depth.sourceState.depthWrite = depthWrite ? 1 : 0;
        depth.sourceState.depthFunc = depthFunc;
        // This is the device object's own field, apart from the one in sourceState; the function a
        // case asks for is in sourceState.
        depth.depthFunc = 0;
        pass->GetState().blendState = &blend;
        pass->GetState().depthState = &depth;
    }
    ~StatePass()
    {
        // The pointers are taken out before Release, so that giving up the pass cannot touch
        // states that belong to this struct.
        pass->GetState().blendState = nullptr;
        pass->GetState().depthState = nullptr;
        pass->Release();
    }
    // A copy would share the pass, whose pointers lead into the first object, and both destructors
    // would release it.
    StatePass(const StatePass&) = delete;
    StatePass& operator=(const StatePass&) = delete;
};

// Only the blend factors differ from a default state, so a case using it fails on blending and not
// on the write mask or alpha test.
GfxBlendState Blended()
{
    GfxBlendState state;
    state.srcBlend = kBlendSrcAlpha;
    state.dstBlend = kBlendOneMinusSrcAlpha;
    return state;
}

TEST(ForwardPassSortTest, DepthResolvesOnlyOpaqueColourWrittenAndTestedLess)
{
    GfxBlendState opaque;
    GfxBlendState masked;
    // Leaving out alpha alone is enough: what was in the target's alpha channel stays, so the
    // surface behind is not fully replaced.
    masked.renderTargetWriteMask = kColorWriteAll & ~kColorWriteA;
    GfxBlendState alphaTested;
    alphaTested.alphaTest = kFuncGreater;
    GfxBlendState alwaysTested;
    // An alpha test that always passes discards nothing, so it must count the same as having none.
    alwaysTested.alphaTest = kFuncAlways;
    struct Case
    {
        const char* what;
        GfxBlendState blend;
        bool depthWrite;
        int depthFunc;
        bool resolved;
    };
    // Each later row changes one thing in the first, so a wrong answer points at a single
    // condition. With Less and a full opaque write, the nearest of several surfaces at different
    // depths remains whatever order they are drawn in.
    const Case cases[] = {
        {"opaque, written, Less", opaque, true, kFuncLess, true},
        {"an alpha test that always passes", alwaysTested, true, kFuncLess, true},
        {"LEqual: the last at a depth wins", opaque, true, kFuncLEqual, false},
        {"depth not written", opaque, false, kFuncLess, false},
        {"blended", Blended(), true, kFuncLess, false},
        {"a channel masked", masked, true, kFuncLess, false},
        {"alpha tested", alphaTested, true, kFuncLess, false},
    };
    for (const Case& c : cases)
    {
        StatePass state(c.blend, c.depthWrite, c.depthFunc);
        EXPECT_EQ(forwardsort::IsDepthResolvedPass(state.pass), c.resolved) << c.what;
    }
    // A record without a pass is looked up as null, which must answer false and so leave its place
    // alone.
    EXPECT_FALSE(forwardsort::IsDepthResolvedPass(nullptr));
}

// The input has to be in transparent order already, farthest first, because the function reverses
// runs and does not compare distances here: turning a run round is what puts its nearest object
// first.
TEST(ForwardPassSortTest, RunsThatDepthResolvesAreDrawnNearestFirstWithinTheirQueue)
{
    StatePass resolved(GfxBlendState(), true, kFuncLess);
    StatePass blended(Blended(), false, kFuncLEqual);
    // Objects 0-8 back to front: 1-3 resolved, 4 blended, 5-6 resolved, 7 resolved in the next queue, 8
    // resolved after it.
    std::vector<RenderObjectRecord> objects;
    // Distances rise from -10 for object 0 to -2 for object 8, so a higher index is nearer. The
    // queue changes between objects 6 and 7.
    for (int i = 0; i < 9; ++i)
        objects.push_back(MakeRecord(i < 7 ? 3000 : 3001, 255, 0, 0, -10.0f + i));
    // Objects 5 to 8 are all resolved, yet they must form two runs, since the queue changes in
    // their middle.
    const bool isResolved[] = {false, true, true, true, false, true, true, true, true};
    std::vector<ForwardPassRecord> passes;
    for (int i = 0; i < 9; ++i)
        passes.push_back(MakePass(i, 0, true));
    // The pass comes from the callback, so these objects need no shader. It looks up the record's
    // object index and not its position, so the answer stays right after records have moved.
    forwardsort::ReverseDepthResolvedRuns(passes.data(), passes.size(), objects.data(),
                                          [&](const ForwardPassRecord& record) {
                                              return isResolved[record.objectIndex] ? resolved.pass
                                                                                    : blended.pass;
                                          });
    // The runs 1-3, 5-6 and 7-8 are each reversed in place, while 0 and 4 keep their positions and
    // separate what lies on either side.
    EXPECT_EQ(ObjectOrder(passes), (std::vector<int>{0, 3, 2, 1, 4, 6, 5, 8, 7}));

    // No pass for an object without a shader, nor for a multi-pass shader's records (they keep their order).
    EXPECT_EQ(forwardsort::RecordPass(MakePass(0, 0, true), objects[0], 0, kForwardPassMultiple), nullptr);
    ForwardPassRecord multiple = MakePass(0, 0, true);
    // The bit is added to the word, so the pass index and first-pass bit stay as they were.
    multiple.passWord |= kForwardPassMultiple;
    EXPECT_EQ(forwardsort::RecordPass(multiple, objects[0], 0, kForwardPassMultiple), nullptr);
}
} // namespace
