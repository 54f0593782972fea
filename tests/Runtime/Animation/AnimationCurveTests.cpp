/*
 * Checks curves against numbers worked out by hand, from evaluation and infinity modes through the
 * stored form to key editing. Most tests build a curve from a short key list, act on it and read
 * back keys, values or the cached segment. The stream tests carry a curve through binary transfer
 * in memory and sometimes change the bytes in between. Within a test the steps often build on each
 * other, so an added or moved call can change the indices and cache contents expected further
 * down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
typedef Keyframe<float> Key;

Key K(float t, float v, float in = 0.0f, float out = 0.0f)
{
    Key key(t, v);
    key.inSlope = in;
    key.outSlope = out;
    return key;
}

// Goes through Assign, so keys listed out of order arrive sorted by time; a test that needs stored
// disorder has to alter the bytes instead.
AnimationCurve<> Curve(std::initializer_list<Key> keys)
{
    AnimationCurve<> curve;
    std::vector<Key> v(keys);
    curve.Assign(v.data(), v.data() + v.size());
    return curve;
}

std::vector<uint8_t> Write(AnimationCurve<>& curve)
{
    dynamic_array<uint8_t> out;
    MemoryCacheWriter writer(out);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    transfer.Transfer(curve, "curve");
    EXPECT_TRUE(transfer.GetCache().Complete());
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The curve need not be empty: whatever keys and cache it holds are there to be replaced, which
// the cache reset test relies on.
void Read(const std::vector<uint8_t>& bytes, AnimationCurve<>& curve, ResourceImage* image = nullptr)
{
    dynamic_array<uint8_t> in;
    in.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader reader(in);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, in.size());
    transfer.GetCache().SetResourceImage(image);
    transfer.Transfer(curve, "curve");
    transfer.GetCache().End();
}

// Writes the tree depth first, one line per node, indented two spaces per level, so a whole layout
// compares as a list of strings.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // The mask keeps two flag bits and drops the rest: 1 prints as 1, and both together as
    // 2097153.
    out.push_back(std::string(depth * 2, ' ') + node.m_Name + " " + node.m_Type + " " +
                  std::to_string(node.m_MetaFlag & 0x200001));
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, out);
}
} // namespace

TEST(AnimationCurve, CachedSegmentAndItsHit)
{
    AnimationCurve<> curve = Curve({K(0, 0, 0, 0), K(1, 1, 0, 0)});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    const AnimationCurve<>::Cache& cache = curve.GetCache();
    // With a length of 1, a rise of 1 and flat tangents, the cubic is (0 - 1 - 1) = -2 and (1 + 1
    // + 1) = 3, then slope 0 and value 0.
    EXPECT_FLOAT_EQ(cache.coeff[0], -2.0f);
    EXPECT_FLOAT_EQ(cache.coeff[1], 3.0f);
    EXPECT_FLOAT_EQ(cache.coeff[2], 0.0f);
    EXPECT_FLOAT_EQ(cache.coeff[3], 0.0f);
    EXPECT_EQ(cache.time, 0.0f);
    EXPECT_EQ(cache.timeEnd, 1.0f);
    // A hit reads the coefficients alone: spoiling the keys would show if the search ran again.
    const_cast<Key&>(curve.GetKey(1)).value = 100.0f;
    // From the stored cubic: -2 * 0.421875 + 3 * 0.5625 = 0.84375.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 0.84375f);
}

TEST(AnimationCurve, InfinityModes)
{
    AnimationCurve<> repeat = Curve({K(1, 0, 0, 1), K(3, 2, 1, 0)});
    AnimationCurve<> reference = repeat;
    repeat.SetPostInfinity(2);
    EXPECT_EQ(repeat.GetPostInfinity(), 2);
    // The keys span 1 to 3, so 6.5 loses two lengths of 2 and lands on 2.5; the same shift of 4
    // moves the cached begin from 1 to 5.
    EXPECT_FLOAT_EQ(repeat.Evaluate(6.5f), reference.Evaluate(2.5f));
    EXPECT_FLOAT_EQ(repeat.GetCache().time, 5.0f) << "the cached span is shifted into the repetition";
    // The last key's time already belongs to the next repetition and gives the value at the first
    // key.
    EXPECT_FLOAT_EQ(repeat.Evaluate(3.0f), reference.Evaluate(1.0f));

    AnimationCurve<> pingpong = Curve({K(0, 0, 0, 1), K(2, 3, 0.5f, 0)});
    AnimationCurve<> plain = pingpong;
    pingpong.SetPostInfinity(4);
    EXPECT_EQ(pingpong.GetPostInfinity(), 4);
    const float atOne = plain.Evaluate(1.0f);
    // Over keys from 0 to 2, time 3 is one second into the way back and time 5 one second into the
    // next way forward; both meet the curve at 1.
    EXPECT_FLOAT_EQ(pingpong.Evaluate(3.0f), atOne);
    EXPECT_FLOAT_EQ(pingpong.Evaluate(5.0f), atOne);
    EXPECT_EQ(pingpong.GetCache().time, kInf) << "ping-pong writes no cache";

    AnimationCurve<> clamp = Curve({K(0, 4), K(1, 7)});
    EXPECT_EQ(clamp.Evaluate(1.0f), 7.0f);
    EXPECT_EQ(clamp.Evaluate(-5.0f), 4.0f);
    // The constant stretch before the first key is cached from 1000 seconds before the time asked,
    // -5 - 1000, up to the first key at 0.
    EXPECT_FLOAT_EQ(clamp.GetCache().time, -1005.0f);
    EXPECT_EQ(clamp.GetCache().timeEnd, 0.0f);

    // Wrap-number mapping both ways; every other number is clamp.
    const int cases[][2] = {{2, 2}, {4, 4}, {1, 8}, {0, 8}, {8, 8}, {99, 8}};
    for (const auto& c : cases)
    {
        clamp.SetPreInfinity(c[0]);
        EXPECT_EQ(clamp.GetPreInfinity(), c[1]) << c[0];
    }

    AnimationCurve<> empty;
    float s;
    float e;
    empty.GetRange(s, e);
    // Start above end marks an empty range; merging it into another by minimum and maximum changes
    // nothing.
    EXPECT_EQ(s, kInf);
    EXPECT_EQ(e, -kInf);
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(Curve({K(2, 9)}).Evaluate(-4.0f), 9.0f);
}

TEST(AnimationCurve, SteppedSegments)
{
    AnimationCurve<> stepped = Curve({K(0, 2, 0, kInf), K(1, 5)});
    // The left value holds right up to the next key and changes exactly at its time.
    EXPECT_EQ(stepped.Evaluate(0.999f), 2.0f);
    EXPECT_EQ(stepped.Evaluate(1.0f), 5.0f);

    typedef Keyframe<Vector3f> VKey;
    VKey a(0, Vector3f(0, 0, 0));
    VKey b(1, Vector3f(1, 1, 1));
    // Just y is stepped. At 0.5 it holds 0, while x and z follow the flat cubic from 0 to 1 and
    // are halfway.
    a.outSlope = Vector3f(0, kInf, 0);
    AnimationCurve<Vector3f> vector;
    VKey vkeys[] = {a, b};
    vector.Assign(vkeys, vkeys + 2);
    const Vector3f v = vector.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);

    typedef Keyframe<Quaternionf> QKey;
    QKey qa(0, Quaternionf(0, 0, 0, 1));
    QKey qb(1, Quaternionf(1, 1, 1, 0));
    // The infinite slope sits in w alone, yet x, y and z must hold as well, unlike the components
    // of a vector.
    qa.outSlope = Quaternionf(0, 0, 0, kInf);
    QKey qkeys[] = {qa, qb};
    AnimationCurve<Quaternionf> rotation;
    rotation.Assign(qkeys, qkeys + 2);
    const Quaternionf q = rotation.EvaluateClamp(0.5f);
    EXPECT_EQ(q, Quaternionf(0, 0, 0, 1)) << "one stepped component holds all four";
}

TEST(AnimationCurve, OutOfOrderKeysAreSortedStably)
{
    // Two keys share time 2; the one listed first, with value 1, has to stay ahead of the one with
    // value 3.
    AnimationCurve<> curve = Curve({K(2, 1), K(0, 2), K(2, 3), K(1, 4)});
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(0).value, 2.0f);
    EXPECT_EQ(curve.GetKey(1).value, 4.0f);
    EXPECT_EQ(curve.GetKey(2).value, 1.0f);
    EXPECT_EQ(curve.GetKey(3).value, 3.0f);

    // Stored keys out of order: sorted, with one warning.
    AnimationCurve<> ordered = Curve({K(0, 1), K(1, 2)});
    std::vector<uint8_t> bytes = Write(ordered);
    float later = 5.0f;
    // Skips the 4-byte count and overwrites the first key's time, so the stored times read 5, 1.
    std::memcpy(bytes.data() + 4, &later, 4);
    LogCapture log;
    AnimationCurve<> back;
    Read(bytes, back);
    EXPECT_EQ(log.CountMessages("not in ascending time order"), 1u);
    EXPECT_EQ(back.GetKey(0).time, 1.0f);
    EXPECT_EQ(back.GetKey(1).time, 5.0f);
}

TEST(AnimationCurve, StreamSizesTreeAndCacheReset)
{
    AnimationCurve<> empty;
    const std::vector<uint8_t> emptyBytes = Write(empty);
    // No keys still leaves three words: a count of 0 and both modes at 2, the stored number for
    // clamp.
    ASSERT_EQ(emptyBytes.size(), 12u);
    int32_t words[3];
    std::memcpy(words, emptyBytes.data(), 12);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 2);

    AnimationCurve<> three = Curve({K(0, 1, 2, 3), K(1, 4, 5, 6), K(2, 7, 8, 9)});
    three.SetPostInfinity(2);
    const std::vector<uint8_t> bytes = Write(three);
    ASSERT_EQ(bytes.size(), 60u);
    float third[4];
    // Past the count and two keys of 16 bytes; each key is stored as time, value, in slope, out
    // slope.
    std::memcpy(third, bytes.data() + 4 + 32, 16);
    EXPECT_EQ(third[0], 2.0f);
    EXPECT_EQ(third[3], 9.0f);

    AnimationCurve<> back = Curve({K(0, 100), K(10, 100)});
    // Fills the cache with a segment from 0 to 10, which would still answer 100 at time 1 if
    // reading did not clear it.
    back.Evaluate(5.0f);
    Read(bytes, back);
    EXPECT_EQ(back.GetCache().time, kInf);
    EXPECT_EQ(back.GetKeyCount(), 3);
    // Loop is 2 in the public numbering but is stored as 1.
    EXPECT_EQ(back.GetPostInfinityInternal(), 1);
    EXPECT_EQ(back.Evaluate(1.0f), 4.0f);

    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    AnimationCurve<Vector3f> vector;
    transfer.Transfer(vector, "curve");
    std::vector<std::string> flat;
    Flatten(tree, 0, flat);
    // Children carry their parents' flags: the vector's 1 and the value nodes' 0x200000.
    const std::vector<std::string> expected = {
        "curve AnimationCurve 0",
        "  m_Curve vector 1",
        "    Array Array 1",
        "      size SInt32 1",
        "      data Keyframe 1",
        "        time float 1",
        "        value Vector3f 2097153",
        "          x float 2097153",
        "          y float 2097153",
        "          z float 2097153",
        "        inSlope Vector3f 2097153",
        "          x float 2097153",
        "          y float 2097153",
        "          z float 2097153",
        "        outSlope Vector3f 2097153",
        "          x float 2097153",
        "          y float 2097153",
        "          z float 2097153",
        "  m_PreInfinity int 1",
        "  m_PostInfinity int 1",
    };
    EXPECT_EQ(flat, expected);
    EXPECT_EQ(tree.m_Version, 2);
}

TEST(AnimationCurve, DamagedStreamLeavesNoKeys)
{
    // A count far beyond the bytes there: nothing is sized by it.
    std::vector<uint8_t> bytes(12, 0);
    // Announces 1073741824 keys, 16 GiB at 16 bytes each, in a stream of 12 bytes.
    const int32_t huge = 0x40000000;
    std::memcpy(bytes.data(), &huge, 4);
    LogCapture log;
    AnimationCurve<> curve;
    Read(bytes, curve);
    EXPECT_EQ(curve.GetKeyCount(), 0);
}

TEST(AnimationCurveEditing, AddMoveRemove)
{
    AnimationCurve<> curve = Curve({K(0, 0), K(1, 1), K(2, 0)});
    // A time that is already taken is refused with -1, and the key there keeps its own value.
    EXPECT_EQ(curve.AddKey(K(1, 5)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
    EXPECT_EQ(curve.AddKey(K(1.5f, 5)), 2);

    AnimationCurve<> smoothed;
    EXPECT_EQ(smoothed.AddKeySmoothed(0, 1), 0);
    // A lone key has no neighbour to take a slope from and stays flat.
    EXPECT_EQ(smoothed.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(smoothed.AddKeySmoothed(2, 5), 1);
    // Both keys take the slope of the line between them, (5 - 1) / (2 - 0) = 2, so adding a key
    // also changes its neighbour.
    EXPECT_FLOAT_EQ(smoothed.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(smoothed.GetKey(1).inSlope, 2.0f);

    // Within 0.00001 of a neighbour: the old time stays.
    AnimationCurve<> move = Curve({K(0, 0), K(1, 1), K(2, 2), K(3, 3)});
    // Just the time is refused; the new value 7 is taken all the same.
    EXPECT_EQ(move.MoveKey(1, K(2.000005f, 7)), 1);
    EXPECT_EQ(move.GetKey(1).time, 1.0f);
    EXPECT_EQ(move.GetKey(1).value, 7.0f);
    // Onto an end key's time: the key goes back to where it was instead of being lost.
    EXPECT_EQ(move.MoveKey(2, K(0.0f, 9)), 2);
    EXPECT_EQ(move.GetKeyCount(), 4);
    EXPECT_EQ(move.GetKey(2).time, 2.0f);
    EXPECT_EQ(move.GetKey(2).value, 9.0f);
    // Moving the first key behind those at 1 and 2 gives it the index 2, so indices held from
    // before the move are out of date.
    EXPECT_EQ(move.MoveKey(0, K(2.5f, 4)), 2);
    EXPECT_EQ(move.RemoveKeys(0, 1), 3);
}

TEST(AnimationCurveEditing, SmoothingAndInterpolation)
{
    AnimationCurve<> curve = Curve({K(0, 0), K(1, 1), K(2, 5)});
    // The slopes to the neighbours are 1 on the left and 4 on the right. A weight of 1 takes the
    // left one alone, -1 the right one.
    curve.SmoothTangents(1, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, 1.0f);
    curve.SmoothTangents(1, -1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 4.0f);

    const Key left = K(0, 2, 0, 3);
    const Key at = AnimationCurve<>::InterpolateKey(left, K(1, 4, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(at.value, 2.0f);
    EXPECT_FLOAT_EQ(at.outSlope, 3.0f);
    const Key tiny = AnimationCurve<>::InterpolateKey(K(0, 1), K(1e-7f, 9), 0.5e-7f);
    // The cubic's slope halfway is 1.5 * 8 / 1e-7, about 1.2e8, so the expected number shows that
    // steep slopes are capped.
    EXPECT_FLOAT_EQ(tiny.inSlope, 5729578.0f);
    // Equal times: no segment, the left key at the time asked with flat slopes.
    const Key same = AnimationCurve<>::InterpolateKey(K(1, 3, 2, 2), K(1, 8), 1.0f);
    EXPECT_EQ(same.value, 3.0f);
    EXPECT_EQ(same.inSlope, 0.0f);
    EXPECT_EQ(same.outSlope, 0.0f);
    // Past the right key the result takes that key's value and flat slopes but keeps the time
    // asked for.
    const Key outside = AnimationCurve<>::InterpolateKey(K(0, 1, 5, 5), K(1, 2, 5, 5), 3.0f);
    EXPECT_EQ(outside.value, 2.0f);
    EXPECT_EQ(outside.time, 3.0f);
    EXPECT_EQ(outside.outSlope, 0.0f);
}

TEST(AnimationCurveEditing, MergeComponentAndExtractRange)
{
    AnimationCurve<> component = Curve({K(0, 3, 1, 1), K(1, 4, 1, 1)});
    AnimationCurve<Quaternionf> rotation;
    // Index 2 selects z. The target has no keys yet, so it takes over the times of the component
    // curve, and its other components are 0.
    MergeComponentCurve(component, 2, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const Quaternionf& v = rotation.GetKey(i).value;
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
        EXPECT_EQ(v.z, 3.0f + i);
        EXPECT_EQ(rotation.GetKey(i).inSlope.z, 1.0f);
    }
    // A second component with a key between: the target gains it, interpolated.
    AnimationCurve<> w = Curve({K(0, 1), K(0.5f, 1), K(1, 1)});
    MergeComponentCurve(w, 3, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    EXPECT_EQ(rotation.GetKey(1).value.w, 1.0f);
    // The new key at 0.5 lies on the line from 3 to 4 that the slopes of 1 describe, so the z
    // merged earlier keeps its shape.
    EXPECT_NEAR(rotation.GetKey(1).value.z, 3.5f, 1e-5f);

    AnimationCurve<> source = Curve({K(0, 0, 1, 1), K(1, 1, 1, 1), K(2, 2, 1, 1)});
    AnimationCurve<> part;
    // Neither 0.5 nor 1.5 has a key, so the ends are interpolated on the line value = time, and
    // the times then shift to start at 0.
    ASSERT_TRUE(AnimationCurve<>::ExtractRange(source, part, 0.5f, 1.5f));
    ASSERT_EQ(part.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(part.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(part.GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(part.GetKey(2).time, 1.0f);
    EXPECT_FLOAT_EQ(part.GetKey(0).value, 0.5f);
    EXPECT_FLOAT_EQ(part.GetKey(2).value, 1.5f);
    // The shift is by the unclamped start.
    ASSERT_TRUE(AnimationCurve<>::ExtractRange(source, part, -1.0f, 0.9995f));
    ASSERT_EQ(part.GetKeyCount(), 2);
    // Shifting by -1 puts the key at 0 to 1. The end lies 0.0005 short of the key at 1 and snaps
    // to it, giving 2 and not 1.9995.
    EXPECT_FLOAT_EQ(part.GetKey(0).time, 1.0f);
    EXPECT_FLOAT_EQ(part.GetKey(1).time, 2.0f);
    AnimationCurve<> one = Curve({K(0, 1)});
    EXPECT_FALSE(AnimationCurve<>::ExtractRange(one, part, 0, 1));
    // The range lies wholly after the last key, so there is nothing to extract.
    EXPECT_FALSE(AnimationCurve<>::ExtractRange(source, part, 3, 4));
}

TEST(AnimationCurveEditing, QuaternionContinuityAndLoopKey)
{
    typedef Keyframe<Quaternionf> QKey;
    QKey keys[] = {QKey(0, Quaternionf(0, 0, 0, 1)), QKey(1, Quaternionf(0, 0, 0.6f, 0.8f)),
                   QKey(2, Quaternionf(0, 0, 0, -1))};
    AnimationCurve<Quaternionf> rotation;
    rotation.Assign(keys, keys + 3);
    // The first key is compared with the last, so it flips, and the chain follows it.
    rotation.EnsureQuaternionContinuity();
    // A quaternion and its negation are the same rotation. The first key's product with the last
    // is -1, so it flips to w = -1; the second then disagrees with it and flips to -0.8, and the
    // third already agrees and stays.
    EXPECT_EQ(rotation.GetKey(0).value.w, -1.0f);
    EXPECT_EQ(rotation.GetKey(1).value.w, -0.8f);
    EXPECT_EQ(rotation.GetKey(2).value.w, -1.0f);

    AnimationCurve<> loop = Curve({K(0, 2), K(1, 3)});
    loop.AddLoopKey(1.0f + 1.0f / 30.0f);
    ASSERT_EQ(loop.GetKeyCount(), 3);
    // The added end key repeats the first key's value, so the loop closes without a jump.
    EXPECT_EQ(loop.GetKey(2).value, 2.0f);
    EXPECT_EQ(loop.FindClosestKeyIndex(0.5f), 0) << "ties go to the earlier key";
    // The first key's own time belongs to no segment here; segment 0 covers times after it.
    EXPECT_EQ(loop.FindSegmentIndex(0.0f), -1);
    EXPECT_EQ(loop.FindSegmentIndex(0.5f), 0);
}
