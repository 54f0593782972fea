/*
 * Stores the keyframe curves and events that make up one animation, and tells the motions and
 * states that depend on it when they change. Curves live in four lists: rotation, position and
 * scale records keyed by transform path, and float records for other properties. Edits through
 * SetCurve, ClearCurves and AddEvent end in NotifyChanged, which messages dependents, drops the
 * cached time range and calls the process-wide state hook. GetRange fills that cache again on
 * demand. The muscle clip is separate data in the clip's own arena, built on request and released
 * with the clip.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MissingSeamLog.h"
#include "Runtime/tesmir/ClipMuscle.h"

namespace
{
const char* const kAnimationClipFile = "Runtime/Animation/AnimationClip";
// Start at plus infinity with stop at minus infinity is the "not measured yet" mark of the cached
// range, and also the neutral seed for min and max.
const float kInfinity = std::numeric_limits<float>::infinity();
// One hook serves every clip in the process; while it is null, CallStateListHook can only log.
AnimationClip::StateListHook gStateListHook = nullptr;

// A text shorter than the prefix compares unequal, so it gives false without a length check.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The line number logged is the one in this function, so only the message text tells the callers
// apart.
void ClipError(const std::string& message)
{
    LogMessageString(message, 0, kAnimationClipFile, __LINE__, kLogModeError);
}

// Only widens the range it is given, so the caller must seed start and stop first. Successive
// calls over several lists then add up to their union.
template <class Curves> void ExtendRange(Curves& curves, float& start, float& stop)
{
    for (auto& record : curves)
    {
        float s;
        float e;
        record.curve.GetRange(s, e);
        stop = std::max(stop, e);
        start = std::min(start, s);
    }
}
} // namespace

Motion::~Motion()
{
    // The list's own destructor unlinks every dependent.
    userList.Clear();
}

int Motion::GetClassID() const
{
    return CLASS_Motion;
}

// The cached range begins as the inverted infinite pair, so the first GetRange call measures the
// curves.
AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode)
    : Motion(label), m_SampleRate(60.0f), m_Compressed(false), m_WrapMode(0), m_AnimationType(1),
      muscleClipArena(4096), m_MuscleClip(nullptr), m_MuscleClipSize(0), clipAllocator(label),
      rangeStart(kInfinity), rangeStop(-kInfinity), m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

AnimationClip::~AnimationClip()
{
    // A null clip is how the hook learns that this one is going away. It must run while stateList
    // still holds its states, hence before the clearing below.
    CallStateListHook(nullptr);
    // Nulled before the delete message and the arena release, so a dependent asking for the muscle
    // clip while handling the message gets null instead of memory about to go.
    m_MuscleClip = nullptr;
    if (!userList.empty())
        SendMessageToUsers(userList, kDidModifyAnimationClipDelete);
    muscleClipArena.Release();
    m_Events.clear();
    m_FloatCurves.clear();
    m_ScaleCurves.clear();
    m_PositionCurves.clear();
    m_RotationCurves.clear();
    stateList.Clear();
}

int AnimationClip::GetClassID() const
{
    return CLASS_AnimationClip;
}

size_t AnimationClip::GetRuntimeMemorySize() const
{
    return GetObjectByteSize();
}

void AnimationClip::SetStateListHook(StateListHook hook)
{
    gStateListHook = hook;
}

AnimationClip::StateListHook AnimationClip::GetStateListHook()
{
    return gStateListHook;
}

void AnimationClip::InitializeClass()
{
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
}

void AnimationClip::CallStateListHook(AnimationClip* clip)
{
    if (gStateListHook != nullptr)
        gStateListHook(clip, stateList);
    else if (!stateList.empty())
        // Only states playing the clip need it; without them nothing can go stale.
        LogMissingSeamOnce("AnimationClip::StateListHook",
                           "animation states keep what they took from a clip");
}

void AnimationClip::NotifyChanged()
{
    if (!userList.empty())
        SendMessageToUsers(userList, kDidModifyMotion);
    // Reset before the state hook runs, so a hook that asks for the range gets one measured from
    // the changed curves.
    rangeStart = kInfinity;
    rangeStop = -kInfinity;
    CallStateListHook(this);
}

// Loading can replace the curves, so a range cached earlier must be dropped and the dependents
// told, just as after an edit.
void AnimationClip::PostLoad(int mode)
{
    Motion::PostLoad(mode);
    NotifyChanged();
}

// Returns the cached range, or measures curves and events together and caches the result. With
// curves spanning 0.5 to 2 and events at 0.2 and 1, it gives 0.2 to 2.
void AnimationClip::GetRange(float& start, float& stop)
{
    if (rangeStart != kInfinity || rangeStop != -kInfinity)
    {
        start = rangeStart;
        stop = rangeStop;
        return;
    }
    start = kInfinity;
    stop = -kInfinity;
    ExtendRange(m_RotationCurves, start, stop);
    ExtendRange(m_PositionCurves, start, stop);
    ExtendRange(m_ScaleCurves, start, stop);
    ExtendRange(m_FloatCurves, start, stop);
    // Reading just the first and last event relies on m_Events being sorted by time, which
    // AddEvent maintains.
    if (!m_Events.empty())
    {
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    // With nothing to measure the range becomes 0 to 1. This also keeps the "not measured" mark
    // out of the cache, so an empty clip is not measured again on each call.
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    rangeStart = start;
    rangeStop = stop;
}

namespace
{
// The rotation, position and scale cases share their shape: a record per path, one component per call.
template <class Record>
bool SetTransformCurve(std::vector<Record>& records, const std::string& path, const std::string& property,
                       const AnimationCurve<>* curve, const char* base, const char* shortBase,
                       const char* kind, int components)
{
    // One record per path holds all components, so x, y and z of the same transform arrive in
    // separate calls and meet here.
    auto found =
        std::find_if(records.begin(), records.end(), [&path](const Record& r) { return r.path == path; });
    // A null curve means removal, which works on the whole record only: "m_LocalPosition" erases
    // it, while "m_LocalPosition.x" logs an error and leaves the list as it was. False tells
    // SetCurve that nothing changed.
    if (curve == nullptr)
    {
        if (property == base || property == shortBase)
        {
            if (found == records.end())
                return false;
            records.erase(found);
            return true;
        }
        ClipError(std::string("Can't remove individual ") + kind + property +
                  " you must remove the entire animation curve with " + base + ".");
        return false;
    }
    if (found == records.end())
    {
        records.push_back(Record());
        records.back().path = path;
        // push_back may have moved the records, so the iterator is taken again.
        found = records.end() - 1;
    }
    // The last letter alone picks the component: "localPosition.y" ends in y and gives 1. A w
    // counts only for rotations, which pass 4 components.
    const char last = property.empty() ? '\0' : property[property.size() - 1];
    int component = -1;
    if (last == 'x')
        component = 0;
    else if (last == 'y')
        component = 1;
    else if (last == 'z')
        component = 2;
    else if (last == 'w' && components == 4)
        component = 3;
    if (component < 0)
    {
        ClipError("Can't assign curve because " + property + " is not a valid Transform property.");
        return true;
    }
    // Merges into one component and keeps the others, so setting y after x does not lose x.
    MergeComponentCurve(*const_cast<AnimationCurve<>*>(curve), component, found->curve);
    return true;
}
} // namespace

// Adds, replaces or, with a null curve, removes the curve of one property. The class id and the
// start of the property name choose the list; dependents are notified only if the chosen branch
// reports a change.
void AnimationClip::SetCurve(const std::string& path, int classID, PPtr<MonoScript> script,
                             const std::string& property, const AnimationCurve<>* curve)
{
    if (classID == -1)
    {
        ClipError("Can't assign curve because the type does not inherit from Component.");
        NotifyChanged();
        return;
    }
    bool changed = false;
    // Both the serialized and the script spelling are accepted. Transform properties with other
    // prefixes, such as "localEulerAngles.x", fall through to the float list.
    if (classID == CLASS_Transform &&
        (StartsWith(property, "m_LocalRotation") || StartsWith(property, "localRotation")))
        changed = SetTransformCurve(m_RotationCurves, path, property, curve, "m_LocalRotation",
                                    "localRotation", "animation rotation curve ", 4);
    else if (classID == CLASS_Transform &&
             (StartsWith(property, "m_LocalPosition") || StartsWith(property, "localPosition")))
        changed = SetTransformCurve(m_PositionCurves, path, property, curve, "m_LocalPosition",
                                    "localPosition", "position animation curve ", 3);
    else if (classID == CLASS_Transform &&
             (StartsWith(property, "m_LocalScale") || StartsWith(property, "localScale")))
        changed = SetTransformCurve(m_ScaleCurves, path, property, curve, "m_LocalScale", "localScale",
                                    "scale animation curve ", 3);
    else
    {
        // A float curve is identified by class, path, attribute and script together; the same
        // field name on two scripts gives two records.
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(),
                                  [&](const FloatCurve& r)
                                  {
                                      return r.classID == classID && r.path == path &&
                                             r.attribute == property &&
                                             r.script.GetInstanceID() == script.GetInstanceID();
                                  });
        if (curve == nullptr)
        {
            if (found != m_FloatCurves.end())
            {
                m_FloatCurves.erase(found);
                changed = true;
            }
        }
        else
        {
            if (found == m_FloatCurves.end())
            {
                m_FloatCurves.push_back(FloatCurve());
                found = m_FloatCurves.end() - 1;
                found->path = path;
                found->attribute = property;
                found->classID = classID;
                found->script = script;
            }
            // Replaces the whole curve, unlike the transform lists, where a component is merged
            // into a shared record.
            found->curve.CopyFrom(*curve);
            changed = true;
        }
    }
    if (changed)
        NotifyChanged();
}

// Events stay, so the next GetRange spans them alone, or gives 0 to 1 if there are none.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    NotifyChanged();
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Finds the first event not earlier than the new one, keeping the list sorted. Adding time 2
    // to events at 1, 2 and 3 inserts at index 1, ahead of the existing event with the same time.
    auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                               [](const AnimationEvent& e, float t) { return e.time < t; });
    m_Events.insert(at, event);
    NotifyChanged();
}

// Calls the state hook directly instead of NotifyChanged, so dependents in userList get no message
// and the cached range stands.
void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        record.curve.EnsureQuaternionContinuity();
    CallStateListHook(this);
}

namespace
{
// Copies the part of each curve between start and stop; records for which ExtractRange fails are
// left out. The extra step runs only on looped copies, after the loop key is in place, and lets
// rotations align that key.
template <class Record, class Extra>
void CopyRange(const std::vector<Record>& source, std::vector<Record>& destination, float start, float stop,
               bool loop, float sampleRate, Extra extra)
{
    for (const Record& record : source)
    {
        Record copy;
        if (!std::decay<decltype(record.curve)>::type::ExtractRange(record.curve, copy.curve, start, stop))
            continue;
        copy.path = record.path;
        copy.hash = record.hash;
        copy.curve.SetPreInfinity(1);
        copy.curve.SetPostInfinity(1);
        if (loop)
        {
            // The loop key goes one sample past the length of the range: for 1 to 3 at 60 samples
            // per second, 2 + 1/60, about 2.017.
            copy.curve.AddLoopKey(stop - start + 1.0f / sampleRate);
            extra(copy);
        }
        destination.push_back(copy);
    }
}
} // namespace

// Fills D's curve lists with a section of this clip. D must be another clip, since its lists are
// emptied before this clip's are read; its events and sample rate are left alone.
void AnimationClip::CopyCurvesInTimeRange(AnimationClip& D, float a, float b, bool loop)
{
    // The bounds may come in either order: 3 and 1 select the same section as 1 and 3.
    const float start = std::min(a, b);
    const float stop = std::max(a, b);
    D.m_RotationCurves.clear();
    D.m_PositionCurves.clear();
    D.m_ScaleCurves.clear();
    D.m_FloatCurves.clear();
    CopyRange(m_RotationCurves, D.m_RotationCurves, start, stop, loop, m_SampleRate,
              [](QuaternionCurve& r) { r.curve.AlignLastRotationKey(); });
    CopyRange(m_PositionCurves, D.m_PositionCurves, start, stop, loop, m_SampleRate, [](Vector3Curve&) {});
    CopyRange(m_ScaleCurves, D.m_ScaleCurves, start, stop, loop, m_SampleRate, [](Vector3Curve&) {});
    // Float records also carry attribute, class id and script, which CopyRange does not copy, so
    // they get their own loop with the same steps.
    for (const FloatCurve& record : m_FloatCurves)
    {
        FloatCurve copy;
        if (!AnimationCurve<>::ExtractRange(record.curve, copy.curve, start, stop))
            continue;
        copy.path = record.path;
        copy.attribute = record.attribute;
        copy.classID = record.classID;
        copy.script = record.script;
        copy.hash = record.hash;
        copy.curve.SetPreInfinity(1);
        copy.curve.SetPostInfinity(1);
        if (loop)
            copy.curve.AddLoopKey(stop - start + 1.0f / m_SampleRate);
        D.m_FloatCurves.push_back(copy);
    }
}

// Gives null unless the muscle clip holds at least one streamed or dense curve, so callers need
// not test for an empty one. Having called EnsureMuscleClip is not enough by itself.
tesmir::ClipMuscleConstant* AnimationClip::GetTesmirClip()
{
    if (m_MuscleClip == nullptr)
        return nullptr;
    const tesmir::Clip* clip = m_MuscleClip->m_Clip.Get();
    if (clip == nullptr || clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount == 0)
        return nullptr;
    return m_MuscleClip;
}

// Repeated calls keep the existing constant. The arena owns its memory, so callers must not free
// it or hold it beyond the clip's life.
void AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip == nullptr)
        m_MuscleClip = tesmir::memory::Construct<tesmir::ClipMuscleConstant>(muscleClipArena, 16);
}

void RegisterClass_Motion()
{
    // A base class must be registered before its derived class; the check lets registration start
    // from any class in the chain without registering a base twice.
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Motion, CLASS_NamedObject, "Motion", static_cast<int>(sizeof(Motion)),
                          &ProduceAbstractObject, true);
}

void RegisterClass_AnimationClip()
{
    if (Object::ClassIDToRecord(CLASS_Motion) == nullptr)
        RegisterClass_Motion();
    Object::RegisterClass(CLASS_AnimationClip, CLASS_Motion, "AnimationClip",
                          static_cast<int>(sizeof(AnimationClip)), &ProduceObject<AnimationClip>, false);
}
