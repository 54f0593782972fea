/*
 * Encodes short sine tones with libsndfile and writes each as a seed led by its selector byte.
 * Encode opens a sound on a MemoryFile, whose buffer and position the callbacks share through the
 * user pointer, and hands back the finished bytes. WriteAudioSeeds runs it over a table and stops
 * at the first failure; seeds already written stay in the folder.
 */
#include "tools/fuzz-seeds/AudioSeeds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sndfile.h>

#include "tools/fuzz-seeds/SeedFile.h"

namespace
{
// libsndfile writing into a growing buffer, so a seed is made without a temporary file.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// A target before the start gives -1 and leaves the position alone. One past the end is accepted,
// and a later MemoryWrite fills the gap.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : MemoryLength(user);
    if (base + offset < 0)
        return -1;
    file.position = base + offset;
    return file.position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const sf_count_t size = MemoryLength(user);
    // At or past the end nothing is read. With 10 bytes, position 8 and count 4, two bytes are
    // copied.
    const sf_count_t n = file.position >= size ? 0 : std::min(count, size - file.position);
    if (n > 0)
        std::memcpy(out, file.bytes.data() + file.position, static_cast<size_t>(n));
    file.position += n;
    return n;
}

sf_count_t MemoryWrite(const void* in, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const size_t end = static_cast<size_t>(file.position + count);
    // Grows only when the write passes the end, so a header rewritten at the start keeps the data
    // behind it. Bytes skipped by a seek become zeros.
    if (file.bytes.size() < end)
        file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, in, static_cast<size_t>(count));
    file.position += count;
    return count;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

bool Encode(int format, int channels, int rate, int frames, std::vector<uint8_t>& out)
{
    SF_VIRTUAL_IO io = {&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    MemoryFile file;
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sound == nullptr)
        return false;
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // Samples are interleaved by frame, and channel c sounds at 440 * (c + 1) Hz, so a stereo pair
    // carries 440 and 880 Hz.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] =
                0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (c + 1) * i / rate));
    const bool written = sf_writef_float(sound, samples.data(), frames) == frames;
    // sf_close comes first in the test so the handle is closed even after a short write. It must
    // also run before the bytes are copied, because libsndfile can still write data and header
    // then.
    if (sf_close(sound) != 0 || !written)
        return false;
    out = file.bytes;
    return true;
}
} // namespace

bool WriteAudioSeeds(const std::string& folder)
{
    const struct
    {
        const char* name;
        int format;
        int channels;
        int rate;
        int frames;
        uint8_t selector;
    } seeds[] = {
        {"wav-pcm16-mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 200, 0},
        {"wav-pcm8-stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025, 100, 4},
        {"wav-pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 22050, 100, 0},
        {"wav-pcm32-stream", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 44100, 300, 2},
        {"wav-float-compressed", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 150, 1},
        {"aiff-pcm16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 8000, 120, 0},
        {"aiff-pcm8-3d", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 8000, 80, 4},
        {"flac-pcm16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, 400, 0},
        {"ogg-vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 800, 1},
    };
    for (const auto& seed : seeds)
    {
        std::vector<uint8_t> bytes;
        if (!Encode(seed.format, seed.channels, seed.rate, seed.frames, bytes))
            return false;
        bytes.insert(bytes.begin(), seed.selector);
        if (!WriteSeedFile(folder, seed.name, bytes))
            return false;
    }
    // Bytes of no sound format.
    return WriteSeedFile(folder, "not-a-sound", {0, 'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
}
