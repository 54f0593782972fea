// The system, its channel groups, DSPs and channel handles.

#include <samplerate.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
// Implements the control side of an audio mixer: settings, playback slots, channel groups, DSPs
// and the handles through which callers steer what is playing. Settings such as output type and
// block size must come before init(), which creates the slots and the master group and opens the
// output. A sound or DSP then passes through Play, which fills a slot and returns a handle holding
// its index and generation; later calls look the slot up again from that pair. Audio is mixed in
// blocks by update() or mix(), or by an output thread. Shared state sits in Impl under one
// recursive lock, and objects freed during a mix are parked for later deletion.
typedef std::unique_lock<std::recursive_mutex> Guard;

System::System() : m_Impl(new Impl(this)) {}

System::~System()
{
    // close() works through m_Impl, so it must run before the delete.
    close();
    delete m_Impl;
}

// Only allocates the system; init() must follow before channels can be played or groups and DSPs
// created.
Result System::create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = new System();
    return kOK;
}

Result System::release()
{
    // The destructor runs close(), so a system that is still open is shut down first. The pointer
    // is dead once this returns.
    delete this;
    return kOK;
}

Result System::setDebugOutput(bool)
{
    return kOK;
}

Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Impl->lock);
    // These two outputs need no audio device, so none is probed and the count is zero with a
    // success code.
    if (m_Impl->output == kOutputNoSound || m_Impl->output == kOutputWavWriter)
    {
        *count = 0;
        return kOK;
    }
    *count = m_Impl->ProbeDevices();
    return kOK;
}

Result System::setOutput(OutputType output)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    if (output != kOutputAutoDetect && output != kOutputNoSound && output != kOutputWavWriter &&
        output != kOutputPortAudio && output != kOutputFreeRunningThread)
        return kErrInvalidParam;
    m_Impl->output = output;
    return kOK;
}

Result System::getOutput(OutputType* output) const
{
    Guard guard(m_Impl->lock);
    if (output == nullptr)
        return kErrInvalidParam;
    *output = m_Impl->output;
    return kOK;
}

Result System::setDriver(int driver)
{
    Guard guard(m_Impl->lock);
    // Only negative numbers are refused. The index is not compared with the device count here, and
    // it is stored even when the system is already initialised.
    if (driver < 0)
        return kErrInvalidParam;
    m_Impl->driver = driver;
    return kOK;
}

Result System::getDriver(int* driver) const
{
    Guard guard(m_Impl->lock);
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = m_Impl->driver;
    return kOK;
}

// The driver index is ignored: the answer is the same for each driver, with one fixed rate as both
// minimum and maximum.
Result System::getDriverCaps(int, DriverCaps* caps)
{
    if (caps == nullptr)
        return kErrInvalidParam;
    caps->caps = 0;
    caps->minFrequency = kOutputRate;
    caps->maxFrequency = kOutputRate;
    caps->speakerMode = kSpeakerModeStereo;
    return kOK;
}

Result System::setSpeakerMode(SpeakerMode mode)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    if (mode < kSpeakerModeRaw || mode >= kSpeakerModeMax)
        return kErrInvalidParam;
    m_Impl->speakerMode = mode;
    return kOK;
}

Result System::getSpeakerMode(SpeakerMode* mode) const
{
    Guard guard(m_Impl->lock);
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = m_Impl->speakerMode;
    return kOK;
}

Result System::setDSPBufferSize(unsigned int length, int count)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    // The length is also the largest block that update() and mix() pass to MixBlock, so it bounds
    // the scratch buffer. Both ends of each range are allowed: 64 to 16384 for length, 2 to 16 for
    // count.
    if (length < 64 || length > 16384 || count < 2 || count > 16)
        return kErrInvalidParam;
    m_Impl->dspLength = length;
    m_Impl->dspCount = count;
    return kOK;
}

Result System::getDSPBufferSize(unsigned int* length, int* count) const
{
    Guard guard(m_Impl->lock);
    if (length)
        *length = m_Impl->dspLength;
    if (count)
        *count = m_Impl->dspCount;
    return kOK;
}

Result System::setSoftwareFormat(int sampleRate)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000)
        return kErrInvalidParam;
    // playDSP channels take this rate as their frequency when they start, so it has to be fixed
    // before init().
    m_Impl->outputRate = sampleRate;
    return kOK;
}

Result System::setResampler(Resampler method)
{
    // The range test relies on the enum running without gaps from linear to best sinc. Unlike the
    // output settings, the method may be changed while the system runs.
    if (method < kResamplerLinear || method > kResamplerSincBest)
        return kErrInvalidParam;
    Guard guard(m_Impl->lock);
    m_Impl->resampler = method;
    return kOK;
}

Result System::getResampler(Resampler* method) const
{
    if (method == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Impl->lock);
    *method = m_Impl->resampler;
    return kOK;
}

Result System::getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const
{
    Guard guard(m_Impl->lock);
    if (sampleRate)
        *sampleRate = m_Impl->outputRate;
    if (outputChannels)
        *outputChannels = kOutputChannels;
    if (maxInputChannels)
        *maxInputChannels = kMaxInputChannels;
    return kOK;
}

Result System::setCallback(SystemCallback callback)
{
    Guard guard(m_Impl->lock);
    m_Impl->callback = callback;
    return kOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    Guard guard(m_Impl->lock);
    m_Impl->rolloff = callback;
    return kOK;
}

Result System::setStreamBufferSize(unsigned int size, TimeUnit unit)
{
    Guard guard(m_Impl->lock);
    // A zero size is refused whatever the unit. The size is stored with its unit and not
    // converted, so the two have to be read back together.
    if (size == 0 || (unit != kTimeUnitRawBytes && unit != kTimeUnitPCMBytes && unit != kTimeUnitMS &&
                      unit != kTimeUnitPCM))
        return kErrInvalidParam;
    m_Impl->streamBufferSize = size;
    m_Impl->streamBufferUnit = unit;
    return kOK;
}

Result System::getStreamBufferSize(unsigned int* size, TimeUnit* unit) const
{
    Guard guard(m_Impl->lock);
    if (size)
        *size = m_Impl->streamBufferSize;
    if (unit)
        *unit = m_Impl->streamBufferUnit;
    return kOK;
}

Result System::setOutputFile(const char* path)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    // A null path is turned into an empty string, because a std::string must not be assigned from
    // a null pointer.
    m_Impl->outputFile = path != nullptr ? path : "";
    return kOK;
}

Result System::setDeviceMode(bool device)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    m_Impl->deviceMode = device;
    return kOK;
}

// Builds the slots and master group, then opens the output. The second and third arguments are
// ignored.
Result System::init(int maxChannels, unsigned int, void*)
{
    Guard guard(m_Impl->lock);
    if (m_Impl->initialized)
        return kErrInitialized;
    if (maxChannels < 1 || maxChannels > 4093)
        return kErrInvalidParam;
    m_Impl->slots.clear();
    // The slot array gets its full size here and keeps it until close(). FreeSlot and Play turn
    // slot addresses into indexes, and handles store those indexes, so growing it during playback
    // would break references in use.
    m_Impl->slots.resize(static_cast<size_t>(maxChannels));
    m_Impl->master = new ChannelGroup();
    m_Impl->master->m_Data = new ChannelGroup::Data();
    m_Impl->master->m_Data->system = this;
    m_Impl->master->m_Data->name = "master";
    m_Impl->clock = 0;
    m_Impl->pendingFrames = 0;
    // Set before the output is opened, because close() returns at once on a system that is not
    // initialised and would then leave the master group behind when opening fails.
    m_Impl->initialized = true;
    const Result r = m_Impl->OpenOutput();
    if (r != kOK)
    {
        // The lock is recursive, so close() can only really let go of it if this level is released
        // first. Otherwise its own unlock would still leave this thread holding the mutex while
        // the output shuts down.
        guard.unlock();
        close();
    }
    return r;
}

bool System::IsInitialized() const
{
    Guard guard(m_Impl->lock);
    return m_Impl->initialized;
}

// Tears everything down in dependency order and may be called again without effect. Afterwards
// init() can be called once more.
Result System::close()
{
    Guard guard(m_Impl->lock);
    if (!m_Impl->initialized)
        return kOK;
    // Released while the output closes, since a thread that needs this lock in order to finish
    // could not be waited for while it is held here.
    guard.unlock();
    // The device thread goes first, so nothing mixes while the objects go.
    m_Impl->CloseOutput();
    guard.lock();
    // Slots go first because they point at sounds, DSPs and groups. FreeSlot also clears the back
    // links in those objects, which must still exist at that time.
    for (ChannelSlot& slot : m_Impl->slots)
        if (slot.used)
            m_Impl->FreeSlot(slot);
    while (!m_Impl->sounds.empty())
        m_Impl->FreeSound(m_Impl->sounds.back());
    // FreeDSP and FreeGroup erase the object from its list, which is what lets these loops end.
    while (!m_Impl->dsps.empty())
        m_Impl->FreeDSP(m_Impl->dsps.back());
    // Groups go before the master, as FreeGroup moves their children and channels onto it.
    while (!m_Impl->groups.empty())
        m_Impl->FreeGroup(m_Impl->groups.back());
    m_Impl->FreeGraveyard();
    // The master is not in the groups list and its release() is refused, so it is deleted by hand
    // here.
    delete m_Impl->master->m_Data;
    delete m_Impl->master;
    m_Impl->master = nullptr;
    m_Impl->slots.clear();
    m_Impl->initialized = false;
    return kOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    Guard guard(m_Impl->lock);
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    if (!m_Impl->initialized)
        return kErrInitialization;
    ChannelGroup* made = new ChannelGroup();
    made->m_Data = new ChannelGroup::Data();
    made->m_Data->system = this;
    // A null name becomes an empty one. No parent is set here; addGroup does that.
    made->m_Data->name = name != nullptr ? name : "";
    m_Impl->groups.push_back(made);
    *group = made;
    return kOK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    Guard guard(m_Impl->lock);
    if (group == nullptr)
        return kErrInvalidParam;
    *group = m_Impl->master;
    // The pointer is written in both cases. After close() the caller gets null together with the
    // error code.
    return m_Impl->initialized ? kOK : kErrInitialization;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    Guard guard(m_Impl->lock);
    if (dsp == nullptr || description == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    if (!m_Impl->initialized)
        return kErrInitialization;
    DSP* made = new DSP();
    made->m_Data = new DSP::Data();
    made->m_Data->system = this;
    // Only the read callback and user data are taken from the description; a buffer callback has
    // to be installed through setBufferCallback.
    made->m_Data->read = description->read;
    made->m_Data->userData = description->userData;
    m_Impl->dsps.push_back(made);
    *dsp = made;
    return kOK;
}

// A negative channel index lets Play pick a slot; zero or more asks for that very slot and cuts
// off what plays there. Play receives either a sound or a DSP, with the other one null.
Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    Guard guard(m_Impl->lock);
    if (sound == nullptr || sound->m_Data == nullptr || sound->m_Data->dead)
        return kErrInvalidHandle;
    return m_Impl->Play(channelIndex, sound, nullptr, paused, channel);
}

Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    Guard guard(m_Impl->lock);
    if (dsp == nullptr || dsp->m_Data == nullptr || dsp->m_Data->dead)
        return kErrInvalidHandle;
    return m_Impl->Play(channelIndex, nullptr, dsp, paused, channel);
}

// Splits the 64-bit mixing clock into two halves, in the layout that Channel::setDelay takes. A
// clock of 0x100000005 gives high 1 and low 5.
Result System::getDSPClock(uint32_t* high, uint32_t* low) const
{
    Guard guard(m_Impl->lock);
    if (high == nullptr || low == nullptr)
        return kErrInvalidParam;
    *high = static_cast<uint32_t>(m_Impl->clock >> 32);
    *low = static_cast<uint32_t>(m_Impl->clock & 0xFFFFFFFFu);
    return kOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    Guard guard(m_Impl->lock);
    // The tests are written as negated comparisons so that NaN, which fails every ordered
    // comparison, is refused as well. The distance factor must be above zero, while the two scales
    // may be zero.
    if (!(dopplerScale >= 0.0f) || !(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f))
        return kErrInvalidParam;
    m_Impl->dopplerScale = dopplerScale;
    m_Impl->distanceFactor = distanceFactor;
    m_Impl->rolloffScale = rolloffScale;
    return kOK;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    Guard guard(m_Impl->lock);
    if (dopplerScale)
        *dopplerScale = m_Impl->dopplerScale;
    if (distanceFactor)
        *distanceFactor = m_Impl->distanceFactor;
    if (rolloffScale)
        *rolloffScale = m_Impl->rolloffScale;
    return kOK;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    Guard guard(m_Impl->lock);
    // There is a single listener, number 0. A null vector leaves the stored value as it was, so a
    // caller can update the position alone.
    if (listener != 0)
        return kErrInvalidParam;
    if (position)
        m_Impl->listenerPosition = *position;
    if (velocity)
        m_Impl->listenerVelocity = *velocity;
    if (forward)
        m_Impl->listenerForward = *forward;
    if (up)
        m_Impl->listenerUp = *up;
    return kOK;
}

// Refreshes the 3D values first, so that blocks mixed below use the current positions, then mixes
// the frames collected by advance() if no output is running to do it.
Result System::update()
{
    Guard guard(m_Impl->lock);
    if (!m_Impl->initialized)
        return kErrInitialization;
    m_Impl->Update3D();
    if (!m_Impl->deviceMode || (m_Impl->stream == nullptr && !m_Impl->freeRunner.joinable()))
    {
        uint32_t frames = m_Impl->pendingFrames;
        // Cleared before mixing, so frames added through advance() by a callback during the loop
        // are kept for the next update() and not lost.
        m_Impl->pendingFrames = 0;
        m_Impl->scratch.resize(static_cast<size_t>(m_Impl->dspLength) * kOutputChannels);
        while (frames > 0)
        {
            // The last block may be shorter. With 2500 pending frames and a length of 1024 the
            // blocks are 1024, 1024 and 452, each written over the previous one in scratch.
            const uint32_t block = std::min(frames, m_Impl->dspLength);
            m_Impl->MixBlock(m_Impl->scratch.data(), block);
            frames -= block;
        }
    }
    return kOK;
}

Result System::advance(uint32_t frames)
{
    Guard guard(m_Impl->lock);
    // Added in 64 bits and capped, so a huge total stays at the 32-bit maximum instead of wrapping
    // to a small number: 4294967000 plus 1000 gives 4294967295.
    const uint64_t sum = uint64_t(m_Impl->pendingFrames) + frames;
    m_Impl->pendingFrames = static_cast<uint32_t>(std::min<uint64_t>(sum, 0xFFFFFFFFu));
    return kOK;
}

// Mixes on the calling thread into interleaved samples. The buffer must hold frames times
// kOutputChannels floats.
Result System::mix(float* out, uint32_t frames)
{
    Guard guard(m_Impl->lock);
    if (!m_Impl->initialized)
        return kErrInitialization;
    std::vector<float> local;
    // With no target the mix goes into a temporary buffer and is dropped, but MixBlock still runs
    // for the full number of frames.
    if (out == nullptr)
    {
        local.resize(static_cast<size_t>(frames) * kOutputChannels);
        out = local.data();
    }
    while (frames > 0)
    {
        const uint32_t block = std::min(frames, m_Impl->dspLength);
        m_Impl->MixBlock(out, block);
        out += static_cast<size_t>(block) * kOutputChannels;
        frames -= block;
    }
    return kOK;
}

Result System::getChannelsPlaying(int* count) const
{
    Guard guard(m_Impl->lock);
    if (count == nullptr)
        return kErrInvalidParam;
    int n = 0;
    // Counts occupied slots, so paused channels and ended ones whose slot is not yet freed are
    // included.
    for (const ChannelSlot& slot : m_Impl->slots)
        n += slot.used ? 1 : 0;
    *count = n;
    return kOK;
}

Result System::getMemoryUsed(unsigned int* bytes) const
{
    Guard guard(m_Impl->lock);
    if (bytes == nullptr)
        return kErrInvalidParam;
    size_t total = sizeof(Impl) + m_Impl->slots.size() * sizeof(ChannelSlot);
    // Capacity is used and not size, so memory reserved but not filled counts too. Decoders and
    // converters are left out, which makes this an estimate.
    for (Sound* sound : m_Impl->sounds)
        total += sound->m_Data->pcm.capacity() + sound->m_Data->encoded.capacity();
    *bytes = static_cast<unsigned>(total);
    return kOK;
}

// ---- inner state

ChannelSlot* System::Impl::Find(uint32_t index, uint32_t generation)
{
    if (index >= slots.size())
        return nullptr;
    ChannelSlot& slot = slots[index];
    if (!slot.used || slot.generation != generation)
        return nullptr;
    return &slot;
}

// Must not run while the slot is being mixed, because the mixer may be using the decoder and
// converters. FreeSlot and Play both test the mixing flag first.
void System::Impl::ReleaseSlotResources(ChannelSlot& slot)
{
    DropConverters(slot);
    slot.decoder.reset();
    slot.srcInput.clear();
    slot.freeRequested = false;
}

// Ends playback in a slot and invalidates its handles at once, while the heavier resources may
// have to wait for the mixer. The argument must be an element of slots, since its index comes from
// its address.
void System::Impl::FreeSlot(ChannelSlot& slot)
{
    if (!slot.used)
        return;
    const uint32_t index = static_cast<uint32_t>(&slot - slots.data());
    // The back link is cleared only if it still names this slot; a link to another slot belongs to
    // a different play and has to stay.
    if (slot.sound != nullptr && slot.sound->m_Data->streamSlot == static_cast<int>(index))
        slot.sound->m_Data->streamSlot = -1;
    if (slot.dsp != nullptr && slot.dsp->m_Data->slot == static_cast<int>(index))
        slot.dsp->m_Data->slot = -1;
    slot.used = false;
    // Makes Find reject the handles given out for the play that ends here.
    slot.generation += 1;
    slot.sound = nullptr;
    slot.dsp = nullptr;
    slot.group = nullptr;
    slot.userData = nullptr;
    // A slot in the middle of a mix keeps its decoder and converters. The flag records that their
    // release is still owed, and Play does not reuse the slot while mixing is set.
    if (slot.mixing)
        slot.freeRequested = true;
    else
        ReleaseSlotResources(slot);
}

// Claims a slot, resets it and starts a sound or a DSP in it. On failure after the channel pointer
// check the caller is left with an empty handle.
Result System::Impl::Play(int index, Sound* sound, DSP* dsp, bool paused, Channel* channel)
{
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = Channel();
    if (!initialized)
        return kErrInitialization;
    ChannelSlot* slot = nullptr;
    if (index >= 0)
    {
        if (static_cast<size_t>(index) >= slots.size())
            return kErrInvalidParam;
        slot = &slots[static_cast<size_t>(index)];
    }
    else
    {
        // Slots still being mixed are skipped even when unused, since their resources are not
        // released yet.
        for (ChannelSlot& s : slots)
            if (!s.used && !s.mixing)
            {
                slot = &s;
                break;
            }
        if (slot == nullptr)
        {
            // All busy: the least important playing channel (highest priority number) is stolen.
            for (ChannelSlot& s : slots)
                if (!s.mixing && (slot == nullptr || s.priority > slot->priority))
                    slot = &s;
            if (slot == nullptr)
                return kErrInvalidHandle;
        }
    }
    // Freeing the old play clears its links and raises the generation before the slot is
    // overwritten.
    if (slot->used)
        FreeSlot(*slot);
    // Reached when a requested slot is in use by the mixer. Its former play has already been
    // stopped, but the slot cannot be reset yet, so the caller has to try again.
    if (slot->mixing)
        return kErrNotReady;
    const uint32_t slotIndex = static_cast<uint32_t>(slot - slots.data());
    ReleaseSlotResources(*slot);
    // Resetting the slot would also reset its generation and could make old handles match again,
    // so the number is carried across the reset.
    const uint32_t generation = slot->generation;
    *slot = ChannelSlot();
    slot->generation = generation;
    slot->used = true;
    slot->paused = paused;
    // New channels begin in the master group until setChannelGroup moves them.
    slot->group = master;
    if (sound != nullptr)
    {
        Sound::Data& d = *sound->m_Data;
        // A stream has one decoder: a new play takes it from the channel that had it.
        if (d.streamDecoder || d.userStream)
        {
            // The old channel is freed before streamSlot is overwritten, as the field is the only
            // record of where the stream was playing. It cannot name the slot claimed above,
            // because FreeSlot has cleared such a link.
            if (d.streamSlot >= 0 && static_cast<size_t>(d.streamSlot) < slots.size())
                FreeSlot(slots[static_cast<size_t>(d.streamSlot)]);
            d.streamSlot = static_cast<int>(slotIndex);
            // The shared decoder stands wherever the previous play left it, so it is rewound.
            if (d.streamDecoder)
                d.streamDecoder->Seek(0);
        }
        else if (!d.encoded.empty())
        {
            // Each play of an encoded sound gets its own decoder, which lets several channels play
            // the same data at different positions.
            const Result r = Decoder::OpenMemory(d.encoded.data(), d.encoded.size(), &slot->decoder);
            if (r != kOK)
            {
                // The slot was already marked used and must be given back. Its sound pointer is
                // still null, so the sound itself is not touched.
                FreeSlot(*slot);
                return r;
            }
        }
        slot->sound = sound;
        slot->frequency = d.frequency;
        // Only the loop and 2D/3D bits are copied, so the channel can change them later without
        // altering the sound.
        slot->mode = d.mode & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D);
    }
    else
    {
        slot->dsp = dsp;
        dsp->m_Data->slot = static_cast<int>(slotIndex);
        // The channel runs at the system's own output rate, so the DSP's samples need no rate
        // change unless setFrequency alters it.
        slot->frequency = static_cast<float>(outputRate);
        slot->mode = kMode2D | kModeLoopOff;
    }
    *channel = MakeChannel(self, slotIndex, generation);
    return kOK;
}

namespace
{
// Atomic because it is shared by all systems and is not covered by the lock of any one of them.
std::atomic<const WaitBracket*> gCallbackWaitBracket(nullptr);
}

void SetCallbackWaitBracket(const WaitBracket* bracket)
{
    // Only the pointer is stored, so the bracket must stay alive while it is installed. Release
    // here pairs with acquire in WaitIdle, which makes the fields written beforehand visible to
    // the waiting thread.
    gCallbackWaitBracket.store(bracket, std::memory_order_release);
}

// Blocks until a running callback has finished, with the bracket's begin and end called around the
// wait. The caller should hold the lock exactly once: waiting gives back one level of the
// recursive mutex, and a second level would keep other threads out.
void System::Impl::WaitIdle(Guard& guard, const int& busy, std::thread::id busyThread)
{
    // A callback that releases its own object cannot wait for itself: its clean-up is deferred instead.
    if (busy <= 0 || busyThread == std::this_thread::get_id())
        return;
    // Loaded once, so begin and end come from the same bracket even if another is installed during
    // the wait.
    const WaitBracket* bracket = gCallbackWaitBracket.load(std::memory_order_acquire);
    void* cookie = bracket != nullptr ? bracket->begin() : nullptr;
    // The condition is tested again after each wake-up, since idle is notified for other objects
    // too and may wake without cause.
    while (busy > 0 && busyThread != std::this_thread::get_id())
        idle.wait(guard);
    if (bracket != nullptr)
        bracket->end(cookie);
}

// Takes a DSP out of both places it can be heard: a group's chain and a channel. The object stays
// alive and can be added or played again.
void System::Impl::RemoveDSP(DSP* dsp)
{
    DSP::Data& d = *dsp->m_Data;
    if (d.group != nullptr)
    {
        std::vector<DSP*>& chain = d.group->m_Data->dsps;
        chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
        d.group = nullptr;
    }
    if (d.slot >= 0 && static_cast<size_t>(d.slot) < slots.size())
        FreeSlot(slots[static_cast<size_t>(d.slot)]);
    d.slot = -1;
}

void System::Impl::FreeDSP(DSP* dsp)
{
    RemoveDSP(dsp);
    dsps.erase(std::remove(dsps.begin(), dsps.end(), dsp), dsps.end());
    // Later calls such as playDSP, addDSP and release() test this flag while the object is waiting
    // in deadDSPs.
    dsp->m_Data->dead = true;
    // During a mix the mixer may still hold the pointer, so deletion is left to FreeGraveyard.
    if (inMix)
        deadDSPs.push_back(dsp);
    else
    {
        delete dsp->m_Data;
        delete dsp;
    }
}

// Leaves the group without a parent; callers that want it in the tree must attach it again
// themselves.
void System::Impl::DetachGroup(ChannelGroup* group)
{
    ChannelGroup::Data& d = *group->m_Data;
    if (d.parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = d.parent->m_Data->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
        d.parent = nullptr;
    }
}

void System::Impl::FreeGroup(ChannelGroup* group)
{
    ChannelGroup::Data& d = *group->m_Data;
    DetachGroup(group);
    // Children and channels fall back onto the master group.
    for (ChannelGroup* child : std::vector<ChannelGroup*>(d.children))
    {
        DetachGroup(child);
        child->m_Data->parent = master;
        master->m_Data->children.push_back(child);
    }
    // The DSPs outlive the group. Their link is cleared so that a later RemoveDSP does not reach
    // into a deleted group.
    for (DSP* dsp : std::vector<DSP*>(d.dsps))
        dsp->m_Data->group = nullptr;
    d.dsps.clear();
    for (ChannelSlot& slot : slots)
        if (slot.used && slot.group == group)
            slot.group = master;
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    d.dead = true;
    if (inMix)
        deadGroups.push_back(group);
    else
    {
        delete group->m_Data;
        delete group;
    }
}

// Must run only when no mix is in progress, since the mixer could still be using these objects.
// They have already left the live lists, so nothing is unlinked here.
void System::Impl::FreeGraveyard()
{
    for (Sound* s : deadSounds)
    {
        delete s->m_Data;
        delete s;
    }
    deadSounds.clear();
    for (ChannelGroup* g : deadGroups)
    {
        delete g->m_Data;
        delete g;
    }
    deadGroups.clear();
    for (DSP* d : deadDSPs)
    {
        delete d->m_Data;
        delete d;
    }
    deadDSPs.clear();
}

// ---- groups

Result ChannelGroup::release()
{
    System::Impl* impl = m_Data->system->GetImpl();
    Guard guard(impl->lock);
    if (this == impl->master)
        return kErrInvalidParam;
    impl->FreeGroup(this);
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    Guard guard(m_Data->system->GetImpl()->lock);
    if (!std::isfinite(volume))
        return kErrInvalidParam;
    // Only negative values are clamped. A group may go above 1 and amplify, whereas a channel's
    // volume is limited to 1.
    m_Data->volume = std::max(0.0f, volume);
    return kOK;
}

Result ChannelGroup::getVolume(float* volume) const
{
    Guard guard(m_Data->system->GetImpl()->lock);
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = m_Data->volume;
    return kOK;
}

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    System::Impl* impl = m_Data->system->GetImpl();
    Guard guard(impl->lock);
    if (child == nullptr || child == this || child == impl->master || child->m_Data->system != m_Data->system)
        return kErrInvalidParam;
    // No cycles: this group must not hang under the child.
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Data->parent)
        if (up == child)
            return kErrInvalidParam;
    // A group has one parent at a time, so adding it here moves it from its old place.
    impl->DetachGroup(child);
    child->m_Data->parent = this;
    m_Data->children.push_back(child);
    return kOK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** parent) const
{
    Guard guard(m_Data->system->GetImpl()->lock);
    if (parent == nullptr)
        return kErrInvalidParam;
    *parent = m_Data->parent;
    return kOK;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    System::Impl* impl = m_Data->system->GetImpl();
    Guard guard(impl->lock);
    if (dsp == nullptr || dsp->m_Data->dead)
        return kErrInvalidHandle;
    // Stops any channel recorded for the DSP and removes it from its former group, so it is never
    // in two chains. Adding it again to the same group moves it to the end.
    impl->RemoveDSP(dsp);
    dsp->m_Data->group = this;
    m_Data->dsps.push_back(dsp);
    return kOK;
}

Result ChannelGroup::getName(char* name, int length) const
{
    Guard guard(m_Data->system->GetImpl()->lock);
    if (name == nullptr || length < 1)
        return kErrInvalidParam;
    std::strncpy(name, m_Data->name.c_str(), static_cast<size_t>(length) - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    // With a length of 4, "master" comes back as "mas".
    name[length - 1] = 0;
    return kOK;
}

// ---- DSPs

Result DSP::release()
{
    System::Impl* impl = m_Data->system->GetImpl();
    Guard guard(impl->lock);
    if (m_Data->dead)
        return kErrInvalidHandle;
    // FreeDSP may delete the data at once, so a callback running on another thread must finish
    // first. When called from the DSP's own callback this returns without waiting.
    impl->WaitIdle(guard, m_Data->busy, m_Data->busyThread);
    impl->FreeDSP(this);
    return kOK;
}

Result DSP::remove()
{
    System::Impl* impl = m_Data->system->GetImpl();
    Guard guard(impl->lock);
    impl->RemoveDSP(this);
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    Guard guard(m_Data->system->GetImpl()->lock);
    m_Data->bypass = bypass;
    return kOK;
}

Result DSP::setBufferCallback(DSPBufferCallback callback)
{
    Guard guard(m_Data->system->GetImpl()->lock);
    m_Data->buffer = callback;
    return kOK;
}

Result DSP::getBypass(bool* bypass) const
{
    Guard guard(m_Data->system->GetImpl()->lock);
    if (bypass == nullptr)
        return kErrInvalidParam;
    *bypass = m_Data->bypass;
    return kOK;
}

Result DSP::setUserData(void* data)
{
    Guard guard(m_Data->system->GetImpl()->lock);
    m_Data->userData = data;
    return kOK;
}

Result DSP::getUserData(void** data) const
{
    Guard guard(m_Data->system->GetImpl()->lock);
    if (data == nullptr)
        return kErrInvalidParam;
    *data = m_Data->userData;
    return kOK;
}

// ---- channels

#define HALVO_KIT_SLOT(constness)                                                                         \
    if (m_System == nullptr)                                                                              \
        return kErrInvalidHandle;                                                                         \
    Guard guard(m_System->m_Impl->lock);                                                                  \
    constness ChannelSlot* slot = m_System->m_Impl->Find(m_Index, m_Generation);                          \
    if (slot == nullptr)                                                                                  \
        return kErrInvalidHandle;

Result Channel::stop()
{
    // The macro declares guard and slot in this scope: it holds the lock until the method ends and
    // returns kErrInvalidHandle for an empty or stale handle.
    HALVO_KIT_SLOT()
    m_System->m_Impl->FreeSlot(*slot);
    return kOK;
}

Result Channel::setPaused(bool paused)
{
    HALVO_KIT_SLOT()
    slot->paused = paused;
    return kOK;
}

Result Channel::getPaused(bool* paused) const
{
    HALVO_KIT_SLOT(const)
    if (paused == nullptr)
        return kErrInvalidParam;
    *paused = slot->paused;
    return kOK;
}

Result Channel::setVolume(float volume)
{
    HALVO_KIT_SLOT()
    if (!std::isfinite(volume))
        return kErrInvalidParam;
    // Out-of-range values are clamped without an error, so 1.7 is stored as 1. NaN has to be
    // refused above because clamping does not handle it reliably.
    slot->volume = std::max(0.0f, std::min(1.0f, volume));
    return kOK;
}

Result Channel::getVolume(float* volume) const
{
    HALVO_KIT_SLOT(const)
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = slot->volume;
    return kOK;
}

Result Channel::setFrequency(float frequency)
{
    HALVO_KIT_SLOT()
    if (!std::isfinite(frequency))
        return kErrInvalidParam;
    // Negative rates would play backwards; this mixer plays them at their size forwards.
    slot->frequency = std::min(std::fabs(frequency), 16.0f * kOutputRate);
    return kOK;
}

Result Channel::getFrequency(float* frequency) const
{
    HALVO_KIT_SLOT(const)
    if (frequency == nullptr)
        return kErrInvalidParam;
    *frequency = slot->frequency;
    return kOK;
}

Result Channel::setPan(float pan)
{
    HALVO_KIT_SLOT()
    if (!std::isfinite(pan))
        return kErrInvalidParam;
    slot->pan = std::max(-1.0f, std::min(1.0f, pan));
    return kOK;
}

Result Channel::setDelay(int type, uint32_t high, uint32_t low)
{
    HALVO_KIT_SLOT()
    if (type != 1)
        return kErrInvalidParam;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High 1
    // and low 48000 give 4295015296.
    slot->startClock = (uint64_t(high) << 32) | low;
    return kOK;
}

Result Channel::getDelay(int type, uint32_t* high, uint32_t* low) const
{
    HALVO_KIT_SLOT(const)
    if (type != 1 || high == nullptr || low == nullptr)
        return kErrInvalidParam;
    *high = static_cast<uint32_t>(slot->startClock >> 32);
    *low = static_cast<uint32_t>(slot->startClock);
    return kOK;
}

Result Channel::setMute(bool mute)
{
    HALVO_KIT_SLOT()
    slot->mute = mute;
    return kOK;
}

Result Channel::setPriority(int priority)
{
    // Higher numbers are less important here: Play steals the slot with the largest value when all
    // are taken.
    HALVO_KIT_SLOT()
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    slot->priority = priority;
    return kOK;
}

Result Channel::setPosition(uint32_t position, TimeUnit unit)
{
    HALVO_KIT_SLOT()
    if (unit != kTimeUnitPCM)
        return kErrInvalidParam;
    Sound* sound = slot->sound;
    // A channel that plays a DSP has no timeline, so only a return to zero is accepted, and it
    // does nothing.
    if (sound == nullptr)
        return position == 0 ? kOK : kErrInvalidParam;
    Sound::Data& d = *sound->m_Data;
    // With 1000 frames the last valid position is 999. The check is skipped when the length is
    // zero and for user streams.
    if (d.frames != 0 && position >= d.frames && !d.userStream)
        return kErrInvalidParam;
    slot->position = position;
    // Lets a channel that had reached its end play again from the new position.
    slot->ended = false;
    if (slot->decoder)
        slot->decoder->Seek(position);
    else if (d.streamDecoder)
        d.streamDecoder->Seek(position);
    // The converter keeps some past input for its filter. Without a reset, sound from the old
    // position would leak into the new one; the linear resampler is reset alongside it.
    if (slot->src != nullptr)
        src_reset(slot->src);
    slot->linear.Reset();
    if (d.userStream && d.setPosition != nullptr)
    {
        // The script's set-position callback runs without the lock.
        d.busy += 1;
        guard.unlock();
        d.setPosition(sound, 0, position, kTimeUnitPCM);
        guard.lock();
        d.busy -= 1;
        m_System->m_Impl->idle.notify_all();
    }
    return kOK;
}

Result Channel::getPosition(uint32_t* position, TimeUnit unit) const
{
    HALVO_KIT_SLOT(const)
    if (position == nullptr || unit != kTimeUnitPCM)
        return kErrInvalidParam;
    *position = static_cast<uint32_t>(slot->position);
    return kOK;
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    HALVO_KIT_SLOT()
    if (group == nullptr)
        group = m_System->m_Impl->master;
    // A group from another system is refused, since it is guarded by a different lock and freed on
    // its own schedule.
    if (group->m_Data->dead || group->m_Data->system != m_System)
        return kErrInvalidHandle;
    slot->group = group;
    return kOK;
}

Result Channel::getChannelGroup(ChannelGroup** group) const
{
    HALVO_KIT_SLOT(const)
    if (group == nullptr)
        return kErrInvalidParam;
    *group = slot->group;
    return kOK;
}

namespace
{
// Rejects NaN and infinity, which would otherwise spread through later distance and angle
// calculations.
bool Finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    HALVO_KIT_SLOT()
    if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)))
        return kErrInvalidParam;
    if (position)
        slot->position3D = *position;
    if (velocity)
        slot->velocity3D = *velocity;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    HALVO_KIT_SLOT()
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    slot->minDistance = minDistance;
    slot->maxDistance = maxDistance;
    return kOK;
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    HALVO_KIT_SLOT()
    if (!(insideAngle >= 0.0f && insideAngle <= 360.0f) || !(outsideAngle >= insideAngle && outsideAngle <= 360.0f) ||
        !(outsideVolume >= 0.0f && outsideVolume <= 1.0f))
        return kErrInvalidParam;
    slot->coneInside = insideAngle;
    slot->coneOutside = outsideAngle;
    slot->coneOutsideVolume = outsideVolume;
    return kOK;
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    HALVO_KIT_SLOT()
    if (orientation == nullptr || !Finite(*orientation))
        return kErrInvalidParam;
    slot->coneOrientation = *orientation;
    return kOK;
}

Result Channel::set3DSpread(float degrees)
{
    HALVO_KIT_SLOT()
    if (!(degrees >= 0.0f && degrees <= 360.0f))
        return kErrInvalidParam;
    slot->spread = degrees;
    return kOK;
}

Result Channel::set3DPanLevel(float level)
{
    HALVO_KIT_SLOT()
    if (!(level >= 0.0f && level <= 1.0f))
        return kErrInvalidParam;
    // Sets the blend used in getMixLevels: 0 keeps the channel's own pan and full gain, 1 uses
    // only the 3D values, and numbers between mix the two.
    slot->panLevel = level;
    return kOK;
}

Result Channel::set3DDopplerLevel(float level)
{
    HALVO_KIT_SLOT()
    if (!(level >= 0.0f && level <= 5.0f))
        return kErrInvalidParam;
    slot->dopplerLevel = level;
    return kOK;
}

Result Channel::isPlaying(bool* playing) const
{
    HALVO_KIT_SLOT(const)
    if (playing == nullptr)
        return kErrInvalidParam;
    *playing = !slot->ended;
    return kOK;
}

// Loop mode and 2D/3D mode are changed independently, and a pair with no bit given keeps its
// value. Passing only kModeLoopNormal to a 3D channel with looping off gives a looping channel
// that is still 3D.
Result Channel::setMode(uint32_t mode)
{
    HALVO_KIT_SLOT()
    uint32_t next = slot->mode;
    if (mode & (kModeLoopOff | kModeLoopNormal))
        next = (next & ~(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    if (mode & (kMode2D | kMode3D))
        next = (next & ~(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
    slot->mode = next;
    return kOK;
}

Result Channel::getMode(uint32_t* mode) const
{
    HALVO_KIT_SLOT(const)
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = slot->mode;
    return kOK;
}

Result Channel::setUserData(void* data)
{
    HALVO_KIT_SLOT()
    slot->userData = data;
    return kOK;
}

Result Channel::getUserData(void** data) const
{
    HALVO_KIT_SLOT(const)
    if (data == nullptr)
        return kErrInvalidParam;
    *data = slot->userData;
    return kOK;
}

// Works out the left and right levels from the stored slot values. Mute and group volume are not
// part of the result.
Result Channel::getMixLevels(float* left, float* right, float* frequency) const
{
    HALVO_KIT_SLOT(const)
    const bool is3D = (slot->mode & kMode3D) != 0;
    const float level = is3D ? slot->panLevel : 0.0f;
    const float gain = (1.0f - level) + level * slot->gain3D;
    const float pan = (1.0f - level) * slot->pan + level * slot->pan3D;
    // Maps pan from -1..1 to 0..pi/2, so the squares of cosine and sine sum to 1 and loudness
    // stays even across the range. At volume 0.5, level 0.5, gain3D 0.4, pan 0 and pan3D 1, gain
    // is 0.7, pan is 0.5, and left and right come to about 0.134 and 0.323.
    const float angle = (pan + 1.0f) * 0.78539816f;
    if (left)
        *left = slot->volume * gain * std::cos(angle);
    if (right)
        *right = slot->volume * gain * std::sin(angle);
    if (frequency)
        *frequency = slot->frequency * (is3D ? slot->doppler : 1.0f);
    return kOK;
}
#undef HALVO_KIT_SLOT
} // namespace AudioKit
