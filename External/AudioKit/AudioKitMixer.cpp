// The mixer: channel sources, resampling, pans and gains, the group tree with its DSP chains, and the
// 3D state that System::update works out.

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Mixes one block of interleaved float output. MixBlock clears the group buffers, has MixChannel
// pull and convert each playing slot's source through ReadSource and add it to its group, then
// runs the group tree from the leaves up and writes the master to the output. Update3D works out,
// apart from the mixing, the gain, pan and doppler per slot that MixChannel later blends in.
// Everything shares the slots and the kit's lock; the lock is let go around DSP and user stream
// callbacks, so state read before such a call is checked again after it.
thread_local System::Impl* t_MixImpl = nullptr;
// The converters hand back only the slot pointer, so MixChannel leaves the mixer and the slot's
// generation here for the length of a conversion. The generation lets ReadSource notice that the
// slot was given to another sound in the meantime.
thread_local uint32_t t_MixGeneration = 0;

const long kSourceChunk = 256;

// Feeds LinearResampler. Outside a conversion t_MixImpl is null and the answer is 0 frames, which
// the resampler takes as the end of the input.
size_t PullForLinear(void* data, float* out, size_t frames)
{
    ChannelSlot& slot = *static_cast<ChannelSlot*>(data);
    return t_MixImpl != nullptr ? t_MixImpl->ReadSource(slot, t_MixGeneration, out, frames) : 0;
}

// Runs a DSP's callbacks with the lock let go, the DSP marked busy on this thread meanwhile.
template <class Callbacks> void RunUnlocked(System::Impl& impl, DSP::Data& d, Callbacks callbacks)
{
    // Counted before the lock goes, so that a thread taking the lock during the callback already
    // sees the DSP as in use. The lock must be held exactly once here: a recursive mutex held
    // twice would stay locked through the callback.
    d.busy += 1;
    d.busyThread = std::this_thread::get_id();
    impl.lock.unlock();
    callbacks();
    impl.lock.lock();
    d.busy -= 1;
    // The count fell under the lock again, so a thread woken here reads the new value.
    impl.idle.notify_all();
}

// MixChannel handles kResamplerLinear before it calls this, so every method without its own case
// gets the fastest sinc converter.
int SincConverter(Resampler method)
{
    switch (method)
    {
    case kResamplerSincBest:
        return SRC_SINC_BEST_QUALITY;
    case kResamplerSincMedium:
        return SRC_SINC_MEDIUM_QUALITY;
    default:
        return SRC_SINC_FASTEST;
    }
}

// libsamplerate calls this whenever it runs out of input. It takes a pointer to the samples rather
// than a copy, so they live in the slot's srcInput, which has to stay unchanged until the next
// call. An answer of 0 means the input has ended.
long ResampleInput(void* data, float** samples)
{
    ChannelSlot& slot = *static_cast<ChannelSlot*>(data);
    const int channels = slot.sound != nullptr ? slot.sound->m_Data->channels : kOutputChannels;
    slot.srcInput.resize(static_cast<size_t>(kSourceChunk) * static_cast<size_t>(channels));
    *samples = slot.srcInput.data();
    if (t_MixImpl == nullptr)
        return 0;
    return static_cast<long>(t_MixImpl->ReadSource(slot, t_MixGeneration, slot.srcInput.data(), kSourceChunk));
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Sub(const Vector& a, const Vector& b)
{
    return Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Vector& v)
{
    return std::sqrt(Dot(v, v));
}

// Children go before their parent, so the group passed in comes last. MixBlock relies on this: a
// group's buffer has received all its children before its own DSPs run.
void PostOrder(ChannelGroup* group, std::vector<ChannelGroup*>& out)
{
    for (ChannelGroup* child : group->m_Data->children)
        PostOrder(child, out);
    out.push_back(group);
}
} // namespace

size_t System::Impl::ReadSource(ChannelSlot& slot, uint32_t generation, float* out, size_t frames)
{
    // A freed or reused slot gives no frames, so a converter still pulling for the old sound sees
    // an end instead of the new sound's samples.
    if (!slot.used || slot.generation != generation)
        return 0;
    const bool loop = (slot.mode & kModeLoopNormal) != 0;
    if (slot.dsp != nullptr)
    {
        DSP* dsp = slot.dsp;
        DSP::Data& d = *dsp->m_Data;
        const size_t count = frames * kOutputChannels;
        // Silence first: a bypassed DSP, or one without a read callback, plays as an endless
        // silent source and does not end its channel.
        std::fill(out, out + count, 0.0f);
        if (d.bypass || d.read == nullptr)
            return frames;
        if (d.buffer != nullptr)
        {
            const float* result = nullptr;
            // A false answer means that the DSP offered no buffer of its own, and the code below
            // runs it on separate buffers. A null result with a true answer means that its read
            // failed, and the silence already in out stands.
            if (RunInPlace(dsp, nullptr, count, static_cast<uint32_t>(frames), &result))
            {
                if (result != nullptr)
                    std::copy(result, result + count, out);
                return slot.used && slot.generation == generation ? frames : 0;
            }
        }
        dspInput.assign(count, 0.0f);
        std::vector<float> in(dspInput);
        RunUnlocked(*this, d,
                    [&]
                    {
                        DSPState state = {dsp};
                        d.read(&state, in.data(), out, static_cast<unsigned>(frames), kOutputChannels,
                               kOutputChannels);
                    });
        return slot.used && slot.generation == generation ? frames : 0;
    }
    Sound* sound = slot.sound;
    if (sound == nullptr)
        return 0;
    Sound::Data& d = *sound->m_Data;
    const int channels = d.channels;
    size_t done = 0;
    int emptyReads = 0;
    // Two empty reads in a row end the loop. The first may just be the end of a looping sound,
    // which rewinds below; a second straight after the rewind means there is nothing to play, and
    // without this limit an empty looping sound would spin forever.
    while (done < frames && emptyReads < 2)
    {
        float* dst = out + done * static_cast<size_t>(channels);
        size_t got = 0;
        const size_t want = frames - done;
        if (!d.pcm.empty())
        {
            if (slot.position >= d.frames)
                got = 0;
            else
            {
                // Stops at the sound's last frame. With 1000 frames, position 900 and 256 wanted,
                // it takes 100, and the next pass finds the end.
                got = static_cast<size_t>(std::min<uint64_t>(want, d.frames - slot.position));
                const int bytes = BytesPerSample(d.format);
                ToFloat(d.pcm.data() + slot.position * static_cast<uint64_t>(channels) * bytes, d.format, dst,
                        got * static_cast<size_t>(channels));
            }
        }
        else if (slot.decoder)
            got = slot.decoder->Read(dst, want);
        else if (d.streamDecoder)
            got = d.streamDecoder->Read(dst, want);
        else if (d.userStream)
        {
            if (d.frames != 0 && slot.position >= d.frames && !loop)
                got = 0;
            else
            {
                const size_t frameBytes = 4u * static_cast<size_t>(channels);
                // One callback gets at most the decode buffer's worth of frames but at least one,
                // so the loop moves on even when the buffer is smaller than a frame.
                size_t n = std::min<size_t>(want, std::max<size_t>(1, d.decodeBufferBytes / frameBytes));
                if (d.frames != 0 && !loop)
                    n = static_cast<size_t>(std::min<uint64_t>(n, d.frames - slot.position));
                // What the callback leaves unwritten plays as silence, since all n frames count as
                // read whatever it does.
                std::fill(dst, dst + n * static_cast<size_t>(channels), 0.0f);
                if (d.read != nullptr)
                {
                    // Keeps the sound alive while the lock is open: Sound::release passes this
                    // count to WaitIdle before it frees anything.
                    d.busy += 1;
                    lock.unlock();
                    d.read(sound, dst, static_cast<unsigned>(n * frameBytes));
                    lock.lock();
                    d.busy -= 1;
                    idle.notify_all();
                    // The slot may have been stopped or reused during the callback. Its position
                    // then belongs to someone else and must not be moved, and this block is not
                    // counted.
                    if (!slot.used || slot.generation != generation)
                        return done;
                }
                got = n;
            }
        }
        if (got > 0)
        {
            done += got;
            slot.position += got;
            emptyReads = 0;
            // A looping user stream wraps its position without a rewind: with 1000 frames, 990
            // plus a read of 24 gives 1014, which becomes 14.
            if (d.userStream && loop && d.frames != 0 && slot.position >= d.frames)
                slot.position %= d.frames;
            continue;
        }
        if (!loop)
            break;
        // At the end of a looping sound: back to its start.
        emptyReads += 1;
        slot.position = 0;
        if (slot.decoder)
            slot.decoder->Seek(0);
        else if (d.streamDecoder)
            d.streamDecoder->Seek(0);
    }
    return done;
}

// Adds one slot's share of the block to its group's buffer. Answers false when the channel is
// finished, on which MixBlock frees the slot; true keeps it, even if it added nothing.
bool System::Impl::MixChannel(ChannelSlot& slot, uint32_t index, uint32_t frames)
{
    (void)index;
    uint32_t offset = 0;
    // A delayed start is exact to the frame. With the clock at 1000, a block of 512 and a start at
    // 1100, the first 100 frames stay untouched and 412 are mixed; a start at 1512 or later leaves
    // the whole block alone.
    if (slot.startClock > clock)
    {
        if (slot.startClock >= clock + frames)
            return true;
        offset = static_cast<uint32_t>(slot.startClock - clock);
    }
    const uint32_t count = frames - offset;
    const int channels = slot.sound != nullptr ? slot.sound->m_Data->channels : kOutputChannels;
    const bool is3D = (slot.mode & kMode3D) != 0;
    const float level = is3D ? slot.panLevel : 0.0f;
    const double rate = double(slot.frequency) * (is3D ? slot.doppler : 1.0);
    const uint32_t generation = slot.generation;

    channelScratch.resize(static_cast<size_t>(count) * static_cast<size_t>(channels));
    size_t got = 0;
    // A rate of zero or less holds the channel: the block counts as full so the slot lives on, but
    // nothing is read and the position stays where it is.
    if (rate <= 0.0)
        got = count;
    else if (std::fabs(rate - outputRate) < 1e-6)
    {
        // Without conversion the old converter's history would be stale by the time the rate
        // changes again, so it goes now.
        DropConverters(slot);
        got = ReadSource(slot, generation, channelScratch.data(), count);
    }
    else
    {
        // Output frames per input frame, kept within the 1/256 to 256 that libsamplerate accepts.
        // A 24000 Hz source on a 48000 Hz output gives 2, and the linear converter gets the
        // inverse, a step of 0.5 input frames.
        const double ratio = std::max(1.0 / 256.0, std::min(256.0, outputRate / rate));
        t_MixImpl = this;
        t_MixGeneration = generation;
        if (resampler == kResamplerLinear)
        {
            // True on the first linear block and after a switch from a sinc converter; both start
            // with a clean state. Later blocks keep it, which makes them join without a break.
            if (slot.src != nullptr || !slot.linearInUse)
            {
                DropConverters(slot);
                slot.linearInUse = true;
            }
            got = slot.linear.Process(channels, 1.0 / ratio, channelScratch.data(), count, &PullForLinear, &slot);
        }
        else
        {
            const int method = SincConverter(resampler);
            // A converter is tied to its method, so a change of resampler drops the old one and a
            // new one is made below.
            if (slot.linearInUse || (slot.src != nullptr && slot.srcMethod != method))
                DropConverters(slot);
            if (slot.src == nullptr)
            {
                int error = 0;
                slot.src = src_callback_new(&ResampleInput, method, channels, &error, &slot);
                slot.srcMethod = method;
                if (slot.src == nullptr)
                {
                    t_MixImpl = nullptr;
                    // With no converter the channel cannot play; false makes MixBlock free the
                    // slot.
                    return false;
                }
            }
            const long made = src_callback_read(slot.src, ratio, count, channelScratch.data());
            got = made > 0 ? static_cast<size_t>(made) : 0;
        }
        t_MixImpl = nullptr;
    }
    // The slot was stopped or taken over while a callback ran. The samples are thrown away, and
    // the answer is true so that MixBlock does not free the slot's new owner.
    if (!slot.used || slot.generation != generation)
        return true;
    // The scratch buffer still holds an earlier channel's samples, so a held channel needs it
    // cleared.
    if (rate <= 0.0)
        std::fill(channelScratch.begin(), channelScratch.end(), 0.0f);

    // The level blends between the 2D values (0) and the 3D ones (1). At 0.5 with gain3D 0.2, the
    // volume is scaled by 0.5 + 0.1 = 0.6. A muted channel is still read, so its position keeps
    // moving.
    const float gain = slot.mute ? 0.0f : slot.volume * ((1.0f - level) + level * slot.gain3D);
    const float pan = (1.0f - level) * slot.pan + level * slot.pan3D;
    ChannelGroup* group = slot.group != nullptr && !slot.group->m_Data->dead ? slot.group : master;
    std::vector<float>& buffer = group->m_Data->buffer;
    float* dst = buffer.data() + static_cast<size_t>(offset) * kOutputChannels;
    const float* src = channelScratch.data();
    if (channels == 1)
    {
        // Constant-power pan: -1 to 1 maps to 0 to a quarter turn. At the centre both sides get
        // about 0.707, and at -1 the left gets all and the right nothing.
        const float angle = (pan + 1.0f) * 0.785398163f;
        const float l = gain * std::cos(angle);
        const float r = gain * std::sin(angle);
        for (size_t i = 0; i < got; ++i)
        {
            dst[2 * i] += src[i] * l;
            dst[2 * i + 1] += src[i] * r;
        }
    }
    else
    {
        // Stereo balance; further channels fold onto the two sides.
        const float fold = channels > 2 ? 2.0f / channels : 1.0f;
        // Balance only turns the far side down: a pan of 0.5 leaves the right at full and halves
        // the left. Even channels go left and odd ones right, so with six channels each side sums
        // three, each scaled by 2/6.
        const float l = gain * fold * std::min(1.0f, 1.0f - pan);
        const float r = gain * fold * std::min(1.0f, 1.0f + pan);
        for (size_t i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                dst[2 * i + (c & 1)] += src[i * channels + c] * ((c & 1) ? r : l);
    }
    // A source that gave fewer frames than asked has ended.
    return got >= count;
}

// Runs a DSP inside the buffer it supplies itself, with input copied there first, or silence when
// input is null. Answers false if it supplies none; result is set only when the read succeeded,
// and points into the DSP's own memory.
bool System::Impl::RunInPlace(DSP* dsp, const float* input, size_t samples, uint32_t frames, const float** result)
{
    DSP::Data& d = *dsp->m_Data;
    float* own = nullptr;
    Result read = kOK;
    RunUnlocked(*this, d,
                [&]
                {
                    DSPState state = {dsp};
                    own = d.buffer(&state, static_cast<unsigned>(samples));
                    if (own == nullptr)
                        return;
                    if (input != nullptr)
                        std::copy(input, input + samples, own);
                    else
                        std::fill(own, own + samples, 0.0f);
                    read = d.read(&state, own, own, frames, kOutputChannels, kOutputChannels);
                });
    *result = own != nullptr && read == kOK ? own : nullptr;
    return own != nullptr;
}

// Leaves the slot as if it had never been converted. It is also what makes a switch between the
// linear and the sinc converters start clean.
void System::Impl::DropConverters(ChannelSlot& slot)
{
    if (slot.src != nullptr)
        src_delete(slot.src);
    slot.src = nullptr;
    slot.srcMethod = -1;
    slot.linear.Reset();
    slot.linearInUse = false;
}

// Must be entered with the lock held once, as it is let go around callbacks. While inMix is set,
// FreeSound queues sounds instead of deleting them, because this call may still have pointers to
// them.
void System::Impl::MixBlock(float* out, uint32_t frames)
{
    inMix = true;
    mixThread = std::this_thread::get_id();
    const size_t samples = static_cast<size_t>(frames) * kOutputChannels;
    master->m_Data->buffer.assign(samples, 0.0f);
    for (ChannelGroup* group : groups)
        group->m_Data->buffer.assign(samples, 0.0f);

    for (size_t i = 0; i < slots.size(); ++i)
    {
        ChannelSlot& slot = slots[i];
        if (!slot.used || slot.paused)
            continue;
        // Tells a stop during a callback that the slot's converter is in use further up this
        // stack. The stop then shows up as freeRequested, and the resources are released below,
        // after MixChannel has returned.
        slot.mixing = true;
        const bool more = MixChannel(slot, static_cast<uint32_t>(i), frames);
        slot.mixing = false;
        if (slot.freeRequested)
            ReleaseSlotResources(slot);
        else if (!more && slot.used)
            FreeSlot(slot);
    }

    std::vector<ChannelGroup*> order;
    PostOrder(master, order);
    for (ChannelGroup* group : order)
    {
        if (group->m_Data->dead)
            continue;
        // A copy, because a callback may change the group's chain while the lock is open. For the
        // same reason the test below looks at each DSP's state and group again.
        const std::vector<DSP*> chain = group->m_Data->dsps;
        for (DSP* dsp : chain)
        {
            DSP::Data& d = *dsp->m_Data;
            if (d.dead || d.bypass || d.read == nullptr || d.group != group || group->m_Data->dead)
                continue;
            std::vector<float>& buffer = group->m_Data->buffer;
            if (d.buffer != nullptr)
            {
                const float* result = nullptr;
                if (RunInPlace(dsp, buffer.data(), samples, frames, &result))
                {
                    // On a failed read the group's buffer stays as it was, so the signal passes by
                    // that DSP unchanged.
                    if (result != nullptr && !group->m_Data->dead)
                        std::copy(result, result + samples, group->m_Data->buffer.begin());
                    continue;
                }
            }
            dspInput.assign(buffer.begin(), buffer.end());
            // Starts as a copy of the input, so a DSP that writes nothing lets the signal through.
            std::vector<float> outBuffer(buffer);
            RunUnlocked(*this, d,
                        [&]
                        {
                            DSPState state = {dsp};
                            d.read(&state, dspInput.data(), outBuffer.data(), frames, kOutputChannels,
                                   kOutputChannels);
                        });
            if (!group->m_Data->dead)
                group->m_Data->buffer.swap(outBuffer);
        }
        if (group->m_Data->dead)
            continue;
        const float volume = group->m_Data->volume;
        const std::vector<float>& buffer = group->m_Data->buffer;
        if (group == master)
        {
            // The master comes last and overwrites out; every other group adds to its parent,
            // scaled by its own volume.
            for (size_t i = 0; i < samples; ++i)
                out[i] = buffer[i] * volume;
            continue;
        }
        ChannelGroup* parent = group->m_Data->parent;
        if (parent == nullptr || parent->m_Data->dead)
            continue;
        std::vector<float>& into = parent->m_Data->buffer;
        for (size_t i = 0; i < samples; ++i)
            into[i] += buffer[i] * volume;
    }

    if (wavFile != nullptr)
    {
        // Follows the header that OpenOutput wrote; CloseOutput later puts the frame count into
        // that header.
        fwrite(out, sizeof(float), samples, wavFile);
        wavFrames += frames;
    }
    clock += frames;
    inMix = false;
    // After inMix is cleared, when this block no longer uses its pointers to slots, groups and
    // DSPs.
    FreeGraveyard();
}

// Fills in gain3D, pan3D and doppler for 3D slots. MixChannel picks them up on its next block, so
// they change in steps from block to block.
void System::Impl::Update3D()
{
    // Up (0,1,0) and forward (0,0,1) give right (1,0,0). If the two are parallel the product is
    // near zero, and so is every pan.
    Vector right = Cross(listenerUp, listenerForward);
    const float rightLength = Length(right);
    if (rightLength > 1e-6f)
        right = Vector{right.x / rightLength, right.y / rightLength, right.z / rightLength};
    for (size_t i = 0; i < slots.size(); ++i)
    {
        ChannelSlot& slot = slots[i];
        if (!slot.used || (slot.mode & kMode3D) == 0)
            continue;
        const Vector toSource = Sub(slot.position3D, listenerPosition);
        const float distance = Length(toSource);
        float gain;
        const bool custom = slot.sound != nullptr ? (slot.sound->m_Data->mode & kMode3DCustomRolloff) != 0 : true;
        if (custom && rolloff != nullptr)
        {
            // The callback may call back into the kit (the lock is recursive).
            const uint32_t generation = slot.generation;
            gain = rolloff(System::MakeChannel(self, static_cast<uint32_t>(i), generation), distance);
            if (!slot.used || slot.generation != generation)
                continue;
        }
        else
            gain = distance <= slot.minDistance ? 1.0f : slot.minDistance / distance;
        // A custom rolloff may answer NaN or infinity; either becomes silence before the clamp.
        if (!std::isfinite(gain))
            gain = 0.0f;
        gain = std::max(0.0f, std::min(1.0f, gain));

        float pan = 0.0f;
        float cone = 1.0f;
        float doppler = 1.0f;
        // A source at the listener's own position has no direction, so it stays centred, outside
        // any cone effect and without doppler.
        if (distance > 1e-6f)
        {
            const Vector dir = Vector{toSource.x / distance, toSource.y / distance, toSource.z / distance};
            pan = Dot(dir, right);
            // Spread widens the source until, at 180 degrees, it sits in the middle.
            pan *= 1.0f - slot.spread / 180.0f;
            pan = std::max(-1.0f, std::min(1.0f, pan));
            const float orientationLength = Length(slot.coneOrientation);
            if ((slot.coneInside < 360.0f || slot.coneOutside < 360.0f) && orientationLength > 1e-6f)
            {
                const float c = -Dot(dir, slot.coneOrientation) / orientationLength;
                // The cone angles are full widths, so the angle off the axis is doubled: a
                // listener 45 degrees off the axis counts as 90. The clamp keeps rounding errors
                // from taking acos out of its range.
                const float angle = 2.0f * std::acos(std::max(-1.0f, std::min(1.0f, c))) * 57.2957795f;
                if (angle <= slot.coneInside)
                    cone = 1.0f;
                else if (angle >= slot.coneOutside)
                    cone = slot.coneOutsideVolume;
                else
                {
                    // Linear between the two cones, where outside is larger than inside. With 90
                    // and 180, an angle of 135 gives t = 0.5; an outside volume of 0.2 then makes
                    // the cone 0.6.
                    const float t = (angle - slot.coneInside) / (slot.coneOutside - slot.coneInside);
                    cone = 1.0f + t * (slot.coneOutsideVolume - 1.0f);
                }
            }
            // Source-to-listener unit vector; speeds along it, scaled by the level and the system's scale.
            const Vector u = Vector{-dir.x, -dir.y, -dir.z};
            const float scale = slot.dopplerLevel * dopplerScale;
            const float vs = Dot(slot.velocity3D, u) * scale;
            const float vl = Dot(listenerVelocity, u) * scale;
            const float c0 = kSpeedOfSound;
            // A source approaching at half the speed of sound gives 1 / 0.5 = 2, twice the pitch;
            // a listener fleeing at that speed gives 0.5. The floor of a tenth keeps the division
            // finite and positive at or above the speed of sound.
            const float numerator = std::max(0.1f * c0, c0 - vl);
            const float denominator = std::max(0.1f * c0, c0 - vs);
            doppler = numerator / denominator;
        }
        slot.gain3D = gain * cone;
        slot.pan3D = pan;
        slot.doppler = doppler;
    }
}
} // namespace AudioKit
