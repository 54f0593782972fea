/*
 * Plays a game object's sound through one main channel, made from the clip or, without one, from
 * the object's first custom filter, plus any number of one-shot channels. Channels are routed into
 * a wet group that carries the object's filter DSPs or a dry group that skips them, both below the
 * manager's effects mix. The serialized fields are the master copy: each setter limits its value,
 * stores it and pushes it to the live channels, and ApplyAll repeats that for a new channel. Play
 * sets a channel up while it is silent and leaves the start to the audio manager, whose updates
 * then drive position, velocity and distance effects.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioBuiltInFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kAudioSourceFile = "Runtime/Audio/AudioSource";

// Optional source of velocities for UpdateChannel3D; while null, velocity comes from the change in
// position.
AudioSource::BodyVelocityHook s_BodyVelocity = nullptr;

// Successful results pass silently, so a library call can be wrapped in place as the argument.
void LogKit(const char* what, AudioKit::Result result, InstanceID source)
{
    if (result == AudioKit::kOK)
        return;
    LogMessageString(std::string(what) + AudioKit::ResultText(result), 0, kAudioSourceFile, 0, kLogModeError,
                     source);
}

// Null unless the sound system exists as well, so callers may use GetFMODSystem() unchecked. Code
// that only edits the manager's lists asks GetAudioManagerPtr() instead.
AudioManager* Manager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

AudioKit::Vector ToKit(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}

// One-key curves give their key's value; others the value at distance / max, clamped to the keys' range.
float CurveAt(AnimationCurve<>& curve, float distance, float maxDistance)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    float start = 0.0f, end = 0.0f;
    curve.GetRange(start, end);
    // A distance of 50 with a maximum of 500 reads the curve at 0.1; a maximum of zero reads it at
    // 0.
    float t = maxDistance > 0.0f ? distance / maxDistance : 0.0f;
    if (curve.GetKeyCount() > 0)
        t = std::max(start, std::min(end, t));
    return curve.Evaluate(t);
}

// NaN fails the comparison and comes out as 0.
float Clamp01(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// A component added to the object may be a filter, so the wet group's chain is rebuilt. Before the
// groups exist ApplyFilters does nothing, and the next Play picks the filter up.
void OnSourceDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

// Marks a channel's user data as a OneShot rather than an AudioSource. Both are aligned to more
// than one byte, so the lowest bit of their addresses is free; FromChannel tests it and masks it
// off again.
uintptr_t Tag(const void* record)
{
    return reinterpret_cast<uintptr_t>(record) | 1u;
}
} // namespace

AudioSource::AudioSource(MemoryLabel label)
    : AudioBehaviour(label), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false), m_Mute(false),
      m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f), m_MaxDistance(500.0f), m_Pan(0.0f),
      m_RolloffMode(0), m_BypassEffects(false), m_ConeInsideAngle(360.0f), m_ConeOutsideAngle(360.0f),
      m_ConeOutsideVolume(1.0f), m_DryGroup(nullptr), m_WetGroup(nullptr), m_PlayingDSP(nullptr),
      m_PausedByRequest(true), m_UpdateMode(0), m_LastPosition(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f)
{
    // Single keys act as constants: fully 3D panning and no spread at any distance. The rolloff
    // curve stays empty here until CheckConsistency fills it.
    m_PanLevelCustomCurve.AddKey(Keyframe<float>(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Keyframe<float>(0.0f, 0.0f));
}

AudioSource::~AudioSource()
{
    // The game object's other components may be gone already: only the source's own channels stop.
    StopOwnChannels();
    if (m_PlayingDSP != nullptr)
    {
        // The filter outlives the source only while its behaviour lives; its clean-up clears this first.
        void* data = nullptr;
        m_PlayingDSP->getUserData(&data);
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(data))
            filter->SetPlayingSource(nullptr);
        m_PlayingDSP->remove();
        m_PlayingDSP = nullptr;
    }
    // Asked without regard to the sound system, so the manager keeps no pointer to a deleted
    // source even when the system is down.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
    ReleaseGroups();
    for (OneShot* shot : m_OneShots)
        delete shot;
    m_OneShots.clear();
}

// Repeats the constructor's values for these fields, so a changed default has to be changed in
// both places. The curves are left to Reset.
void AudioSource::SetDefaults()
{
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan = 0.0f;
    m_RolloffMode = 0;
    m_BypassEffects = false;
}

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    SetDefaults();
    // Emptied curves are not left that way: CheckConsistency below gives each its default keys.
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
    m_PanLevelCustomCurve.Assign(nullptr, nullptr);
    m_SpreadCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

// Brings loaded or edited fields into range. The comparisons are written so that NaN fails them
// and lands on the fallback: a NaN doppler level or minimum distance becomes 0, and a NaN maximum
// distance is rebuilt from the minimum.
void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = Clamp01(m_Volume);
    m_Priority = std::max(0, std::min(255, m_Priority));
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : std::max(-3.0f, std::min(3.0f, m_Pitch));
    m_DopplerLevel = m_DopplerLevel >= 0.0f ? std::min(m_DopplerLevel, 5.0f) : 0.0f;
    m_MinDistance = m_MinDistance >= 0.0f ? m_MinDistance : 0.0f;
    if (!(m_MaxDistance >= m_MinDistance + 1e-6f))
        m_MaxDistance = m_MinDistance + 1e-6f;
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        // Default falloff from full volume at the source to silence at the maximum distance; the
        // time axis is distance divided by that maximum.
        m_RolloffCustomCurve.AddKey(Keyframe<float>(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(Keyframe<float>(1.0f, 0.0f));
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        m_PanLevelCustomCurve.AddKey(Keyframe<float>(0.0f, 1.0f));
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        m_SpreadCustomCurve.AddKey(Keyframe<float>(0.0f, 0.0f));
    for (AnimationCurve<>* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            curve->GetKey(0).value = Clamp01(curve->GetKey(0).value);
            // The key was changed in place, which the curve cannot notice, so its cached
            // evaluation has to be dropped.
            curve->InvalidateCache();
        }
}

int AudioSource::GetClassID() const
{
    return CLASS_AudioSource;
}

void AudioSource::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioSource::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioSource::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioSource::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    // The version belongs to the root entry, so it is set after the root is opened and before the
    // fields are listed.
    transfer.SetVersion(3);
    Transfer(transfer);
    transfer.EndTransfer();
}

// Loading changes the fields behind the setters' backs, so ApplyAll pushes them to channels that
// already play. Groups are made only for an active source; an inactive one gets them at its first
// Play.
void AudioSource::PostLoad(int mode)
{
    AudioBehaviour::PostLoad(mode);
    if (Manager() == nullptr)
        return;
    const bool active = IsActive();
    if (active)
        SetupGroups();
    ApplyAll();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // Starts the velocity calculation from where the object is. From a last position at the
    // origin, an object at x = 100 with an inverse frame time of 50 would seem to move at 5000
    // units per second.
    if ((mode & (1 | 4 | 8)) != 0 && active && transform != nullptr)
        m_LastPosition = transform->GetPosition();
}

// Mode 1 leaves everything as it is, the base class's part included. In other modes the groups go
// last, and SetupGroups makes them again when the source next plays.
void AudioSource::Deactivate(int mode)
{
    if (mode == 1)
        return;
    AudioBehaviour::Deactivate(mode);
    ReleaseGroups();
}

bool AudioSource::CanPlay()
{
    if (GetEnabled() && IsActive())
        return true;
    LogMessage("Can not play a disabled audio source", 0, kAudioSourceFile, 0, kLogModeWarning, GetInstanceID());
    return false;
}

AudioClip* AudioSource::GetClip() const
{
    return m_audioClip.Get();
}

// Can be called repeatedly: it creates only what is missing and attaches only what is detached. A
// group that could not be created stays null and is tried again on the next call.
void AudioSource::SetupGroups()
{
    AudioManager* manager = Manager();
    if (manager == nullptr)
        return;
    AudioKit::System* system = manager->GetFMODSystem();
    if (m_DryGroup == nullptr)
        LogKit("Could not create the source's dry group: ", system->createChannelGroup("Dry Group", &m_DryGroup),
               GetInstanceID());
    if (m_WetGroup == nullptr)
        LogKit("Could not create the source's wet group: ", system->createChannelGroup("Wet Group", &m_WetGroup),
               GetInstanceID());
    AudioKit::ChannelGroup* mainMix = manager->GetChannelGroup_FX_All();
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || mainMix == nullptr)
        return;
    // The two groups are attached together, so the dry group's parent answers for both.
    AudioKit::ChannelGroup* parent = nullptr;
    m_DryGroup->getParentGroup(&parent);
    if (parent != mainMix)
    {
        mainMix->addGroup(m_DryGroup);
        mainMix->addGroup(m_WetGroup);
    }
}

// Without a sound system the group pointers are merely forgotten, since no call may be made on
// objects of a system that is gone.
void AudioSource::ReleaseGroups()
{
    if (Manager() == nullptr)
    {
        m_DryGroup = m_WetGroup = nullptr;
        return;
    }
    for (AudioKit::ChannelGroup** group : {&m_DryGroup, &m_WetGroup})
    {
        if (*group != nullptr)
            LogKit("Could not release the source's group: ", (*group)->release(), GetInstanceID());
        *group = nullptr;
    }
}

// The wet group carries the filter DSPs, so a channel in the dry group is heard without them. A
// channel already in the right group is left alone, as is every channel while the wanted group
// does not exist.
void AudioSource::RouteChannel(AudioKit::Channel channel)
{
    AudioKit::ChannelGroup* wanted = m_BypassEffects ? m_DryGroup : m_WetGroup;
    AudioKit::ChannelGroup* current = nullptr;
    if (wanted == nullptr || channel.getChannelGroup(&current) != AudioKit::kOK || current == wanted)
        return;
    LogKit("Could not route the channel: ", channel.setChannelGroup(wanted), GetInstanceID());
}

// Lists the DSPs in component order, which decides both the order they are added to the wet group
// and which filter Play uses when there is no clip. With create unset, filters that have no DSP
// yet are passed over instead of being given one.
void AudioSource::CollectFilterDSPs(bool create, std::vector<AudioKit::DSP*>& out)
{
    out.clear();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioKit::DSP* dsp = GetFilterDSPOfComponent(gameObject->GetComponentAtIndex(i), create))
            out.push_back(dsp);
}

// Each DSP is taken off its old connections before being added, so repeated calls rebuild the
// chain instead of connecting a filter twice.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<AudioKit::DSP*> dsps;
    CollectFilterDSPs(true, dsps);
    for (AudioKit::DSP* dsp : dsps)
    {
        // This DSP generates the main channel's sound; removing it here would cut that channel off
        // from its input.
        if (dsp == m_PlayingDSP)
            continue;
        LogKit("Could not take the filter off its connections: ", dsp->remove(), GetInstanceID());
        LogKit("Could not add the filter to the source: ", m_WetGroup->addDSP(dsp), GetInstanceID());
    }
}

// Calls fn with channel, clip, volume scale and whether it is a one-shot. The main channel has
// scale 1 and the source's clip; each one-shot brings its own. One-shots not yet in m_OneShots are
// not reached.
template <class Fn> void AudioSource::ForEachChannel(Fn fn)
{
    if (!m_Channel.IsNull())
        fn(m_Channel, GetClip(), 1.0f, false);
    for (OneShot* shot : m_OneShots)
        fn(shot->channel, shot->clip, shot->volumeScale, true);
}

void AudioSource::SetVolume(float volume)
{
    // NaN reads as silence.
    m_Volume = Clamp01(volume);
    // The source's volume and a one-shot's own scale multiply: 0.5 on the source and 0.5 on the
    // shot play at 0.25.
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float scale, bool)
                   { c.setVolume(m_Volume * scale); });
}

void AudioSource::SetPitch(float pitch)
{
    AudioClip* clip = GetClip();
    // A streamed user clip cannot be played backwards or faster than 3, so its pitch is held to
    // 0..3. The limit comes from the main clip but also reaches the one-shots, which share
    // m_Pitch.
    if (clip != nullptr && clip->IsStreamedUserClip())
        pitch = std::max(0.0f, std::min(pitch, 3.0f));
    m_Pitch = pitch;
    ForEachChannel(
        [this](AudioKit::Channel c, AudioClip* channelClip, float, bool)
        {
            // Pitch scales the clip's own sample rate: 1.5 on a 44100 Hz clip gives 66150 Hz. A
            // channel playing a filter has no clip and keeps its rate.
            if (channelClip != nullptr)
                c.setFrequency(m_Pitch * static_cast<float>(channelClip->GetFrequency()));
        });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // One-shots never loop: UpdateChannels frees them when they stop playing, which a looping one
    // would not do by itself.
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool oneShot)
                   { c.setMode(!oneShot && m_Loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan = std::isnan(pan) ? 0.0f : std::max(-1.0f, std::min(1.0f, pan));
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool) { c.setPan(m_Pan); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = level >= 0.0f ? std::min(level, 5.0f) : 0.0f;
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool) { c.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::max(0, std::min(255, priority));
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool) { c.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance >= 0.0f ? distance : 0.0f;
    // The minimum pushes the maximum along: with a maximum of 500, setting the minimum to 600
    // makes both 600. SetMaxDistance works the other way and stops at the minimum.
    if (!(m_MaxDistance >= m_MinDistance))
        m_MaxDistance = m_MinDistance;
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool)
                   { c.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = distance >= m_MinDistance ? distance : m_MinDistance;
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool)
                   { c.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool) { c.setMute(m_Mute); });
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    // Regrouping takes effect on sounds already playing, with no restart.
    ForEachChannel([this](AudioKit::Channel c, AudioClip*, float, bool) { RouteChannel(c); });
}

// Runs the setters on the fields' own values, which limits them again and sends them to every
// channel. A channel has to be stored in m_Channel or m_OneShots first to be included.
void AudioSource::ApplyAll()
{
    m_ConeOutsideVolume = Clamp01(m_ConeOutsideVolume);
    for (int i = 0; i < 3; ++i)
        ForEachChannel(
            [this](AudioKit::Channel c, AudioClip*, float, bool)
            { c.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
    SetBypassEffects(m_BypassEffects);
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = GetClip();
    // The clip decides between 2D and 3D. A playing filter has no clip, so this step does not
    // touch the mode Play chose for it.
    if (clip != nullptr && !m_Channel.IsNull())
        m_Channel.setMode(clip->Is3D() ? AudioKit::kMode3D : AudioKit::kMode2D);
}

// Resumes a paused main channel, otherwise starts from the beginning. A resume ignores the delay.
// A clip that is not ready to play makes the call return before anything running is stopped.
void AudioSource::Play(uint64_t delay)
{
    if (!CanPlay())
        return;
    AudioManager* manager = Manager();
    if (manager == nullptr)
        return;
    SetupGroups();
    AudioClip* clip = GetClip();
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    if (!m_Channel.IsNull())
    {
        bool paused = false;
        if (m_Channel.getPaused(&paused) == AudioKit::kOK && paused)
        {
            // A resume keeps the play position.
            ApplyAll();
            m_Channel.setPaused(false);
            manager->AddPlayingSource(*this);
            return;
        }
    }
    // Has to come before the new channel is stored, or it would stop that one. It also ends
    // running one-shots and takes the filters off the group; ApplyFilters below puts them back.
    Stop();
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else
    {
        // Without a clip, the first filter on the object acts as the sound generator.
        std::vector<AudioKit::DSP*> dsps;
        CollectFilterDSPs(true, dsps);
        if (!dsps.empty())
        {
            AudioKit::DSP* dsp = dsps[0];
            void* data = nullptr;
            dsp->getUserData(&data);
            if (data == nullptr)
            {
                // A built-in filter's DSP: it has no sound of its own to play.
                LogMessageString(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                              "audioclip to the audiosource (%s).",
                                              GetGameObjectPtr()->GetName()),
                                 0, kAudioSourceFile, 0, kLogModeWarning, GetInstanceID());
                return;
            }
            static_cast<AudioCustomFilter*>(data)->SetPlayingSource(this);
            // Recorded before ApplyFilters runs, so that it leaves this DSP out of the wet group's
            // chain.
            m_PlayingDSP = dsp;
            LogKit("Could not take the filter off its connections: ", dsp->remove(), GetInstanceID());
            AudioKit::Channel channel;
            // Started paused, so that routing, volume and position are in place before anything is
            // heard.
            const AudioKit::Result result = manager->GetFMODSystem()->playDSP(-1, dsp, true, &channel);
            LogKit("Could not play the filter: ", result, GetInstanceID());
            if (result == AudioKit::kOK)
            {
                m_Channel = channel;
                m_Channel.setMode(AudioKit::kMode3D);
            }
        }
    }
    if (m_Channel.IsNull())
        return;
    ApplyFilters();
    // Stored without the tag bit, which tells FromChannel that this is the source itself.
    m_Channel.setUserData(this);
    RouteChannel(m_Channel);
    ApplyAll();
    UpdateChannel3D(m_Channel);
    m_Channel.setPosition(0, AudioKit::kTimeUnitPCM);
    // The manager unpauses the channel once the delay is over, so it is not started here.
    manager->AddStartingSource(*this, delay);
    // From here IsPlaying answers true even while the channel still waits, paused, for its start.
    m_PausedByRequest = false;
}

// Plays a clip on a channel of its own beside the main one, which is not disturbed. The OneShot
// record belongs to m_OneShots and is deleted when the sound ends or the source stops.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!CanPlay())
        return;
    AudioManager* manager = Manager();
    if (manager == nullptr)
        return;
    SetupGroups();
    OneShot* shot = new OneShot{AudioKit::Channel(), &clip, volumeScale, this};
    shot->channel = clip.CreateChannel();
    if (shot->channel.IsNull())
    {
        delete shot;
        return;
    }
    ApplyFilters();
    // The tag lets FromChannel find the source through the record.
    shot->channel.setUserData(reinterpret_cast<void*>(Tag(shot)));
    RouteChannel(shot->channel);
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform != nullptr)
    {
        const AudioKit::Vector position = ToKit(transform->GetPosition());
        // Places the sound before it is heard; the null leaves its velocity alone until
        // UpdateChannel3D sets one.
        shot->channel.set3DAttributes(&position, nullptr);
    }
    // Listed before ApplyAll, which reaches only listed one-shots; otherwise the sound would start
    // without the source's volume, pitch and mute.
    m_OneShots.push_back(shot);
    ApplyAll();
    shot->channel.setPaused(false);
    manager->AddPlayingSource(*this);
}

// Touches nothing but the source's own channels and records, so the destructor can use it when the
// other components may be gone.
void AudioSource::StopOwnChannels()
{
    if (!m_Channel.IsNull())
        m_Channel.stop();
    m_Channel = AudioKit::Channel();
    for (OneShot* shot : m_OneShots)
    {
        shot->channel.stop();
        delete shot;
    }
    m_OneShots.clear();
}

// Ends the main channel and all one-shots, then frees the filters from this source. It walks the
// game object's components, so it needs them alive.
void AudioSource::Stop()
{
    StopOwnChannels();
    if (m_PlayingDSP != nullptr)
    {
        void* data = nullptr;
        m_PlayingDSP->getUserData(&data);
        LogKit("Could not take the filter off its connections: ", m_PlayingDSP->remove(), GetInstanceID());
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(data))
            filter->SetPlayingSource(nullptr);
        // Cleared along with the filter's link back to this source, so neither side points at the
        // other after playback.
        m_PlayingDSP = nullptr;
    }
    if (Manager() != nullptr)
    {
        std::vector<AudioKit::DSP*> dsps;
        // Only existing DSPs matter when detaching, so no filter is created for it.
        CollectFilterDSPs(false, dsps);
        for (AudioKit::DSP* dsp : dsps)
            LogKit("Could not take the filter off its connections: ", dsp->remove(), GetInstanceID());
    }
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

// Order matters: playback stops first, so no channel is using a DSP when the filters give theirs
// up, and the groups they were connected to go last.
void AudioSource::Cleanup()
{
    Stop();
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Halvo::Component* component = gameObject->GetComponentAtIndex(i);
            if (BuiltInAudioFilter* builtIn = CastToBuiltInAudioFilter(component))
                builtIn->ReleaseDSP();
            else if (AudioCustomFilter* filter = component != nullptr && hooks.getFilter != nullptr
                                                     ? hooks.getFilter(*component, false)
                                                     : nullptr)
                filter->Cleanup();
        }
    ReleaseGroups();
}

// Affects the main channel only; one-shots are paused through SetOneShotsPaused. Setting the flag
// makes IsPlaying go by the channel's real state.
void AudioSource::Pause()
{
    m_PausedByRequest = true;
    if (!m_Channel.IsNull())
        m_Channel.setPaused(true);
}

void AudioSource::SetOneShotsPaused(bool paused)
{
    for (OneShot* shot : m_OneShots)
        shot->channel.setPaused(paused);
}

bool AudioSource::IsPlaying() const
{
    bool paused = false;
    if (m_Channel.IsNull() || m_Channel.getPaused(&paused) != AudioKit::kOK)
        return false;
    // Since the last Play no pause was asked for, so a valid channel counts as playing, including
    // one still waiting out its delay.
    if (!m_PausedByRequest)
        return true;
    bool playing = false;
    return m_Channel.isPlaying(&playing) == AudioKit::kOK && playing && !paused;
}

void AudioSource::SetClip(AudioClip* clip)
{
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Assigning the clip already set changes nothing and does not interrupt playback. Any other
    // clip, or null, stops the source first, one-shots included.
    if (id == m_audioClip.GetInstanceID())
        return;
    Stop();
    m_audioClip.SetInstanceID(id);
}

// Returns false only when the channel's handle is null or no longer valid, which tells
// UpdateChannels to drop a one-shot. An object without a transform still returns true, with
// nothing moved.
bool AudioSource::UpdateChannel3D(AudioKit::Channel channel)
{
    bool playing = false;
    if (channel.IsNull() || channel.isPlaying(&playing) == AudioKit::kErrInvalidHandle)
        return false;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return true;
    const Vector3f position = transform->GetPosition();
    Vector3f bodyVelocity;
    if (s_BodyVelocity != nullptr && s_BodyVelocity(*gameObject, &bodyVelocity))
        m_Velocity = bodyVelocity;
    else
    {
        TimeManager* time = GetTimeManager();
        // Movement since the last call times the inverse frame time: 0.5 units at an inverse of 50
        // is 25 units per second. Without a time manager the velocity is zero.
        m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    }
    Vector3f forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    const float length = Magnitude(forward);
    // A degenerate rotation gives a vector too short to normalize; zero avoids dividing by almost
    // nothing.
    forward = length > 1e-5f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    const AudioKit::Vector orientation = ToKit(forward);
    channel.set3DConeOrientation(&orientation);
    const AudioKit::Vector p = ToKit(position), v = ToKit(m_Velocity);
    channel.set3DAttributes(&p, &v);
    AudioManager* manager = GetAudioManagerPtr();
    if (AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr)
    {
        const float distance = Magnitude(position - listener->GetLastPosition());
        channel.set3DPanLevel(Clamp01(CurveAt(m_PanLevelCustomCurve, distance, m_MaxDistance)));
        // The curve's 0..1 becomes an angle: 0.25 spreads the sound over 90 degrees.
        if (GetClip() != nullptr)
            channel.set3DSpread(Clamp01(CurveAt(m_SpreadCustomCurve, distance, m_MaxDistance)) * 360.0f);
        UpdateLowPassByDistance(*gameObject, distance);
    }
    m_LastPosition = position;
    return true;
}

// Lets distance drive the object's low-pass filter. A curve with fewer than two keys holds no
// distance dependence, so the filter's cutoff is then left as it is.
void AudioSource::UpdateLowPassByDistance(Halvo::GameObject& gameObject, float distance)
{
    AudioLowPassFilter* lowPass =
        static_cast<AudioLowPassFilter*>(gameObject.FindComponentDerivedFrom(CLASS_AudioLowPassFilter));
    if (lowPass == nullptr)
        return;
    AnimationCurve<>& curve = lowPass->GetDistanceCurve();
    if (curve.GetKeyCount() < 2)
        return;
    float start = 0.0f, end = 0.0f;
    curve.GetRange(start, end);
    const float t = std::max(start, std::min(end, m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f));
    // Curve value 0 leaves the cutoff at 22000 Hz, 0.5 gives 11005 Hz and 1 closes it to 10 Hz.
    lowPass->SetCutoffFrequency(22000.0f - 21990.0f * curve.Evaluate(t));
    lowPass->Update();
}

void AudioSource::UpdateChannels()
{
    if (!GetEnabled() || !IsActive())
        return;
    // The index moves on only past a one-shot that is kept; erasing shifts the next one into the
    // same slot.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* shot = m_OneShots[i];
        bool playing = false;
        if (shot->channel.isPlaying(&playing) == AudioKit::kOK && playing && UpdateChannel3D(shot->channel))
        {
            ++i;
            continue;
        }
        shot->channel.stop();
        delete shot;
        m_OneShots.erase(m_OneShots.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_Channel.IsNull())
        return;
    bool paused = false;
    const AudioKit::Result result = m_Channel.getPaused(&paused);
    // The library has given the handle up, so it is forgotten and the next Play makes a new
    // channel.
    if (result == AudioKit::kErrInvalidHandle)
        m_Channel = AudioKit::Channel();
    else if (!paused)
        UpdateChannel3D(m_Channel);
}

// Update and FixedUpdate share m_UpdateMode, so channels are moved in only one of them: 2 selects
// this one, 1 the fixed step. While the mode is 0 the manager is asked again.
void AudioSource::Update()
{
    if (m_UpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_UpdateMode = AudioManager::GetUpdateMode(*GetGameObjectPtr());
    if (m_UpdateMode == 2)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (m_UpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_UpdateMode = AudioManager::GetUpdateMode(*GetGameObjectPtr());
    if (m_UpdateMode == 1)
        UpdateChannels();
}

void AudioSource::AddToManager()
{
    // A source already playing is not restarted when it is added again.
    if (m_PlayOnAwake && IsGameRunning() && !IsPlaying() && IsActive() && GetEnabled())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

// Gives the owning source of either kind of channel, or null when the channel carries no user
// data.
AudioSource* AudioSource::FromChannel(AudioKit::Channel channel)
{
    void* data = nullptr;
    if (channel.IsNull() || channel.getUserData(&data) != AudioKit::kOK || data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    if (bits & 1u)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(data);
}

// Gain of a channel at a distance, by the source's rolloff mode, limited to 0..1. A channel with
// no known source is silent.
float AudioSource::GetRolloffGain(AudioKit::Channel channel, float distance)
{
    AudioSource* source = FromChannel(channel);
    if (source == nullptr)
        return 0.0f;
    const float minDistance = source->m_MinDistance;
    const float maxDistance = source->m_MaxDistance;
    AudioManager* manager = GetAudioManagerPtr();
    const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
    float gain = 1.0f;
    switch (source->m_RolloffMode)
    {
    case 0:
    {
        float e = distance;
        // The rolloff scale stretches only the part beyond the minimum distance. With minimum 1,
        // distance 4 and scale 2, e is 7 and the gain 1/7, against 1/4 at scale 1.
        if (minDistance < distance && scale != 1.0f)
            e = minDistance + (distance - minDistance) * scale;
        // Inside the minimum distance the quotient exceeds 1 and the final clamp holds it at full
        // volume. The floor on e prevents a division by zero.
        gain = minDistance / std::max(e, 1e-6f);
        break;
    }
    // Straight line between the two distances: with 10 and 110, a distance of 60 gives 0.5. Equal
    // distances would divide by zero, so they give full gain.
    case 1: gain = maxDistance - minDistance > 0.0f ? (maxDistance - distance) / (maxDistance - minDistance) : 1.0f; break;
    // Unlike CurveAt, this does not limit the time to the keys' range; beyond the maximum distance
    // the curve is read past 1.
    case 2: gain = maxDistance > 0.0f ? source->m_RolloffCustomCurve.Evaluate(distance / maxDistance) : 1.0f; break;
    default: gain = 1.0f; break;
    }
    return Clamp01(gain);
}

void AudioSource::SetBodyVelocityHook(BodyVelocityHook hook)
{
    s_BodyVelocity = hook;
}

void AudioSource::InitializeClass()
{
    // A negative index means the message has no slot to attach a callback to.
    if (kDidAddComponent.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_AudioSource, kDidAddComponent, &OnSourceDidAddComponent, 0);
}

void RegisterClass_AudioSource()
{
    // The base class has to be registered before a class that names it as parent.
    if (Object::ClassIDToRecord(CLASS_AudioBehaviour) == nullptr)
        RegisterClass_AudioBehaviour();
    Object::RegisterClass(CLASS_AudioSource, CLASS_AudioBehaviour, "AudioSource",
                          static_cast<int>(sizeof(AudioSource)), &ProduceObject<AudioSource>, false);
}
