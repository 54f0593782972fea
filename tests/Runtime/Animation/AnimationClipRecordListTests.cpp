// Long curve-record lists of a stored clip: strings of every padding, empty and very long curves, keys out
// of order, and data cut anywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
// Used to count log entries, so it has to follow the wording of the message logged when a clip is
// read.
const char* const kSortedWarning = "Animation curve keys are not in ascending time order; they were sorted by time.";

// Runs the class registration on each call. The caller owns the clip and ends it with
// DestroySingleObject.
AnimationClip* MakeListClip()
{
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_AnimationClip, &RegisterClass_AnimationClip, &AnimationClip::InitializeClass}},
                        ClassStage::kInitialized);
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
    clip->SetName("Lists");
    return clip;
}

template <class T> T ListValue(int i, int k);
template <> float ListValue<float>(int i, int k)
{
    // Gives whole numbers from -5 to 5, which floats hold exactly. For example, i = 1 and k = 2
    // give 13 % 11 = 2, and so -3.
    return static_cast<float>((i * 7 + k * 3) % 11) - 5.0f;
}
template <> Vector3f ListValue<Vector3f>(int i, int k)
{
    return Vector3f(ListValue<float>(i, k), ListValue<float>(i + 1, k), ListValue<float>(i + 2, k));
}
template <> Quaternionf ListValue<Quaternionf>(int i, int k)
{
    // The four components are not normalised. The lists are stored uncompressed, so they have to
    // come back exactly as they are.
    return Quaternionf(ListValue<float>(i, k), ListValue<float>(i + 3, k), ListValue<float>(i + 5, k), 0.5f);
}

template <class T> AnimationCurve<T> ListCurve(int record, int keyCount)
{
    std::vector<Keyframe<T>> keys;
    for (int k = 0; k < keyCount; ++k)
    {
        // Times rise by 0.01 per key, so reading such a curve does not trigger the sort.
        Keyframe<T> key(0.01f * k, ListValue<T>(record, k));
        key.inSlope = ListValue<T>(record + 1, k);
        key.outSlope = ListValue<T>(record + 2, k);
        keys.push_back(key);
    }
    AnimationCurve<T> curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    // Cycles through 0, 1 and 2, so that neighbouring records differ in this field and a mix-up
    // between them shows.
    curve.SetPostInfinityInternal(record % 3);
    return curve;
}

// Key counts across the records: an empty curve, a curve longer than any bulk copy, plain ones.
int ListKeyCount(int record)
{
    // Record 0 gets 4 keys, record 1 none, record 5 gets 3000 and record 11 gets 15.
    return record == 1 ? 0 : record == 5 ? 3000 : 4 + record;
}

void FillLists(AnimationClip& clip, int records)
{
    for (int i = 0; i < records; ++i)
    {
        // Names of 0 to 8 characters: every padding after a string.
        const std::string name = std::string("abcdefgh").substr(0, static_cast<size_t>(i % 9));
        FloatCurve f;
        f.path = "p" + name;
        f.attribute = name;
        f.classID = 100 + i;
        // Odd and never zero, so each script reference differs from the others and from the null
        // reference.
        f.script.SetInstanceID(2 * i + 1);
        f.curve = ListCurve<float>(i, ListKeyCount(i));
        clip.GetFloatCurves().push_back(f);
        Vector3Curve v;
        v.path = name;
        // The remainder only matters for record 5, where 3000 % 50 is 0: its position curve is
        // empty while its float curve is the longest.
        v.curve = ListCurve<Vector3f>(i, ListKeyCount(i) % 50);
        clip.GetPositionCurves().push_back(v);
        QuaternionCurve q;
        q.path = name + "q";
        q.curve = ListCurve<Quaternionf>(i, 3 + i % 4);
        clip.GetRotationCurves().push_back(q);
    }
}

// Compares the keys as raw bytes, which is stricter than comparing floats and relies on the keys
// lying next to each other. The count is checked first because an empty curve has no key 0 to take
// the address of.
template <class T> bool SameCurve(const AnimationCurve<T>& a, const AnimationCurve<T>& b)
{
    return a.GetKeyCount() == b.GetKeyCount() && a.GetPreInfinityInternal() == b.GetPreInfinityInternal() &&
           a.GetPostInfinityInternal() == b.GetPostInfinityInternal() &&
           (a.GetKeyCount() == 0 ||
            std::memcmp(&a.GetKey(0), &b.GetKey(0), sizeof(Keyframe<T>) * static_cast<size_t>(a.GetKeyCount())) ==
                0);
}

// Leaves out the hash, which the test that reads over old records checks separately.
bool SameFloatRecord(const FloatCurve& a, const FloatCurve& b)
{
    return a.path == b.path && a.attribute == b.attribute && a.classID == b.classID &&
           a.script.GetInstanceID() == b.script.GetInstanceID() && SameCurve(a.curve, b.curve);
}

// An ASSERT in here only leaves this helper; the calling test carries on.
void ExpectSameLists(AnimationClip& got, AnimationClip& want, const char* label)
{
    ASSERT_EQ(got.GetFloatCurves().size(), want.GetFloatCurves().size()) << label;
    ASSERT_EQ(got.GetPositionCurves().size(), want.GetPositionCurves().size()) << label;
    ASSERT_EQ(got.GetRotationCurves().size(), want.GetRotationCurves().size()) << label;
    // One index runs over all three lists. This holds because FillLists adds one record to each
    // list per step.
    for (size_t i = 0; i < want.GetFloatCurves().size(); ++i)
    {
        EXPECT_TRUE(SameFloatRecord(got.GetFloatCurves()[i], want.GetFloatCurves()[i])) << label << " float " << i;
        // A curve that was just read must have its cache time at infinity, also when the record
        // was used before.
        EXPECT_EQ(got.GetFloatCurves()[i].curve.GetCache().time, std::numeric_limits<float>::infinity());
        EXPECT_EQ(got.GetPositionCurves()[i].path, want.GetPositionCurves()[i].path) << label << " position " << i;
        EXPECT_TRUE(SameCurve(got.GetPositionCurves()[i].curve, want.GetPositionCurves()[i].curve))
            << label << " position " << i;
        EXPECT_EQ(got.GetRotationCurves()[i].path, want.GetRotationCurves()[i].path) << label << " rotation " << i;
        EXPECT_TRUE(SameCurve(got.GetRotationCurves()[i].curve, want.GetRotationCurves()[i].curve))
            << label << " rotation " << i;
    }
}

TEST(AnimationClipRecordLists, LongListsComeBackWholeIntoNewAndReusedRecords)
{
    AnimationClip* clip = MakeListClip();
    FillLists(*clip, 12);
    // The event is read after the curve lists. If a list consumed too many or too few bytes, its
    // name would not come back as "After".
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "After";
    clip->AddEvent(event);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*clip, bytes));

    AnimationClip* back = MakeListClip();
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
    ExpectSameLists(*back, *clip, "new records");
    ASSERT_EQ(back->GetEvents().size(), 1u);
    EXPECT_EQ(back->GetEvents()[0].functionName, "After");

    // Read again over records holding other values: every field is replaced, nothing kept.
    for (FloatCurve& f : back->GetFloatCurves())
    {
        f.path = "stale path of some length";
        f.attribute.clear();
        f.classID = -1;
        // The hash is not part of the stored data, so reading has to reset it to 0; otherwise the
        // 99 would survive.
        f.hash = 99;
        f.curve = ListCurve<float>(40, 7);
    }
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
    ExpectSameLists(*back, *clip, "reused records");
    EXPECT_EQ(back->GetFloatCurves()[3].hash, 0u);

    // File data: the stored script words are an instance id and 0, which a file reads as no object.
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes, kSerializedFileData));
    for (const FloatCurve& f : back->GetFloatCurves())
        EXPECT_EQ(f.script.GetInstanceID(), 0);
    EXPECT_EQ(back->GetFloatCurves()[7].classID, 107);
    DestroySingleObject(clip);
    DestroySingleObject(back);
}

TEST(AnimationClipRecordLists, KeysOutOfOrderInOneRecordAreSortedWithOneWarning)
{
    AnimationClip* clip = MakeListClip();
    FillLists(*clip, 6);
    AnimationCurve<>& curve = clip->GetFloatCurves()[4].curve;
    // Only the times change places, so the keys stand at 0, 0.02, 0.01 and 0.03 and so on, while
    // values and slopes stay put.
    std::swap(curve.GetKey(1).time, curve.GetKey(2).time);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*clip, bytes));
    AnimationClip* back = MakeListClip();
    {
        LogCapture log;
        ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
        EXPECT_EQ(log.CountMessages(kSortedWarning), 1u);
    }
    const AnimationCurve<>& sorted = back->GetFloatCurves()[4].curve;
    ASSERT_EQ(sorted.GetKeyCount(), curve.GetKeyCount());
    for (int k = 1; k < sorted.GetKeyCount(); ++k)
        EXPECT_LE(sorted.GetKey(k - 1).time, sorted.GetKey(k).time);
    // The key stored third had time 0.01 and moves to second place, taking its value with it.
    EXPECT_EQ(sorted.GetKey(1).value, curve.GetKey(2).value);
    // Record 5 follows the sorted one and has 3000 keys; it must be unaffected by the sort before
    // it.
    EXPECT_TRUE(SameFloatRecord(back->GetFloatCurves()[5], clip->GetFloatCurves()[5]));
    DestroySingleObject(clip);
    DestroySingleObject(back);
}

// Cut anywhere, the read reports the damage and never reads past the data; when the float list's count
// is accepted, every record stored wholly before the cut comes back as written.
TEST(AnimationClipRecordLists, DataCutAnywhereKeepsTheWholeRecordsBeforeTheCut)
{
    AnimationClip* clip = MakeListClip();
    for (int i = 0; i < 8; ++i)
    {
        FloatCurve f;
        // Two-digit numbers keep the paths equally long and distinct, so the byte search below
        // finds the right record for each.
        f.path = "Cut/Path/" + std::to_string(10 + i);
        f.attribute = std::string("abcdefg").substr(0, static_cast<size_t>(i % 8));
        f.classID = i;
        f.curve = ListCurve<float>(i, 3 + 2 * i);
        clip->GetFloatCurves().push_back(f);
    }
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*clip, bytes));
    // A record ends 12 bytes (class id, script) after its path and the path's padding.
    std::vector<size_t> recordEnds;
    for (const FloatCurve& f : clip->GetFloatCurves())
    {
        const uint8_t* at = std::search(bytes.begin(), bytes.end(), f.path.begin(), f.path.end());
        ASSERT_NE(at, bytes.end());
        const size_t pathEnd = static_cast<size_t>(at - bytes.begin()) + f.path.size();
        // Rounds up to a multiple of 4 and then adds the 12 bytes. A path ending at 130 is padded
        // to 132, and its record ends at 144.
        recordEnds.push_back(((pathEnd + 3) & ~size_t(3)) + 12);
    }
    // Starts up to 200 bytes before the end of the first record. The check keeps the unsigned
    // subtraction from wrapping when the record ends earlier than that.
    const size_t listStart = recordEnds.front() > 200 ? recordEnds.front() - 200 : 0;
    // A step of 3 moves the cut through every position within a 4-byte word. The upper limit of 8
    // bytes past the last record must stay short of the full data, as each read is expected to
    // fail.
    for (size_t cut = listStart; cut < recordEnds.back() + 8; cut += 3)
    {
        dynamic_array<uint8_t> partial;
        partial.assign(bytes.begin(), bytes.begin() + cut);
        // A new clip for each cut, so that no record left by an earlier read can pass for one read
        // now.
        AnimationClip* back = MakeListClip();
        {
            LogCapture log;
            EXPECT_FALSE(ReadObjectFromVector(*back, partial)) << cut;
            EXPECT_TRUE(log.Console().find("is corrupted") != std::string::npos) << cut;
        }
        const AnimationClip::FloatCurves& got = back->GetFloatCurves();
        // The list stays empty when its count is not accepted. Otherwise it has its full size,
        // even though only the records before the cut are known to be filled.
        if (!got.empty())
        {
            ASSERT_EQ(got.size(), clip->GetFloatCurves().size()) << cut;
            // Stops at the first record that reaches past the cut; nothing is expected of that one
            // or of those after it.
            for (size_t i = 0; i < got.size() && recordEnds[i] <= cut; ++i)
                EXPECT_TRUE(SameFloatRecord(got[i], clip->GetFloatCurves()[i])) << "cut " << cut << " record " << i;
        }
        DestroySingleObject(back);
    }
    DestroySingleObject(clip);
}
} // namespace
