// HalvoEngine.Animation and HalvoEngine.AnimationState. The component is an engine object; a state goes out
// as a tracked handle, one managed object per state, whose record pointer the state clears when it dies.

#include <string>

#include <mono/metadata/object.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Gives managed scripts their native entry points for the legacy animation component and its
// states. A component call turns its wrapper into an Animation through Self, forwards the
// arguments, and answers false, zero or null when no component came back. A state call goes
// through StateOf instead, which reads the native pointer held in the managed object. Names come
// in through Text and states go out through StateWrapper, so null handling for both sits in one
// place. The table at the end pairs each function with its managed name, and the closing function
// hands that table out.
Animation* Self(ScriptingObjectWrapper* self)
{
    return WrapperToObjectOrThrow<Animation>(self);
}

// A null managed string turns into an empty std::string, so the by-name calls below cannot tell a
// null name from an empty one. The result is returned by value and lives until the end of the call
// expression it is passed to.
std::string Text(MonoString* text)
{
    return text != nullptr ? ScriptingStringToUTF8(text) : std::string();
}

// Shared exit for states found by index or by name and for newly queued ones. A null state becomes
// a null script reference, so a lookup that finds nothing needs no test of its own in the callers.
MonoObject* StateWrapper(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    // Without a MonoManager the class is null, and that null is handed on to the wrapper call
    // below.
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
    // The handle slot belongs to the state itself, so a later request for the same state starts
    // from the same slot instead of a fresh one.
    return GetOrCreateTrackedReferenceWrapper(state->GetScriptHandleSlot(), klass, state);
}

// Null comes about in two ways, a null managed object or one whose pointer field is empty, and
// both raise the same null-argument error. The callers still test the result, so they do not rely
// on the raise to leave the native call.
AnimationState* StateOf(MonoObject* self)
{
    AnimationState* state = self != nullptr ? static_cast<AnimationState*>(GetNativePointerField(self)) : nullptr;
    if (state == nullptr)
        ThrowScriptNullArgument("%s", "");
    return state;
}

// --- AnimationState

MonoString* AnimationState_get_name(MonoObject* self)
{
    AnimationState* state = StateOf(self);
    return state != nullptr ? ScriptingStringNew(state->GetName().c_str()) : nullptr;
}

ScriptingObjectWrapper* AnimationState_get_clip(MonoObject* self)
{
    AnimationState* state = StateOf(self);
    // A state without a clip answers null here, before the wrapping call is reached.
    return state != nullptr && state->GetClip() != nullptr ? WrapObjectForScripts(state->GetClip()) : nullptr;
}

void AnimationState_set_speed(MonoObject* self, float speed)
{
    if (AnimationState* state = StateOf(self))
        state->SetSpeed(speed);
}

void AnimationState_set_time(MonoObject* self, float time)
{
    if (AnimationState* state = StateOf(self))
        state->SetTime(time);
}

// Takes time as a fraction of the state's range stop and stores it in the unit SetTime uses. With
// a range stop of 2.0, a value of 0.5 sets time 1.0 and a value of 1.5 sets 3.0, since nothing is
// clamped here. A range stop of zero gives time 0 for every finite input.
void AnimationState_set_normalizedTime(MonoObject* self, float time)
{
    if (AnimationState* state = StateOf(self))
        state->SetTime(time * state->GetRangeStop());
}

// --- Animation

bool Animation_Play(ScriptingObjectWrapper* self, MonoString* name, int mode)
{
    Animation* animation = Self(self);
    // The mode is forwarded as the raw integer from the script, with no range check at this level.
    return animation != nullptr ? animation->Play(Text(name), mode) : false;
}

// Separate from Play because no name is involved: the component chooses what to start, and its
// bool answer is passed back.
bool Animation_PlayDefaultAnimation(ScriptingObjectWrapper* self, int mode)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->PlayDefaultAnimation(mode) : false;
}

void Animation_CrossFade(ScriptingObjectWrapper* self, MonoString* name, float fadeLength, int mode)
{
    if (Animation* animation = Self(self))
        animation->CrossFadeByName(Text(name), fadeLength, mode);
}

void Animation_Blend(ScriptingObjectWrapper* self, MonoString* name, float targetWeight, float fadeLength)
{
    if (Animation* animation = Self(self))
        animation->BlendByName(Text(name), targetWeight, fadeLength);
}

// Same path as CrossFadeQueued with the fade length fixed at 0, so a change to how QueueCrossFade
// treats a zero fade shows up here. The returned wrapper stands for the state that QueueCrossFade
// hands back, or is null when it hands back none.
MonoObject* Animation_PlayQueued(ScriptingObjectWrapper* self, MonoString* name, int queue, int mode)
{
    Animation* animation = Self(self);
    return animation != nullptr ? StateWrapper(animation->QueueCrossFade(Text(name), 0.0f, queue, mode)) : nullptr;
}

MonoObject* Animation_CrossFadeQueued(ScriptingObjectWrapper* self, MonoString* name, float fadeLength, int queue,
                                      int mode)
{
    Animation* animation = Self(self);
    return animation != nullptr ? StateWrapper(animation->QueueCrossFade(Text(name), fadeLength, queue, mode))
                                : nullptr;
}

// Asks about one named animation, while get_isPlaying below asks about the component as a whole. A
// missing component counts as not playing.
bool Animation_IsPlaying(ScriptingObjectWrapper* self, MonoString* name)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->IsPlayingByName(Text(name));
}

bool Animation_get_isPlaying(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->IsPlaying();
}

void Animation_INTERNAL_CALL_Stop(ScriptingObjectWrapper* self)
{
    if (Animation* animation = Self(self))
        animation->Stop();
}

// The by-name counterpart of Stop. A null name arrives at StopByName as an empty string and does
// not turn into a stop of everything here.
void Animation_Internal_StopByName(ScriptingObjectWrapper* self, MonoString* name)
{
    if (Animation* animation = Self(self))
        animation->StopByName(Text(name));
}

void Animation_INTERNAL_CALL_Rewind(ScriptingObjectWrapper* self)
{
    if (Animation* animation = Self(self))
        animation->Rewind();
}

void Animation_Internal_RewindByName(ScriptingObjectWrapper* self, MonoString* name)
{
    if (Animation* animation = Self(self))
        animation->RewindByName(Text(name));
}

void Animation_INTERNAL_CALL_Sample(ScriptingObjectWrapper* self)
{
    if (Animation* animation = Self(self))
        animation->SampleNow();
}

void Animation_INTERNAL_CALL_SyncLayer(ScriptingObjectWrapper* self, int layer)
{
    if (Animation* animation = Self(self))
        animation->SyncLayer(layer);
}

int Animation_GetStateCount(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetStateCount() : 0;
}

// Meant to be paired with GetStateCount: valid indices run from 0 to the count minus one, and the
// count is read afresh on each call, so states added or removed during a script's loop shift the
// limit.
MonoObject* Animation_GetStateAtIndex(ScriptingObjectWrapper* self, int index)
{
    Animation* animation = Self(self);
    if (animation == nullptr)
        return nullptr;
    // With three states, index 2 passes while 3 and -1 raise. The test has to come before
    // GetStateAtIndex, which is handed the index unchanged.
    if (index < 0 || index >= animation->GetStateCount())
    {
        ThrowScriptEngineError("Animation State out of bounds!");
        // Keeps the bad index away from the lookup below even if the raise returns control to this
        // function.
        return nullptr;
    }
    return StateWrapper(animation->GetStateAtIndex(index));
}

// Unlike the index lookup, this raises nothing when the lookup returns no state; the script simply
// receives null.
MonoObject* Animation_GetState(ScriptingObjectWrapper* self, MonoString* name)
{
    Animation* animation = Self(self);
    return animation != nullptr ? StateWrapper(animation->GetState(Text(name))) : nullptr;
}

// The clip is converted before the component, so when both are bad it is the clip's error that is
// raised first. AddClip takes the clip by reference, which is why a null must be stopped before
// the dereference.
void Animation_AddClip(ScriptingObjectWrapper* self, ScriptingObjectWrapper* clip, MonoString* newName, int firstFrame,
                       int lastFrame, bool addLoopFrame)
{
    AnimationClip* native = WrapperToObjectOrThrow<AnimationClip>(clip);
    if (native == nullptr)
        return;
    if (Animation* animation = Self(self))
        animation->AddClip(*native, Text(newName), firstFrame, lastFrame, addLoopFrame);
}

void Animation_RemoveClip(ScriptingObjectWrapper* self, ScriptingObjectWrapper* clip)
{
    AnimationClip* native = WrapperToObjectOrThrow<AnimationClip>(clip);
    if (native == nullptr)
        return;
    if (Animation* animation = Self(self))
        animation->RemoveClip(*native);
}

// Removal by name. The table keys carry no parameter types, so this overload needs a name
// different from RemoveClip to have an entry of its own.
void Animation_RemoveClip2(ScriptingObjectWrapper* self, MonoString* name)
{
    if (Animation* animation = Self(self))
        animation->RemoveClipByName(Text(name));
}

int Animation_GetClipCount(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetClipCount() : 0;
}

ScriptingObjectWrapper* Animation_get_clip(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    AnimationClip* clip = animation != nullptr ? animation->GetClip() : nullptr;
    return clip != nullptr ? WrapObjectForScripts(clip) : nullptr;
}

// The clip is stored as a PPtr built from the wrapper's instance id. It is not converted to a
// native pointer here, so a null clip does not raise the way it does in AddClip.
void Animation_set_clip(ScriptingObjectWrapper* self, ScriptingObjectWrapper* clip)
{
    if (Animation* animation = Self(self))
        animation->SetClip(PPtr<AnimationClip>(GetInstanceIDFromScriptingWrapper(clip)));
}

int Animation_get_wrapMode(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetWrapMode() : 0;
}

void Animation_set_wrapMode(ScriptingObjectWrapper* self, int mode)
{
    if (Animation* animation = Self(self))
        animation->SetWrapMode(mode);
}

bool Animation_get_playAutomatically(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->GetPlayAutomatically();
}

void Animation_set_playAutomatically(ScriptingObjectWrapper* self, bool play)
{
    if (Animation* animation = Self(self))
        animation->SetPlayAutomatically(play);
}

bool Animation_get_animatePhysics(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->GetAnimatePhysics();
}

void Animation_set_animatePhysics(ScriptingObjectWrapper* self, bool animatePhysics)
{
    if (Animation* animation = Self(self))
        animation->SetAnimatePhysics(animatePhysics);
}

int Animation_get_cullingType(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetCullingType() : 0;
}

void Animation_set_cullingType(ScriptingObjectWrapper* self, int type)
{
    if (Animation* animation = Self(self))
        animation->SetCullingType(type);
}

// A boolean view of the culling type: true for kCullingByRenderers alone, false for every other
// type.
bool Animation_get_animateOnlyIfVisible(ScriptingObjectWrapper* self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->GetCullingType() == kCullingByRenderers;
}

// Overwrites the whole culling type. Passing false selects kCullingAlways whatever was set before,
// so reading the flag and writing it back does not preserve a third type.
void Animation_set_animateOnlyIfVisible(ScriptingObjectWrapper* self, bool onlyIfVisible)
{
    if (Animation* animation = Self(self))
        animation->SetCullingType(onlyIfVisible ? kCullingByRenderers : kCullingAlways);
}

// The struct is returned through the caller's pointer. When no component is found it is left as
// the caller passed it.
void Animation_INTERNAL_get_localBounds(ScriptingObjectWrapper* self, AABB* out)
{
    if (Animation* animation = Self(self))
        *out = animation->GetLocalBounds();
}

void Animation_INTERNAL_set_localBounds(ScriptingObjectWrapper* self, const AABB* value)
{
    if (Animation* animation = Self(self))
        animation->SetLocalBounds(*value);
}

// Builds the managed key and the function name from one token, so Play yields
// "HalvoEngine.Animation::Play" and Animation_Play. Renaming a function therefore also changes the
// key scripts bind to. The cast drops the signature, so the compiler cannot check the parameters
// against the managed declaration.
#define ANIMATION_CALL(name)                                                                                 \
    {                                                                                                        \
        "HalvoEngine.Animation::" #name, reinterpret_cast<const void*>(&Animation_##name)                    \
    }
// Same scheme for states, with the AnimationState class in the key and the AnimationState_ prefix
// on the function.
#define STATE_CALL(name)                                                                                     \
    {                                                                                                        \
        "HalvoEngine.AnimationState::" #name, reinterpret_cast<const void*>(&AnimationState_##name)          \
    }

// A native is handed out only if it is listed here; defining the function alone is not enough.
const InternalCallEntry kLegacyAnimationInternalCalls[] = {
    ANIMATION_CALL(Play),
    ANIMATION_CALL(PlayDefaultAnimation),
    ANIMATION_CALL(CrossFade),
    ANIMATION_CALL(Blend),
    ANIMATION_CALL(PlayQueued),
    ANIMATION_CALL(CrossFadeQueued),
    ANIMATION_CALL(IsPlaying),
    ANIMATION_CALL(get_isPlaying),
    ANIMATION_CALL(INTERNAL_CALL_Stop),
    ANIMATION_CALL(Internal_StopByName),
    ANIMATION_CALL(INTERNAL_CALL_Rewind),
    ANIMATION_CALL(Internal_RewindByName),
    ANIMATION_CALL(INTERNAL_CALL_Sample),
    ANIMATION_CALL(INTERNAL_CALL_SyncLayer),
    ANIMATION_CALL(GetStateCount),
    ANIMATION_CALL(GetStateAtIndex),
    ANIMATION_CALL(GetState),
    ANIMATION_CALL(AddClip),
    ANIMATION_CALL(RemoveClip),
    ANIMATION_CALL(RemoveClip2),
    ANIMATION_CALL(GetClipCount),
    ANIMATION_CALL(get_clip),
    ANIMATION_CALL(set_clip),
    ANIMATION_CALL(get_wrapMode),
    ANIMATION_CALL(set_wrapMode),
    ANIMATION_CALL(get_playAutomatically),
    ANIMATION_CALL(set_playAutomatically),
    ANIMATION_CALL(get_animatePhysics),
    ANIMATION_CALL(set_animatePhysics),
    ANIMATION_CALL(get_cullingType),
    ANIMATION_CALL(set_cullingType),
    ANIMATION_CALL(get_animateOnlyIfVisible),
    ANIMATION_CALL(set_animateOnlyIfVisible),
    ANIMATION_CALL(INTERNAL_get_localBounds),
    ANIMATION_CALL(INTERNAL_set_localBounds),
    STATE_CALL(get_name),
    STATE_CALL(get_clip),
    STATE_CALL(set_speed),
    STATE_CALL(set_time),
    STATE_CALL(set_normalizedTime),
};
} // namespace

// The entry count is worked out from the array, so adding a line to the table needs no change
// here. The table has static storage and outlives this call.
InternalCallGroup GetLegacyAnimationInternalCalls()
{
    return {kLegacyAnimationInternalCalls,
            sizeof(kLegacyAnimationInternalCalls) / sizeof(kLegacyAnimationInternalCalls[0])};
}
