// HalvoEngine.AnimationCurve, AnimationClip and AnimationEvent. A script's curve and event own native
// records (first field of the managed object); clips are engine objects. Every curve and event native
// checks its record first (an index check comes even before that); the finalisers' clean-ups run on the
// runtime's finaliser thread and queue the record for the main thread, as the gradient's does.

#include <algorithm>
#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Backs the script calls of curves, clips and events with engine operations. A managed curve holds
// a native record that Init creates and Cleanup releases; in between, its natives fetch that
// record through CurveOf, or through CurveAt when they take a key index, and return a neutral
// value once an exception has been raised. Clip natives resolve their wrapper through Self
// instead. The two sides meet where a clip takes a curve or an event and reads the record out of
// the managed object. The table at the end binds the functions to their managed names.
const char* const kAnimationBindingsFile = "Runtime/ExportGenerated/AnimationBindings";
typedef AnimationCurve<> Curve;
typedef Keyframe<float> Key;
// SetKeysFromArray and GetKeys move whole arrays with memcpy between managed and native memory, so
// both layouts must have the same size: three keys are 48 bytes on either side. A field added to
// the native key has to stop the build here.
static_assert(sizeof(Key) == 16, "a script key is four floats");

// The curve behind a managed curve; raises the null-reference exception (empty message) when there is none.
Curve* CurveOf(MonoObject* self)
{
    // The managed object is tested before its first field is read, so a null self and a cleared
    // field end in the same exception.
    Curve* curve = self != nullptr ? static_cast<Curve*>(GetNativePointerField(self)) : nullptr;
    // Raising does not leave this function: the null goes back to the caller, which has to test it
    // and return a default.
    if (curve == nullptr)
        ThrowScriptNullArgument("%s", "");
    return curve;
}

// Index check of the key natives: a negative index raises before the record check, one past the keys after.
Curve* CurveAt(MonoObject* self, int index)
{
    // A negative index can be refused without knowing the key count, which is why this needs no
    // record.
    if (index < 0)
    {
        ThrowScriptOutOfRange("%s", "");
        return nullptr;
    }
    Curve* curve = CurveOf(self);
    if (curve == nullptr)
        return nullptr;
    // Valid indices run from 0 to count - 1: with three keys, 2 passes and 3 raises. An empty
    // curve refuses every index.
    if (index >= curve->GetKeyCount())
    {
        ThrowScriptOutOfRange("%s", "");
        return nullptr;
    }
    return curve;
}

// Null while there is no script manager; GetKeys then returns null without raising.
MonoClass* KeyframeClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().keyframe : nullptr;
}

// The script path keeps its own order rule: an unstable sort by time alone.
void SetKeysFromArray(Curve& curve, MonoArray* keys)
{
    // A null array counts as zero keys, so SetKeys with null leaves the curve with no keys.
    const size_t count = keys != nullptr ? GetScriptingArraySize(keys) : 0;
    // The sort works on a temporary copy, so the script's own array keeps its order: keys at times
    // 2, 0, 1 reach the curve as 0, 1, 2 while the array still reads 2, 0, 1.
    dynamic_array<Key> copy(kMemTempOverflow);
    copy.resize_uninitialized(count);
    if (count != 0)
        std::memcpy(copy.data(), GetScriptingArrayStart<Key>(keys), count * sizeof(Key));
    // Keys with equal times may end up in either order, because std::sort does not keep the
    // original order of equal elements.
    std::sort(copy.begin(), copy.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    curve.Assign(copy.begin(), copy.end());
}

// Takes void* so that ReleaseRecord can call it or queue it. The cast must name the type that Init
// allocated, as delete needs the real type to run the destructor.
void DeleteCurve(void* curve)
{
    delete static_cast<Curve*>(curve);
}

// The same for event records; only a pointer taken from a managed event's field may be passed.
void DeleteEvent(void* event)
{
    delete static_cast<AnimationEvent*>(event);
}

// Finaliser-thread releases wait for the main thread; the field is cleared first so nothing frees twice.
void ReleaseRecord(MonoObject* self, void (*release)(void*))
{
    // A null self or an already cleared field ends quietly here, so a second clean-up of the same
    // object does nothing and raises nothing.
    void* record = self != nullptr ? GetNativePointerField(self) : nullptr;
    if (record == nullptr)
        return;
    SetNativePointerField(self, nullptr);
    // Off the main thread only the pointer and its delete function are queued. The managed object
    // itself is not kept, so it may be collected before the queue runs.
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        QueueMainThreadRelease(release, record);
        return;
    }
    // Releases queued earlier are run first, then this one, so the main thread also works off the
    // queue whenever it cleans up a record itself.
    RunQueuedMainThreadReleases();
    release(record);
}

// --- AnimationCurve

void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    // CurveOf cannot be used for this check: at this point the field holds no record yet, and
    // CurveOf would raise for that too.
    if (self == nullptr)
    {
        ThrowScriptNullArgument("%s", "");
        return;
    }
    Curve* curve = new Curve();
    // From here the managed object owns the curve, and Cleanup is what gives it back.
    SetNativePointerField(self, curve);
    // A null array skips the assignment and leaves the curve as its constructor made it.
    if (keys != nullptr)
        SetKeysFromArray(*curve, keys);
}

// Raises nothing, unlike the other curve natives: a curve without a record is simply left alone.
void AnimationCurve_Cleanup(MonoObject* self)
{
    ReleaseRecord(self, &DeleteCurve);
}

// Replaces the whole key set rather than merging into it, with the same copy and sort as Init.
void AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys)
{
    if (Curve* curve = CurveOf(self))
        SetKeysFromArray(*curve, keys);
}

MonoArray* AnimationCurve_GetKeys(MonoObject* self)
{
    Curve* curve = CurveOf(self);
    MonoClass* klass = KeyframeClass();
    // Two cases give null: a missing record, for which CurveOf has already raised, and a missing
    // key class, which is silent.
    if (curve == nullptr || klass == nullptr)
        return nullptr;
    const size_t count = static_cast<size_t>(curve->GetKeyCount());
    // A fresh array is made on each call, so changes a script makes to it reach the curve only
    // through SetKeys. A curve without keys gives an array of length zero, not null.
    MonoArray* array = CreateScriptingArray(klass, count);
    if (array != nullptr && count != 0)
        std::memcpy(GetScriptingArrayStart<Key>(array), curve->GetKeys().data(), count * sizeof(Key));
    return array;
}

// After a refused index the return value is just a default-constructed key; the exception is what
// the script sees.
Key AnimationCurve_GetKey_Internal(MonoObject* self, int index)
{
    Curve* curve = CurveAt(self, index);
    return curve != nullptr ? curve->GetKey(index) : Key();
}

int AnimationCurve_get_length(MonoObject* self)
{
    Curve* curve = CurveOf(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

// Returns what the curve reports for the new key, or -1 when there is no record. This form takes
// only time and value and goes through the smoothing insert, while AddKey_Internal inserts a
// complete key as given.
int AnimationCurve_AddKey(MonoObject* self, float time, float value)
{
    Curve* curve = CurveOf(self);
    return curve != nullptr ? curve->AddKeySmoothed(time, value) : -1;
}

// The key arrives by address and is read only after the record check has passed.
int AnimationCurve_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Key* key)
{
    Curve* curve = CurveOf(self);
    return curve != nullptr ? curve->AddKey(*key) : -1;
}

// The result comes from the curve and need not equal the index passed in, so a script should go on
// with the returned one.
int AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Key* key)
{
    Curve* curve = CurveAt(self, index);
    return curve != nullptr ? curve->MoveKey(index, *key) : -1;
}

void AnimationCurve_RemoveKey(MonoObject* self, int index)
{
    // The range is half open: index 2 removes keys 2 up to but not including 3, which is one key.
    // CurveAt has already kept index below the key count, so index + 1 cannot overflow.
    if (Curve* curve = CurveAt(self, index))
        curve->RemoveKeys(index, index + 1);
}

void AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight)
{
    if (Curve* curve = CurveAt(self, index))
        curve->SmoothTangents(index, weight);
}

float AnimationCurve_Evaluate(MonoObject* self, float time)
{
    Curve* curve = CurveOf(self);
    return curve != nullptr ? curve->Evaluate(time) : 0.0f;
}

// Wrap modes cross as plain integers, with no translation between script and curve values here; 0
// is returned when there is no record.
int AnimationCurve_get_preWrapMode(MonoObject* self)
{
    Curve* curve = CurveOf(self);
    return curve != nullptr ? curve->GetPreInfinity() : 0;
}

void AnimationCurve_set_preWrapMode(MonoObject* self, int mode)
{
    if (Curve* curve = CurveOf(self))
        curve->SetPreInfinity(mode);
}

int AnimationCurve_get_postWrapMode(MonoObject* self)
{
    Curve* curve = CurveOf(self);
    return curve != nullptr ? curve->GetPostInfinity() : 0;
}

void AnimationCurve_set_postWrapMode(MonoObject* self, int mode)
{
    if (Curve* curve = CurveOf(self))
        curve->SetPostInfinity(mode);
}

// --- AnimationClip

AnimationClip* Self(ScriptingObjectWrapper* self)
{
    // Raises when the wrapper has no live clip and returns null, so callers test the result as
    // they do with CurveOf.
    return WrapperToObjectOrThrow<AnimationClip>(self);
}

// Fills a wrapper that the script side has already created. If the engine cannot make the clip,
// the wrapper stays unconnected and nothing is raised here.
void AnimationClip_Internal_CreateAnimationClip(ScriptingObjectWrapper* self)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
    if (clip == nullptr)
        return;
    // The clip gets its reset state before the wrapper is tied to it, and PostLoad comes last, on
    // a clip that is already connected.
    clip->Reset();
    ConnectScriptingWrapperToObject(self, clip);
    clip->PostLoad(4);
}

// Shared by the length, start and stop getters: one range query, of which the flag picks an end.
// For a range of 0.5 to 2, true gives 2 and false gives 0.5.
float ClipRangeEnd(ScriptingObjectWrapper* self, bool end)
{
    AnimationClip* clip = Self(self);
    if (clip == nullptr)
        return 0.0f;
    float start;
    float stop;
    // Both locals start uninitialised, so this call is what gives them their values.
    clip->GetRange(start, stop);
    return end ? stop : start;
}

float AnimationClip_get_length(ScriptingObjectWrapper* self)
{
    return ClipRangeEnd(self, true);
}

float AnimationClip_get_startTime(ScriptingObjectWrapper* self)
{
    return ClipRangeEnd(self, false);
}

float AnimationClip_get_stopTime(ScriptingObjectWrapper* self)
{
    return ClipRangeEnd(self, true);
}

float AnimationClip_get_frameRate(ScriptingObjectWrapper* self)
{
    AnimationClip* clip = Self(self);
    return clip != nullptr ? clip->GetSampleRate() : 0.0f;
}

int AnimationClip_get_wrapMode(ScriptingObjectWrapper* self)
{
    AnimationClip* clip = Self(self);
    return clip != nullptr ? clip->GetWrapMode() : 0;
}

void AnimationClip_set_wrapMode(ScriptingObjectWrapper* self, int mode)
{
    if (AnimationClip* clip = Self(self))
        clip->SetWrapMode(mode);
}

// The bounds go out through the caller's address; without a live clip that memory keeps its
// previous content.
void AnimationClip_INTERNAL_get_localBounds(ScriptingObjectWrapper* self, AABB* out)
{
    if (AnimationClip* clip = Self(self))
        *out = clip->GetBounds();
}

void AnimationClip_INTERNAL_set_localBounds(ScriptingObjectWrapper* self, const AABB* value)
{
    if (AnimationClip* clip = Self(self))
        clip->SetBounds(*value);
}

void AnimationClip_AddEvent(ScriptingObjectWrapper* self, MonoObject* event)
{
    AnimationClip* clip = Self(self);
    if (clip == nullptr)
        return;
    // The event's record is only read and handed over as const. The field is not cleared, so the
    // managed event goes on owning its record and still needs its Destroy.
    const AnimationEvent* record =
        event != nullptr ? static_cast<const AnimationEvent*>(GetNativePointerField(event)) : nullptr;
    if (record == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return;
    }
    clip->AddRuntimeEvent(*record);
}

void AnimationClip_SetCurve(ScriptingObjectWrapper* self, MonoString* path, MonoReflectionType* type,
                            MonoString* property, MonoObject* curve)
{
    // The order of checks decides what a script sees: a null type raises first, then a missing
    // script class is logged, and only then is the clip itself checked.
    if (type == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return;
    }
    MonoClass* klass = mono_class_from_mono_type(mono_reflection_type_get_type(type));
    const int classID = ScriptingClassToClassID(klass);
    PPtr<MonoScript> script;
    // Many script classes share this one class ID, so the ID alone does not say which behaviour is
    // animated; the script reference does. For other classes the reference stays empty.
    if (classID == CLASS_MonoBehaviour)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoScript* found = manager != nullptr ? manager->GetScripts().FindByClass(klass) : nullptr;
        // A missing script manager takes this path as well. The call ends with a logged error and
        // the clip is left untouched.
        if (found == nullptr)
        {
            LogMessage("The script class couldn't be found", 0, kAnimationBindingsFile, __LINE__,
                       kLogModeError);
            return;
        }
        script = PPtr<MonoScript>(found->GetInstanceID());
    }
    AnimationClip* clip = Self(self);
    if (clip == nullptr)
        return;
    // A null curve is no error here: the null pointer goes on to the clip, as it does for a
    // managed curve whose record is gone.
    const Curve* native =
        curve != nullptr ? static_cast<const Curve*>(GetNativePointerField(curve)) : nullptr;
    // A null path or property is passed as an empty string instead of being converted.
    clip->SetCurve(path != nullptr ? ScriptingStringToUTF8(path) : std::string(), classID, script,
                   property != nullptr ? ScriptingStringToUTF8(property) : std::string(), native);
}

void AnimationClip_INTERNAL_CALL_ClearCurves(ScriptingObjectWrapper* self)
{
    if (AnimationClip* clip = Self(self))
        clip->ClearCurves();
}

void AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity(ScriptingObjectWrapper* self)
{
    if (AnimationClip* clip = Self(self))
        clip->EnsureQuaternionContinuity();
}

// --- AnimationEvent

void AnimationEvent_Destroy(MonoObject* self)
{
    ReleaseRecord(self, &DeleteEvent);
}

// Adjacent string literals are joined by the compiler, so CURVE_CALL("Init", ...) registers
// "HalvoEngine.AnimationCurve::Init".
#define CURVE_CALL(name, function)                                                                           \
    {                                                                                                        \
        "HalvoEngine.AnimationCurve::" name, reinterpret_cast<const void*>(&function)                        \
    }
#define CLIP_CALL(name, function)                                                                            \
    {                                                                                                        \
        "HalvoEngine.AnimationClip::" name, reinterpret_cast<const void*>(&function)                         \
    }

// The casts to a plain pointer erase the signatures, so the compiler cannot notice a mismatch:
// names, parameter types and return types must be kept equal to the managed declarations by hand.
const InternalCallEntry kAnimationInternalCalls[] = {
    CURVE_CALL("Init", AnimationCurve_Init),
    CURVE_CALL("Cleanup", AnimationCurve_Cleanup),
    CURVE_CALL("SetKeys", AnimationCurve_SetKeys),
    CURVE_CALL("GetKeys", AnimationCurve_GetKeys),
    CURVE_CALL("GetKey_Internal", AnimationCurve_GetKey_Internal),
    CURVE_CALL("get_length", AnimationCurve_get_length),
    CURVE_CALL("AddKey", AnimationCurve_AddKey),
    CURVE_CALL("INTERNAL_CALL_AddKey_Internal", AnimationCurve_INTERNAL_CALL_AddKey_Internal),
    CURVE_CALL("INTERNAL_CALL_MoveKey", AnimationCurve_INTERNAL_CALL_MoveKey),
    CURVE_CALL("RemoveKey", AnimationCurve_RemoveKey),
    CURVE_CALL("SmoothTangents", AnimationCurve_SmoothTangents),
    CURVE_CALL("Evaluate", AnimationCurve_Evaluate),
    CURVE_CALL("get_preWrapMode", AnimationCurve_get_preWrapMode),
    CURVE_CALL("set_preWrapMode", AnimationCurve_set_preWrapMode),
    CURVE_CALL("get_postWrapMode", AnimationCurve_get_postWrapMode),
    CURVE_CALL("set_postWrapMode", AnimationCurve_set_postWrapMode),
    CLIP_CALL("Internal_CreateAnimationClip", AnimationClip_Internal_CreateAnimationClip),
    CLIP_CALL("get_length", AnimationClip_get_length),
    CLIP_CALL("get_startTime", AnimationClip_get_startTime),
    CLIP_CALL("get_stopTime", AnimationClip_get_stopTime),
    CLIP_CALL("get_frameRate", AnimationClip_get_frameRate),
    CLIP_CALL("get_wrapMode", AnimationClip_get_wrapMode),
    CLIP_CALL("set_wrapMode", AnimationClip_set_wrapMode),
    CLIP_CALL("INTERNAL_get_localBounds", AnimationClip_INTERNAL_get_localBounds),
    CLIP_CALL("INTERNAL_set_localBounds", AnimationClip_INTERNAL_set_localBounds),
    CLIP_CALL("AddEvent", AnimationClip_AddEvent),
    CLIP_CALL("SetCurve", AnimationClip_SetCurve),
    CLIP_CALL("INTERNAL_CALL_ClearCurves", AnimationClip_INTERNAL_CALL_ClearCurves),
    CLIP_CALL("INTERNAL_CALL_EnsureQuaternionContinuity",
              AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity),
    {"HalvoEngine.AnimationEvent::Destroy", reinterpret_cast<const void*>(&AnimationEvent_Destroy)},
};
} // namespace

// The count follows from the table's size, so a new row needs no change here. The table has static
// storage, so the returned pointer stays valid.
InternalCallGroup GetAnimationInternalCalls()
{
    return {kAnimationInternalCalls, sizeof(kAnimationInternalCalls) / sizeof(kAnimationInternalCalls[0])};
}
