// HalvoEngine.AudioSource and HalvoEngine.AudioClip over the engine's audio classes (Runtime/Audio).

#include <cstdint>
#include <string>

#include <mono/metadata/object.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Lets scripts drive audio sources and build, fill and read clips through plain functions listed
// by name in one table. Instance calls turn the managed wrapper into an engine object first; a
// null result ends the call, with zero, false or null where a value is due. What remains here is
// argument work: converting strings and booleans, rescaling a play delay and turning array lengths
// into frames. A script-made clip takes two calls in order, Construct_Internal and then
// Init_Internal, and sample data can move only once the clip has channels.
const char* const kAudioBindingsFile = "Runtime/ExportGenerated/AudioBindings";
// A power of two, which a double holds exactly, so the cast back to uint64_t yields 2^62 itself.
// It lies well below 2^64, from where such a cast would be undefined.
const double kMaxPlayDelay = 4611686018427387904.0; // 2^62

// Changes only the static type: the wrapper pointer is itself the managed object's address, so
// nothing is looked up and null stays null.
MonoObject* AsManaged(ScriptingObjectWrapper* wrapper)
{
    return reinterpret_cast<MonoObject*>(wrapper);
}

MonoObject* AudioSource_get_clip(ScriptingObjectWrapper* self)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    if (source == nullptr)
        return nullptr;
    // The source gives the clip's instance ID, not a pointer, and wrapping starts from that ID, so
    // no clip is dereferenced here.
    return AsManaged(WrapObjectByInstanceID(source->GetClipInstanceID()));
}

void AudioSource_set_clip(ScriptingObjectWrapper* self, ScriptingObjectWrapper* clip)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    if (source == nullptr)
        return;
    // The clip goes through the conversion that does not throw, unlike `this`: a null result is
    // passed on to SetClip as a null clip instead of ending the call.
    source->SetClip(WrapperToObject<AudioClip>(clip));
}

float AudioSource_get_volume(ScriptingObjectWrapper* self)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    // Zero stands in when there is no source, so the number alone does not tell that case from a
    // source at volume zero.
    return source != nullptr ? source->GetVolume() : 0.0f;
}

void AudioSource_set_volume(ScriptingObjectWrapper* self, float volume)
{
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->SetVolume(volume);
}

float AudioSource_get_pitch(ScriptingObjectWrapper* self)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    return source != nullptr ? source->GetPitch() : 0.0f;
}

void AudioSource_set_pitch(ScriptingObjectWrapper* self, float pitch)
{
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->SetPitch(pitch);
}

ScriptingBool AudioSource_get_loop(ScriptingObjectWrapper* self)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    // The null test comes first and short-circuits, so a missing source reads as not looping and
    // GetLoop is not called.
    return BoolToScriptingBool(source != nullptr && source->GetLoop());
}

void AudioSource_set_loop(ScriptingObjectWrapper* self, ScriptingBool loop)
{
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->SetLoop(ScriptingBoolToBool(loop));
}

void AudioSource_set_playOnAwake(ScriptingObjectWrapper* self, ScriptingBool playOnAwake)
{
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->SetPlayOnAwake(ScriptingBoolToBool(playOnAwake));
}

ScriptingBool AudioSource_get_isPlaying(ScriptingObjectWrapper* self)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    return BoolToScriptingBool(source != nullptr && source->IsPlaying());
}

// The delay counts samples at 44100 Hz; the output may run at another rate. No delay asks nothing of the
// output.
void AudioSource_Play(ScriptingObjectWrapper* self, uint64_t delay)
{
    AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self);
    if (source == nullptr)
        return;
    if (delay != 0)
    {
        AudioManager* manager = GetAudioManagerPtr();
        // Without a manager the rate falls back to 44100, which makes the ratio 1 and leaves the
        // delay as given, up to the cap.
        const double rate = manager != nullptr ? manager->GetOutputSampleRate() : 44100.0;
        // Past 2^62 output samples (three million years at 44.1 kHz) the start would wrap the output clock.
        const double converted = rate / 44100.0 * static_cast<double>(delay);
        // The cast drops the fraction. With a 22050 Hz output the ratio is 0.5, so a delay of
        // 44100 becomes 22050 and a delay of 3 becomes 1. At ratio 1 the largest uint64_t rounds
        // up to 2^64 as a double, fails the comparison and is replaced by 2^62.
        delay = static_cast<uint64_t>(converted < kMaxPlayDelay ? converted : kMaxPlayDelay);
    }
    // From here on the delay is in output samples, no longer in 44100 Hz samples.
    source->Play(delay);
}

void AudioSource_PlayOneShot(ScriptingObjectWrapper* self, ScriptingObjectWrapper* clip, float volumeScale)
{
    // A missing clip is silent, before `this` is looked at.
    AudioClip* played = WrapperToObject<AudioClip>(clip);
    // PlayOneShot takes the clip by dereference, so null has to be ruled out before the call
    // below.
    if (played == nullptr)
        return;
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->PlayOneShot(*played, volumeScale);
}

void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectWrapper* self)
{
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->Pause();
}

void AudioSource_INTERNAL_CALL_Stop(ScriptingObjectWrapper* self)
{
    if (AudioSource* source = WrapperToObjectOrThrow<AudioSource>(self))
        source->Stop();
}

// First half of making a clip from script: the object, its instance ID and its wrapper come from
// here, while name, length, channels and frequency follow through AudioClip_Init_Internal.
MonoObject* AudioClip_Construct_Internal()
{
    AudioClip* clip = static_cast<AudioClip*>(ProduceObject<AudioClip>(kMemBaseObject, CreateAndRegister));
    // Done before wrapping, so the wrapper is made for a clip that already has its identity.
    Object::AllocateAndAssignInstanceID(clip);
    return AsManaged(WrapObjectForScripts(clip));
}

void AudioClip_Init_Internal(ScriptingObjectWrapper* self, MonoString* name, int lengthSamples, int channels,
                             int frequency, ScriptingBool is3D, ScriptingBool stream)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    if (clip == nullptr)
        return;
    // Kept in a local because c_str() points into it; the text has to outlive the InitUserSound
    // call.
    const std::string text = ScriptingStringArg{name}.ToUTF8();
    // The clip refuses values it cannot hold (logged); the clip made for them goes again, so Create
    // answers null.
    if (!clip->InitUserSound(text.c_str(), lengthSamples, channels, frequency, ScriptingBoolToBool(is3D),
                             ScriptingBoolToBool(stream)))
        DestroyObjectChecked(clip);
}

// The array's whole frames: its length over the clip's channel count. A clip without channels (made but
// never initialised) holds no frames to divide into and is refused.
bool ArrayFrames(const AudioClip& clip, MonoArray* data, bool reading, uint32_t* frames)
{
    if (clip.GetChannelCount() == 0)
    {
        // This is logged against the clip's instance ID and not thrown, so the script call returns
        // normally with no samples moved.
        LogMessageString(std::string(reading ? "Cannot get data from" : "Cannot set data on") + " the AudioClip " +
                             clip.GetName() + ": it has no channels.",
                         0, kAudioBindingsFile, __LINE__, kLogModeError, clip.GetInstanceID());
        return false;
    }
    *frames = static_cast<uint32_t>(GetScriptingArraySize(data) / static_cast<uintptr_t>(clip.GetChannelCount()));
    return true;
}

// Checks run in a fixed order: `this`, the array, then the channel count. The elements are taken
// as floats without a test of the array's type, so the managed signature has to guarantee a float
// array.
void AudioClip_SetData(ScriptingObjectWrapper* self, MonoArray* data, int offsetSamples)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    if (clip == nullptr)
        return;
    // Must precede ArrayFrames, which reads the array's length.
    if (data == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return;
    }
    uint32_t frames = 0;
    // Eleven floats for a 2-channel clip count as 5 frames; the odd float at the end is not
    // included. The offset is handed to the clip unchanged.
    if (ArrayFrames(*clip, data, false, &frames))
        clip->SetData(GetScriptingArrayStart<float>(data), frames, offsetSamples);
}

// Mirrors AudioClip_SetData with the same order of checks, but the clip writes into the caller's
// array. The array's length decides how many frames are asked for.
void AudioClip_GetData(ScriptingObjectWrapper* self, MonoArray* data, int offsetSamples)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    if (clip == nullptr)
        return;
    if (data == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return;
    }
    uint32_t frames = 0;
    // Passing true only selects the "Cannot get data from" wording; the frame count is worked out
    // as for writing.
    if (ArrayFrames(*clip, data, true, &frames))
        clip->GetData(GetScriptingArrayStart<float>(data), frames, offsetSamples);
}

ScriptingBool AudioClip_get_isReadyToPlay(ScriptingObjectWrapper* self)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    // A clip that cannot be reached reads as not ready, so a script polling this sees false along
    // with the failed conversion.
    return BoolToScriptingBool(clip != nullptr && clip->ReadyToPlay());
}

int AudioClip_get_frequency(ScriptingObjectWrapper* self)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    return clip != nullptr ? clip->GetFrequency() : 0;
}

int AudioClip_get_channels(ScriptingObjectWrapper* self)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    return clip != nullptr ? clip->GetChannelCount() : 0;
}

int AudioClip_get_samples(ScriptingObjectWrapper* self)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    return clip != nullptr ? clip->GetSampleCount() : 0;
}

float AudioClip_get_length(ScriptingObjectWrapper* self)
{
    AudioClip* clip = WrapperToObjectOrThrow<AudioClip>(self);
    return clip != nullptr ? clip->GetLengthSec() : 0.0f;
}

// The cast to const void* erases the signature, so the compiler cannot check a function against
// its managed declaration. Parameter or return types have to be changed on both sides together.
#define HALVO_CALL(name, function) {name, reinterpret_cast<const void*>(&function)}

// Each row pairs a managed method's full name with the function that serves it. The text is the
// key, so renaming a C++ function is harmless while renaming the managed method needs a new string
// here.
const InternalCallEntry kAudioInternalCalls[] = {
    HALVO_CALL("HalvoEngine.AudioSource::get_clip", AudioSource_get_clip),
    HALVO_CALL("HalvoEngine.AudioSource::set_clip", AudioSource_set_clip),
    HALVO_CALL("HalvoEngine.AudioSource::get_volume", AudioSource_get_volume),
    HALVO_CALL("HalvoEngine.AudioSource::set_volume", AudioSource_set_volume),
    HALVO_CALL("HalvoEngine.AudioSource::get_pitch", AudioSource_get_pitch),
    HALVO_CALL("HalvoEngine.AudioSource::set_pitch", AudioSource_set_pitch),
    HALVO_CALL("HalvoEngine.AudioSource::get_loop", AudioSource_get_loop),
    HALVO_CALL("HalvoEngine.AudioSource::set_loop", AudioSource_set_loop),
    HALVO_CALL("HalvoEngine.AudioSource::set_playOnAwake", AudioSource_set_playOnAwake),
    HALVO_CALL("HalvoEngine.AudioSource::get_isPlaying", AudioSource_get_isPlaying),
    HALVO_CALL("HalvoEngine.AudioSource::Play", AudioSource_Play),
    HALVO_CALL("HalvoEngine.AudioSource::PlayOneShot", AudioSource_PlayOneShot),
    HALVO_CALL("HalvoEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_INTERNAL_CALL_Pause),
    HALVO_CALL("HalvoEngine.AudioSource::INTERNAL_CALL_Stop", AudioSource_INTERNAL_CALL_Stop),
    HALVO_CALL("HalvoEngine.AudioClip::Construct_Internal", AudioClip_Construct_Internal),
    HALVO_CALL("HalvoEngine.AudioClip::Init_Internal", AudioClip_Init_Internal),
    HALVO_CALL("HalvoEngine.AudioClip::SetData", AudioClip_SetData),
    HALVO_CALL("HalvoEngine.AudioClip::GetData", AudioClip_GetData),
    HALVO_CALL("HalvoEngine.AudioClip::get_isReadyToPlay", AudioClip_get_isReadyToPlay),
    HALVO_CALL("HalvoEngine.AudioClip::get_frequency", AudioClip_get_frequency),
    HALVO_CALL("HalvoEngine.AudioClip::get_channels", AudioClip_get_channels),
    HALVO_CALL("HalvoEngine.AudioClip::get_samples", AudioClip_get_samples),
    HALVO_CALL("HalvoEngine.AudioClip::get_length", AudioClip_get_length),
};
#undef HALVO_CALL
} // namespace

// The table has static storage, so its address stays valid after the return. The count comes from
// the array's size, so an added row is included without further change.
InternalCallGroup GetAudioInternalCalls()
{
    return {kAudioInternalCalls, sizeof(kAudioInternalCalls) / sizeof(kAudioInternalCalls[0])};
}
