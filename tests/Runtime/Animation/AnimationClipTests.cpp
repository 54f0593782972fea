/*
 * Tests animation clips in two groups: editing them in memory, and writing them out and reading
 * them back. Curves enter through SetCurve, which picks a list by class and property name, and the
 * tests then look at the lists, the time range, the log and the messages sent to linked objects.
 * The stored-form tests pass a clip through a byte vector into a second clip that starts with
 * other values. Class registration, message handlers and the state list hook are shared by the
 * whole process, so they are set up once or put back after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/tesmir/ClipMuscle.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
const int kRecorderID = 204;
typedef Keyframe<float> Key;

// Stands in for an object that uses a clip. It joins the clip's user list through node, which
// carries a pointer back to this object, and keeps the messages it gets in order of arrival.
class MotionRecorder : public Object
{
public:
    explicit MotionRecorder(MemoryLabel label) : Object(label), node(this) {}
    int GetClassID() const override { return kRecorderID; }
    ListNode<Object> node;
    std::vector<std::string> told;
};

void OnModified(Object* receiver, int, MessageData&)
{
    // The callback is registered for kRecorderID only, which is what makes this cast valid.
    static_cast<MotionRecorder*>(receiver)->told.push_back("OnDidModifyMotion");
}

void OnDelete(Object* receiver, int, MessageData&)
{
    static_cast<MotionRecorder*>(receiver)->told.push_back("OnDidModifyAnimationClipDelete");
}

void RegisterRecorder()
{
    Object::RegisterClass(kRecorderID, CLASS_Object, "MotionRecorder",
                          static_cast<int>(sizeof(MotionRecorder)), &ProduceObject<MotionRecorder>, false);
}

// The hook is a plain function without user data, so its calls are collected at file scope. A test
// has to clear the list before counting.
std::vector<std::string> gHookCalls;
void RecordHook(AnimationClip* clip, LinkedList&)
{
    gHookCalls.push_back(clip != nullptr ? "clip" : "null");
}

// Runs its body once per process, since class and callback registration should not be repeated for
// each clip. The classes come first because the callbacks refer to kRecorderID, and the handlers
// are built after both callbacks are in place.
void EnsureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_AnimationClip, &RegisterClass_AnimationClip, &AnimationClip::InitializeClass},
                         {kRecorderID, &RegisterRecorder}},
                        ClassStage::kInitialized);
    GetMessageHandler().BuildMessageTable();
    RegisterMessageCallback(kRecorderID, kDidModifyMotion, &OnModified, 0);
    RegisterMessageCallback(kRecorderID, kDidModifyAnimationClipDelete, &OnDelete, 0);
    BuildMessageHandlers();
}

// Creates a registered clip that belongs to the caller, who has to end it with
// DestroySingleObject.
AnimationClip* MakeClip(const char* name = "Walk")
{
    EnsureClasses();
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
    clip->SetName(name);
    return clip;
}

AnimationCurve<> Curve(std::initializer_list<Key> keys)
{
    AnimationCurve<> curve;
    std::vector<Key> v(keys);
    curve.Assign(v.data(), v.data() + v.size());
    return curve;
}

AnimationEvent Event(float time, const char* name)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}
} // namespace

TEST(AnimationClip, RangeFromCurvesAndEvents)
{
    AnimationClip* clip = MakeClip();
    float s;
    float e;
    // With neither curves nor events the range falls back to 0 to 1.
    clip->GetRange(s, e);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(e, 1.0f);
    clip->AddEvent(Event(2.5f, "Step"));
    clip->GetRange(s, e);
    // A single event gives a range of zero length at its own time; the fallback of 0 to 1 is not
    // merged in.
    EXPECT_EQ(s, 2.5f);
    EXPECT_EQ(e, 2.5f);

    AnimationCurve<> rot = Curve({Key(0, 0), Key(2, 1)});
    clip->SetCurve("", CLASS_Transform, PPtr<MonoScript>(), "localRotation.x", &rot);
    AnimationCurve<> f = Curve({Key(1, 0), Key(3, 1)});
    clip->SetCurve("", 23, PPtr<MonoScript>(), "m_Intensity", &f);
    clip->GetRange(s, e);
    // The rotation curve spans 0 to 2, the float curve 1 to 3 and the event sits at 2.5, so
    // together they give 0 to 3.
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(e, 3.0f);
    // Removes the curves only. The event at 2.5 stays and forms the end of the next range.
    clip->ClearCurves();
    clip->AddEvent(Event(0.5f, "Late"));
    clip->GetRange(s, e);
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(e, 2.5f);

    // Equal times: the later-added goes first.
    clip->AddEvent(Event(0.5f, "Early"));
    EXPECT_EQ(clip->GetEvents()[0].functionName, "Early");
    EXPECT_EQ(clip->GetEvents()[1].functionName, "Late");
    DestroySingleObject(clip);
}

TEST(AnimationClip, SetCurveByComponentAndItsErrors)
{
    AnimationClip* clip = MakeClip();
    AnimationCurve<> z = Curve({Key(0, 0.5f), Key(1, 0.25f)});
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localRotation.z", &z);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    // This reference is used again after the next SetCurve. It stays valid because that call
    // changes the same record instead of adding one to the list.
    const AnimationCurve<Quaternionf>& q = clip->GetRotationCurves()[0].curve;
    ASSERT_EQ(q.GetKeyCount(), 2);
    // Only z was given, so the other components, w included, are 0 until they are set themselves.
    EXPECT_EQ(q.GetKey(0).value, Quaternionf(0, 0, 0.5f, 0));
    AnimationCurve<> w = Curve({Key(0, 1), Key(1, 1)});
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localRotation.w", &w);
    // Combines z from the first call with w from the second, as both have a key at time 1.
    EXPECT_EQ(q.GetKey(1).value, Quaternionf(0, 0, 0.25f, 1));

    // One call that must be rejected, with its log text. withCurve selects between assigning the z
    // curve and passing null, which asks for removal.
    struct Case
    {
        int classID;
        const char* property;
        bool withCurve;
        const char* message;
    };
    const Case cases[] = {
        {CLASS_Transform, "localPosition", true,
         "Can't assign curve because localPosition is not a valid Transform property."},
        {CLASS_Transform, "m_LocalScale.x", false,
         "Can't remove individual scale animation curve m_LocalScale.x you must remove the entire animation "
         "curve with m_LocalScale."},
        {CLASS_Transform, "localRotation.y", false,
         "Can't remove individual animation rotation curve localRotation.y you must remove the entire "
         "animation "
         "curve with m_LocalRotation."},
        {-1, "m_Intensity", true, "Can't assign curve because the type does not inherit from Component."},
    };
    // Each case has its own capture, so a message from one case cannot satisfy the check of
    // another.
    for (const Case& c : cases)
    {
        LogCapture log;
        clip->SetCurve("Leg", c.classID, PPtr<MonoScript>(), c.property, c.withCurve ? &z : nullptr);
        EXPECT_TRUE(log.HasMessage(c.message)) << c.property;
    }
    // The invalid property left an empty position record; the failed removals and -1 changed nothing.
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clip->GetPositionCurves()[0].path, "Leg");
    EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->GetScaleCurves().size(), 0u);
    EXPECT_EQ(clip->GetFloatCurves().size(), 0u);
    // Naming the property without a component removes the whole record, here the empty one left by
    // the first case.
    clip->SetCurve("Leg", CLASS_Transform, PPtr<MonoScript>(), "localPosition", nullptr);
    EXPECT_EQ(clip->GetPositionCurves().size(), 0u);

    // Float curves differing only in script are separate records; a null curve removes one.
    clip->SetCurve("", 114, PPtr<MonoScript>(10), "speed", &z);
    clip->SetCurve("", 114, PPtr<MonoScript>(12), "speed", &z);
    EXPECT_EQ(clip->GetFloatCurves().size(), 2u);
    clip->SetCurve("", 114, PPtr<MonoScript>(10), "speed", nullptr);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip->GetFloatCurves()[0].script.GetInstanceID(), 12);
    DestroySingleObject(clip);
}

TEST(AnimationClip, ChangesReachUsersAndStates)
{
    AnimationClip* clip = MakeClip();
    MotionRecorder* recorder = static_cast<MotionRecorder*>(
        Object::CreateByClassID(kRecorderID, 0, kMemBaseObject, CreateAndRegister));
    clip->AddObjectUser(recorder->node);
    // The hook is static and applies to all clips, so it has to be taken out again at the end of
    // the test.
    AnimationClip::SetStateListHook(&RecordHook);
    gHookCalls.clear();

    AnimationCurve<> curve = Curve({Key(0, 0), Key(1, 1)});
    // The next five calls are expected to give five messages and five hook calls, one for each,
    // counting the SetCurve that is rejected for class -1.
    clip->PostLoad(0);
    clip->SetCurve("", CLASS_Transform, PPtr<MonoScript>(), "localPosition.x", &curve);
    clip->SetCurve("", -1, PPtr<MonoScript>(), "x", &curve);
    clip->ClearCurves();
    clip->AddEvent(Event(1, "A"));
    EXPECT_EQ(recorder->told.size(), 5u);
    EXPECT_EQ(gHookCalls.size(), 5u);
    clip->EnsureQuaternionContinuity();
    clip->SetWrapMode(2);
    clip->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    EXPECT_EQ(recorder->told.size(), 5u) << "continuity, wrap mode and bounds send nothing";
    EXPECT_EQ(gHookCalls.size(), 6u) << "continuity calls the hook";
    DestroySingleObject(clip);
    // Stops here if the delete message did not arrive, because the next check reads the last
    // entry.
    ASSERT_EQ(recorder->told.size(), 6u);
    EXPECT_EQ(recorder->told.back(), "OnDidModifyAnimationClipDelete");
    // On destruction the hook gets a null clip, so a hook must not use the pointer without
    // checking it.
    EXPECT_EQ(gHookCalls.back(), "null");
    AnimationClip::SetStateListHook(nullptr);
    // The recorder goes after the clip, so it is still alive to receive the delete message.
    DestroySingleObject(recorder);
}

TEST(AnimationClip, CopyCurvesInTimeRangeWithLoopFrame)
{
    AnimationClip* source = MakeClip();
    AnimationClip* copy = MakeClip("Copy");
    source->SetSampleRate(30.0f);
    AnimationCurve<> x = Curve({Key(0, 1), Key(0.5f, 2), Key(1, 3)});
    source->SetCurve("", CLASS_Transform, PPtr<MonoScript>(), "localPosition.x", &x);
    source->SetCurve("", 23, PPtr<MonoScript>(), "m_Intensity", &x);
    AnimationCurve<> one = Curve({Key(0, 1)});
    source->SetCurve("", 23, PPtr<MonoScript>(), "m_Range", &one);
    // 30 frames at 30 frames per second make 1 second, so the range from 0 to 1 covers all three
    // keys of the longer curves.
    source->CopyCurvesInTimeRange(*copy, 30 / 30.0f, 0.0f, true);
    ASSERT_EQ(copy->GetPositionCurves().size(), 1u);
    ASSERT_EQ(copy->GetFloatCurves().size(), 1u) << "a one-key curve is not copied";
    const AnimationCurve<>& f = copy->GetFloatCurves()[0].curve;
    // Three copied keys plus one added for the loop.
    ASSERT_EQ(f.GetKeyCount(), 4);
    // The added key lies one frame after the last, at 1 + 1/30 or about 1.033, and repeats the
    // first key's value of 1, so the curve ends where it began.
    EXPECT_FLOAT_EQ(f.GetKey(3).time, 1.0f + 1.0f / 30.0f);
    EXPECT_EQ(f.GetKey(3).value, 1.0f);
    EXPECT_EQ(f.GetPostInfinity(), 8);
    EXPECT_EQ(copy->GetPositionCurves()[0].curve.GetKey(3).value.x, 1.0f);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}

TEST(AnimationClipStoredForm, NewClipRoundTripsWithItsMuscleClip)
{
    AnimationClip* clip = MakeClip();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*clip, bytes));
    // Starts with a different name, so finding "Walk" below proves that the name came from the
    // data.
    AnimationClip* back = MakeClip("Back");
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
    EXPECT_STREQ(back->GetName(), "Walk");
    EXPECT_EQ(back->GetSampleRate(), 60.0f);
    EXPECT_EQ(back->GetAnimationType(), 1);
    tesmir::ClipMuscleConstant* muscle = back->GetMuscleClip();
    ASSERT_NE(muscle, nullptr);
    // ASSERT stops at the first wrong entry instead of reporting each one.
    for (int i = 0; i < tesmir::kClipIndexCount; ++i)
        ASSERT_EQ(muscle->m_IndexArray[i], -1) << i;
    EXPECT_EQ(muscle->m_StopTime, 1.0f);
    EXPECT_TRUE(muscle->m_KeepOriginalPositionY);
    ASSERT_NE(muscle->m_Clip.Get(), nullptr);
    // The inner clip is present after reading but has no streamed data and no samples, which is
    // the case GetTesmirClip answers with null.
    EXPECT_EQ(muscle->m_Clip->m_StreamedClip.dataSize, 0u);
    EXPECT_EQ(muscle->m_Clip->m_DenseClip.m_SampleArraySize, 0u);
    EXPECT_EQ(back->GetTesmirClip(), nullptr) << "an empty muscle clip is not handed out";
    // A w of 1, as in an identity rotation, shows that the pose was not merely filled with zeros.
    EXPECT_EQ(muscle->m_DeltaPose.m_GoalArray[3].m_X.q.w, 1.0f);
    DestroySingleObject(clip);
    DestroySingleObject(back);
}

TEST(AnimationClipStoredForm, CurvesEventsAndCompressedRotations)
{
    AnimationClip* clip = MakeClip();
    // Each z and w pair has unit length, as 0.36 + 0.64 = 1, so normalising such a rotation during
    // compression does not shift the values compared below.
    AnimationCurve<> z = Curve({Key(-0.25f, 0.6f), Key(0.5f, 0.8f), Key(1.23f, 0.6f)});
    AnimationCurve<> w = Curve({Key(-0.25f, 0.8f), Key(0.5f, 0.6f), Key(1.23f, 0.8f)});
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localRotation.z", &z);
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localRotation.w", &w);
    clip->SetCurve("Arm", 23, PPtr<MonoScript>(), "m_Intensity", &z);
    AnimationEvent event = Event(0.75f, "Footstep");
    event.data = "left";
    event.intParameter = 7;
    clip->AddEvent(event);

    // Plain rotation curves: exact.
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*clip, bytes));
    AnimationClip* back = MakeClip("Back");
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
    ASSERT_EQ(back->GetRotationCurves().size(), 1u);
    // An exact comparison is right here, because uncompressed curves are stored as plain floats.
    EXPECT_EQ(back->GetRotationCurves()[0].curve.GetKey(1).value, Quaternionf(0, 0, 0.8f, 0.6f));
    EXPECT_EQ(back->GetRotationCurves()[0].curve.GetCache().time, std::numeric_limits<float>::infinity());
    ASSERT_EQ(back->GetFloatCurves().size(), 1u);
    EXPECT_EQ(back->GetFloatCurves()[0].attribute, "m_Intensity");
    EXPECT_EQ(back->GetFloatCurves()[0].classID, 23);
    ASSERT_EQ(back->GetEvents().size(), 1u);
    EXPECT_EQ(back->GetEvents()[0].data, "left");
    EXPECT_EQ(back->GetEvents()[0].intParameter, 7);

    // Compressed: times to hundredths from 0, quantised values; the negative first key is reported once.
    clip->SetCompressed(true);
    bytes.clear();
    {
        LogCapture log;
        ASSERT_TRUE(WriteObjectToVector(*clip, bytes));
        EXPECT_EQ(log.CountMessages(
                      "Animation Clip Walk contains negative time keys. This may cause your animation to "
                      "look wrong, as negative time keys are not supported in compressed animation "
                      "clips!"),
                  1u);
    }
    // Reads into the clip that already holds the uncompressed curve. The list must be replaced, so
    // there is still one record and not two.
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
    ASSERT_EQ(back->GetRotationCurves().size(), 1u);
    const AnimationCurve<Quaternionf>& q = back->GetRotationCurves()[0].curve;
    ASSERT_EQ(q.GetKeyCount(), 3);
    EXPECT_EQ(back->GetRotationCurves()[0].path, "Arm");
    EXPECT_EQ(q.GetKey(0).time, 0.0f);
    // Compression keeps the distances between keys and starts at 0. The first key moves from -0.25
    // to 0, and the second, 0.75 later, lands at 0.75 instead of 0.5.
    EXPECT_FLOAT_EQ(q.GetKey(1).time, 0.75f);
    // The tolerance allows for the rounding of the quantised components.
    EXPECT_NEAR(q.GetKey(1).value.z, 0.8f, 0.004f);
    EXPECT_NEAR(q.GetKey(1).value.w, 0.6f, 0.004f);
    EXPECT_EQ(back->GetEvents().size(), 1u);
    DestroySingleObject(clip);
    DestroySingleObject(back);
}

TEST(AnimationClipStoredForm, DamagedMuscleClipStaysInStep)
{
    AnimationClip* clip = MakeClip();
    // The event is stored after the muscle clip, so it shows whether the reader finds its place
    // again behind the damaged array.
    clip->AddEvent(Event(0.25f, "After"));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*clip, bytes));
    // The index array's count (134) sits right before 134 words of -1: claim 140 with six more words.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // The number of elements m_IndexArray can hold. If it changes, the expected message, the
    // offset of the insertion and the last index checked below have to change as well.
    const int32_t count = 134;
    size_t at = 0;
    // Looks at every 4-byte step and stops while two whole words remain, because each match needs
    // the count and the word after it.
    for (size_t i = 0; i + 8 <= data.size(); i += 4)
    {
        int32_t word;
        int32_t next;
        std::memcpy(&word, &data[i], 4);
        std::memcpy(&next, &data[i + 4], 4);
        // The -1 behind the count tells the array apart from another field that happens to hold
        // 134.
        if (word == count && next == -1)
        {
            at = i;
            break;
        }
    }
    // Offset 0 means not found. It cannot be a real match, since other fields such as the clip's
    // name are stored ahead of the array.
    ASSERT_NE(at, 0u);
    const int32_t more = 140;
    std::memcpy(&data[at], &more, 4);
    const std::vector<uint8_t> extra(24, 0x11);
    // Goes in after the count word and the 134 entries, 4 + 536 bytes on. The 24 bytes are six
    // words, so all 140 claimed elements are really there and the following fields move back by
    // 24.
    data.insert(data.begin() + at + 4 + 134 * 4, extra.begin(), extra.end());
    dynamic_array<uint8_t> damaged;
    damaged.assign(data.data(), data.data() + data.size());
    AnimationClip* back = MakeClip("Back");
    LogCapture log;
    // The result is not checked; what counts is the message and the state of the clip afterwards.
    ReadObjectFromVector(*back, damaged);
    EXPECT_TRUE(log.HasMessage("m_IndexArray holds 140 elements where 134 fit"));
    ASSERT_NE(back->GetMuscleClip(), nullptr);
    // The last entry that fits still has its own value, not the 0x11 filler of the surplus words.
    EXPECT_EQ(back->GetMuscleClip()->m_IndexArray[133], -1);
    ASSERT_EQ(back->GetEvents().size(), 1u) << "the fields after the list are read in step";
    EXPECT_EQ(back->GetEvents()[0].functionName, "After");
    DestroySingleObject(clip);
    DestroySingleObject(back);
}

TEST(AnimationClipStoredForm, TypeTreeNodesAndNameConversion)
{
    AnimationClip* clip = MakeClip();
    TypeTree tree;
    // The clip has no curves or events, yet the element nodes looked up below must exist: the tree
    // describes the types and not the contents.
    GenerateTypeTree(*clip, tree);
    EXPECT_EQ(tree.m_Type, "AnimationClip");
    EXPECT_EQ(tree.m_Version, 3);
    // A path goes through Array and data to reach the element of a list, and through data alone to
    // reach what m_Clip points to.
    const char* const paths[] = {"m_Compressed",
                                 "m_RotationCurves.Array.data.curve.m_Curve",
                                 "m_CompressedRotationCurves.Array.data.m_Slopes",
                                 "m_FloatCurves.Array.data.script",
                                 "m_MuscleClip.m_Clip.data.m_Binding",
                                 "m_MuscleClip.m_IndexArray",
                                 "m_MuscleClip.m_HeightFromFeet",
                                 "m_Events.Array.data.messageOptions"};
    for (const char* path : paths)
        EXPECT_NE(tree.FindChildByPath(path), nullptr) << path;
    const TypeTree* script = tree.FindChildByPath("m_FloatCurves.Array.data.script");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_Type, "PPtr<MonoScript>");
    // A value stored under the name m_UseCompression may be read into m_Compressed.
    EXPECT_TRUE(IsAllowedNameConversion("AnimationClip", "m_UseCompression", "m_Compressed"));
    DestroySingleObject(clip);
}
