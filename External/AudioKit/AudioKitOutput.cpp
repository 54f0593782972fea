// Outputs: no sound, the WAV writer and PortAudio; the result-code messages; WAV images for tools.

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Takes mixed blocks to where they are heard or stored, and builds WAV data in memory. OpenOutput
// picks the output: a WAV file that MixBlock appends to, a thread that mixes without pause, or a
// PortAudio stream that calls DeviceCallback; CloseOutput stops whichever runs and completes the
// file. The file and the memory images share WavHeader, whose fields are stored low byte first
// whatever the machine's own order. The mixing threads and the caller share the mixer's state
// under its lock.
void Put32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

void Put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// A 44-byte RIFF header: format 3 (float) or 1 (PCM).
void WavHeader(unsigned char* h, uint64_t frames, int channels, int rate, int bits)
{
    // Two channels of 32 bits make 8 bytes per frame; at 48000 Hz the byte rate further down is
    // then 384000.
    const uint32_t bytesPerFrame = static_cast<uint32_t>(channels * bits / 8);
    const uint64_t dataBytes64 = frames * bytesPerFrame;
    const uint32_t dataBytes = dataBytes64 > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(dataBytes64);
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // The length of the format chunk's body, the 16 bytes up to the data tag.
    Put32(h + 16, 16);
    // The format code follows from the bit depth alone: 32 bits always means float, anything else
    // integer PCM.
    Put16(h + 20, bits == 32 ? 3 : 1);
    Put16(h + 22, static_cast<uint16_t>(channels));
    Put32(h + 24, static_cast<uint32_t>(rate));
    Put32(h + 28, static_cast<uint32_t>(rate) * bytesPerFrame);
    Put16(h + 32, static_cast<uint16_t>(bytesPerFrame));
    Put16(h + 34, static_cast<uint16_t>(bits));
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

// PortAudio calls this on its own thread and may ask for any number of frames. MixBlock gets them
// in pieces of at most dspLength: a request for 1200 with a dspLength of 512 is mixed as 512, 512
// and 176.
int DeviceCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* user)
{
    System::Impl* impl = static_cast<System::Impl*>(user);
    float* out = static_cast<float*>(output);
    // Held once for the whole request. MixBlock opens it around DSP and stream callbacks, which
    // works only while this thread holds no second level of the recursive lock.
    std::lock_guard<std::recursive_mutex> guard(impl->lock);
    while (frames > 0)
    {
        const uint32_t block = static_cast<uint32_t>(std::min<unsigned long>(frames, impl->dspLength));
        impl->MixBlock(out, block);
        out += static_cast<size_t>(block) * kOutputChannels;
        frames -= block;
    }
    // Keeps the stream running; it ends only when CloseOutput stops it.
    return paContinue;
}

// PortAudio's host backends talk on stderr while they probe; the probe keeps them quiet.
class QuietStderr
{
public:
    QuietStderr() : m_Saved(-1)
    {
        // Text already buffered has to reach the real stderr before the descriptor is swapped.
        fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0)
            return;
        // Keeps a second descriptor for the real stderr, since dup2 closes the one it replaces.
        // The swap holds for the whole process, so other threads' messages are lost too while this
        // object lives.
        m_Saved = dup(STDERR_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr()
    {
        if (m_Saved < 0)
            return;
        // Sends what was buffered meanwhile to /dev/null; left in the buffer, it would come out on
        // the restored stderr.
        fflush(stderr);
        dup2(m_Saved, STDERR_FILENO);
        close(m_Saved);
    }

private:
    // The descriptor to put back, or -1 when /dev/null could not be opened and nothing was
    // changed.
    int m_Saved;
};
} // namespace

// Counts the devices that can play and remembers the answer; a negative probedDrivers means not
// yet probed. A result of 0 is remembered as well, so a failed start of PortAudio is not tried
// again on each call.
int System::Impl::ProbeDevices()
{
    if (probedDrivers >= 0)
        return probedDrivers;
    // Set before anything can fail, so that the early returns below leave a remembered 0.
    probedDrivers = 0;
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError)
        return 0;
    // Noted as soon as PortAudio is up, even if no device turns up, because CloseOutput owes it a
    // Pa_Terminate from here on.
    portAudioUp = true;
    if (Pa_GetDefaultOutputDevice() == paNoDevice)
        return 0;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Recording-only devices report no output channels and are not counted. A negative device
        // count, PortAudio's way to report an error, simply skips the loop.
        if (info != nullptr && info->maxOutputChannels >= 1)
            probedDrivers += 1;
    }
    return probedDrivers;
}

// Starts the chosen output. Once a thread or a stream runs, MixBlock can be called at any moment,
// so the mixer's buffers and settings must be ready before this call.
Result System::Impl::OpenOutput()
{
    OutputType chosen = output;
    // Probes only in device mode, and falls back to no sound when there is no device, so automatic
    // choice does not fail for lack of hardware. An explicit request for PortAudio does fail in
    // that case.
    if (chosen == kOutputAutoDetect)
        chosen = deviceMode && ProbeDevices() > 0 ? kOutputPortAudio : kOutputNoSound;
    if (chosen == kOutputWavWriter)
    {
        wavFile = fopen(outputFile.c_str(), "wb");
        if (wavFile == nullptr)
            return kErrOutputInit;
        wavFrames = 0;
        unsigned char header[44];
        // A header for zero frames holds the first 44 bytes, so that samples can be appended
        // behind it. The real length is known only at the end, when CloseOutput writes the header
        // again.
        WavHeader(header, 0, kOutputChannels, outputRate, 32);
        fwrite(header, 1, sizeof(header), wavFile);
        return kOK;
    }
    if (chosen == kOutputFreeRunningThread)
    {
        if (!deviceMode)
            return kErrOutputInit;
        stopRunner = false;
        // This thread mixes as fast as it can, not at the pace of playback, and the samples are
        // dropped unless something else picks them up, such as a DSP.
        freeRunner = std::thread(
            [this]()
            {
                std::vector<float> block(static_cast<size_t>(dspLength) * kOutputChannels);
                for (;;)
                {
                    {
                        std::lock_guard<std::recursive_mutex> guard(lock);
                        // Read under the same lock that CloseOutput sets it under, so the thread
                        // stops between two blocks and never inside one.
                        if (stopRunner)
                            return;
                        MixBlock(block.data(), dspLength);
                    }
                    // Outside the lock, to give other threads a chance to take it before the next
                    // block.
                    std::this_thread::yield();
                }
            });
        return kOK;
    }
    if (chosen == kOutputPortAudio)
    {
        if (!deviceMode || ProbeDevices() == 0)
            return kErrOutputInit;
        PaStream* paStream = nullptr;
        QuietStderr quiet;
        // No input channels, float samples and dspLength frames per callback, so a request
        // normally matches one block of the mixer.
        if (Pa_OpenDefaultStream(&paStream, 0, kOutputChannels, paFloat32, outputRate, dspLength, &DeviceCallback,
                                 this) != paNoError)
            return kErrOutputInit;
        if (Pa_StartStream(paStream) != paNoError)
        {
            // The stream was opened but is not yet stored in the member, so CloseOutput would not
            // find it.
            Pa_CloseStream(paStream);
            return kErrOutputInit;
        }
        stream = paStream;
    }
    // The choice of no sound also arrives here, with nothing opened and no thread started.
    return kOK;
}

// Must be called without the lock. The runner and the device callback both need it to finish their
// block, and this function waits for them. The mixing threads stop first, so that none of them
// writes to the WAV file while it is completed and closed.
void System::Impl::CloseOutput()
{
    if (freeRunner.joinable())
    {
        {
            // The inner scope lets the lock go before the join; held across it, the runner could
            // never get in to read stopRunner.
            std::lock_guard<std::recursive_mutex> guard(lock);
            stopRunner = true;
        }
        freeRunner.join();
    }
    if (stream != nullptr)
    {
        // Pa_StopStream waits for running callbacks, after which closing the stream cannot pull it
        // away from under DeviceCallback.
        Pa_StopStream(static_cast<PaStream*>(stream));
        Pa_CloseStream(static_cast<PaStream*>(stream));
        stream = nullptr;
    }
    if (wavFile != nullptr)
    {
        unsigned char header[44];
        // Now with the frames that MixBlock counted. Written at the start of the file, it replaces
        // the 44 bytes from OpenOutput exactly and leaves the samples as they are.
        WavHeader(header, wavFrames, kOutputChannels, outputRate, 32);
        fseek(wavFile, 0, SEEK_SET);
        fwrite(header, 1, sizeof(header), wavFile);
        fclose(wavFile);
        wavFile = nullptr;
    }
    if (portAudioUp)
    {
        Pa_Terminate();
        portAudioUp = false;
        // PortAudio is down, so the old count is void; the next ProbeDevices starts it again.
        probedDrivers = -1;
    }
}

// Builds a complete WAV image from float samples; any depth but 32 becomes 16 bits. 1000 stereo
// frames at 16 bits take 44 + 2000 * 2 = 4044 bytes. The caller owns the memory and gives it back
// through FreeWavBytes.
WavBytes MakeWavBytes(const float* samples, size_t frames, int channels, int rate, int bitsPerSample)
{
    const int bits = bitsPerSample == 32 ? 32 : 16;
    const size_t count = frames * static_cast<size_t>(channels);
    WavBytes bytes;
    bytes.size = 44 + count * static_cast<size_t>(bits / 8);
    bytes.data = new unsigned char[bytes.size];
    WavHeader(bytes.data, frames, channels, rate, bits);
    // FromFloat limits the samples to -1 to 1 and rounds them, so louder input is clipped rather
    // than wrapped.
    FromFloat(samples, bits == 32 ? kFormatPCMFloat : kFormatPCM16, bytes.data + 44, count);
    return bytes;
}

// Clears the record as well, so a second call deletes a null pointer, which does nothing.
void FreeWavBytes(WavBytes& bytes)
{
    delete[] bytes.data;
    bytes.data = nullptr;
    bytes.size = 0;
}

// The code is the index into the table, so the messages must stay in the order of the result
// codes. The strings are static and not to be freed.
const char* ResultText(Result code)
{
    static const char* const kMessages[96] = {
        "No errors.",
        "Tried to call lock a second time before unlock was called.",
        "Tried to call a function on a data type that does not allow this type of functionality.",
        "Error trying to allocate a channel.",
        "The specified channel has been reused to play another sound.",
        "A channel group was given that does not belong to this system.",
        "A Compact Disc operation failed.",
        "A DSP connection was asked for that cannot be made.",
        "A DSP connection would form a loop.",
        "A DSP could not be found in the chain it was asked for.",
        "A DSP format the mixer does not support.",
        "A DSP was given that does not belong to this system.",
        "A DSP was used before it was set up.",
        "An error occurred in a user DSP.",
        "A DSP refused to run.",
        "The DSP type is not supported here.",
        "The DSP's output could not be read.",
        "An error occurred that was not expected inside the kit.",
        "Error loading file.",
        "Could not seek in the file.",
        "The media was removed while the file was read.",
        "End of file: the data ended before it was expected to.",
        "The file is in use by another operation.",
        "File not found.",
        "The file cannot be read from this place.",
        "Unsupported file or audio format.",
        "A header of the file is damaged.",
        "The file names a format version this kit cannot read.",
        "A network connection could not be made.",
        "A network request failed.",
        "The host name could not be found.",
        "A network socket could not be made.",
        "A network read or write timed out.",
        "The kit was not initialized correctly to support this function.",
        "Cannot call this command after the system was initialized.",
        "An error occurred that was not expected inside the kit's interface.",
        "An invalid object handle was used.",
        "An invalid parameter was passed to this function.",
        "An invalid seek position was passed to this function.",
        "An invalid speaker was given for this speaker mode.",
        "The syncpoint did not come from this sound handle.",
        "The vectors passed in are not unit length or not perpendicular.",
        "Reached the maximum number of sound instances.",
        "Not enough memory or resources.",
        "The memory given could not be used.",
        "Not enough device memory or resources.",
        "Tried to call a command on a 2D sound when the command was meant for 3D sound.",
        "The sound has no place in a 3D world.",
        "The sound is not supported by the device.",
        "The codec could not decode the sound.",
        "The device has no frequency control.",
        "The device has no positional control.",
        "The device has no volume control.",
        "The network media could not be opened.",
        "The stream data ended before it was expected to.",
        "No device was found for the output.",
        "The device ran out of output buffers.",
        "The device reported an error.",
        "The operation could not complete yet: the kit is not ready.",
        "The output was initialised but could not start.",
        "The output asked for a format the device cannot play.",
        "The output could not be created.",
        "The output's driver reported an error.",
        "The output could not take the requested number of channels.",
        "The output is already in use.",
        "The output could not write its data.",
        "The output could not create its buffer.",
        "The output's driver call failed.",
        "The output was closed while in use.",
        "The output refused the speaker mode.",
        "Error initializing the output device.",
        "The output device is gone.",
        "The output driver ran too slowly.",
        "The output could not be opened for recording.",
        "A plugin could not be loaded.",
        "A plugin is missing a part it needs.",
        "A plugin of an older version was found.",
        "The plugin's resource could not be found.",
        "The recording device could not be used.",
        "The reverb could not be applied to this channel.",
        "The subsound index is out of range.",
        "The subsound was already placed in a sentence.",
        "The subsound's format does not match its parent.",
        "A subsound cannot be played on its own here.",
        "The tag could not be found.",
        "Too many channels are in use for this operation.",
        "The asked-for sound has no data yet.",
        "Too many channels are waiting for data.",
        "A call is not supported by this build.",
        "The operation on the user callback failed.",
        "The version of the data is not supported.",
        "An event could not be found.",
        "An event could not be played.",
        "An event's data is damaged.",
        "The event system refused the call.",
        "The music system refused the call.",
    };
    // Checked before the lookup, as a code may come from a cast integer outside the table's 0 to
    // 95.
    if (code < 0 || code > 95)
        return "Unknown error.";
    return kMessages[code];
}
} // namespace AudioKit
