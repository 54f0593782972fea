/*
 * Encodes known tones with libsndfile into memory, opens the bytes through the AudioKit system,
 * and compares type, format, length and samples with what went in. Encode makes the bytes and
 * FromBytes opens them as a sample, a stream or a compressed sample, depending on the mode flags.
 * Damaged copies of the same bytes must fail to open or yield just the frames they hold. Other
 * tests cover sounds inside a larger file, a pipe in place of a file, and the table of error
 * texts.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "External/AudioKit/AudioKitInternal.h"
#include "tests/External/AudioKit/AudioKitTestSupport.h"

using namespace AudioKit;

namespace
{
// An encoder over memory, so each container's bytes come from the library our decoder reads with.
struct MemoryFile
{
    // The position is the offset of the next read or write. It is shared by both, as in an
    // ordinary file, and a write past the end makes the bytes grow.
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;
};

sf_count_t MemLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    // SEEK_SET falls through to a base of 0. The result is not clamped, so a seek may land beyond
    // the end.
    const sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? sf_count_t(f->bytes.size()) : 0;
    f->position = base + offset;
    return f->position;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    // A short count is how the library learns of the end: with 10 bytes, position 8 and a request
    // for 4, n is 2. At or past the end it is 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, sf_count_t(f->bytes.size()) - f->position));
    std::memcpy(ptr, f->bytes.data() + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}
sf_count_t MemWrite(const void* ptr, sf_count_t count, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    // The encoder goes back to rewrite its header once the sizes are known, so a write may land on
    // existing bytes. The vector grows only when the write runs past its end and is never cut.
    if (f->position + count > sf_count_t(f->bytes.size()))
        f->bytes.resize(static_cast<size_t>(f->position + count));
    std::memcpy(f->bytes.data() + f->position, ptr, static_cast<size_t>(count));
    f->position += count;
    return count;
}
sf_count_t MemTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

std::vector<unsigned char> Encode(int format, const std::vector<float>& samples, int channels, int rate)
{
    MemoryFile file;
    // SF_VIRTUAL_IO is filled by position, so the order must stay length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
    // An ASSERT cannot be used in a function that returns a value, so failure is recorded above
    // and the caller gets no bytes.
    if (sf == nullptr)
        return {};
    // This call counts frames, not single values, hence the division: 2000 stereo values are 1000
    // frames.
    sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    // Closing flushes what the encoder still holds and completes the header, so the bytes are
    // whole only after this.
    sf_close(sf);
    return file.bytes;
}

// Returns null when creation fails, with the reason in result. A sound that is returned is the
// caller's to release.
Sound* FromBytes(System* system, const std::vector<unsigned char>& bytes, uint32_t mode, Result* result)
{
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // In memory mode the first argument is a bare pointer rather than a path, so the size has to
    // be passed here.
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = nullptr;
    *result = system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemory, &info, &sound);
    return sound;
}
} // namespace

TEST(AudioKitErrorsTest, MessagesComeFromTheTableAndUnknownOutsideIt)
{
    EXPECT_STREQ(ResultText(0), "No errors.");
    EXPECT_STREQ(ResultText(kErrFormat), "Unsupported file or audio format.");
    EXPECT_STREQ(ResultText(kErrInvalidHandle), "An invalid object handle was used.");
    EXPECT_STREQ(ResultText(kErrInvalidParam), "An invalid parameter was passed to this function.");
    EXPECT_STREQ(ResultText(kErrOutputInit), "Error initializing the output device.");
    EXPECT_STREQ(ResultText(kErrUnsupported), "A call is not supported by this build.");
    // Code 95 is the last with a text of its own. The codes below step just past it, far past it
    // and under zero.
    EXPECT_STRNE(ResultText(95), "Unknown error.");
    for (Result code : {96, 200, -1})
        EXPECT_STREQ(ResultText(code), "Unknown error.") << code;
}

TEST(AudioKitDecodeTest, EveryContainerDecodesFromItsBytes)
{
    kittest::KitSystem kit;
    ASSERT_EQ(kit.result, kOK);
    // 4410 frames at 22050 Hz last 200 ms, which both length checks below rely on.
    const std::vector<float> tone = kittest::Tone(441.0, 4410, 22050, 0.5f);
    struct Case
    {
        const char* name;
        int format;
        SoundType type;
        SoundFormat sampleFormat;
        // The tolerance follows the sample's step size: 1/128 is about 0.008 for 8 bits, and
        // 1/32768 about 0.00003 for 16 bits. At 24 and 32 bits, float rounding matters as well.
        double tolerance;
    } cases[] = {
        {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kSoundTypeWAV, kFormatPCM16, 1e-4},
        {"wav8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, kSoundTypeWAV, kFormatPCM8, 1e-2},
        {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, kSoundTypeWAV, kFormatPCM24, 1e-6},
        {"wav32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, kSoundTypeWAV, kFormatPCM32, 1e-6},
        {"wavfloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kSoundTypeWAV, kFormatPCMFloat, 1e-7},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kSoundTypeAIFF, kFormatPCM16, 1e-4},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kSoundTypeFLAC, kFormatPCM16, 1e-4},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kSoundTypeOggVorbis, kFormatPCM16, 0.05},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = Encode(c.format, tone, 1, 22050);
        Result r = 0;
        Sound* sound = FromBytes(kit.system, bytes, 0, &r);
        ASSERT_EQ(r, kOK);
        SoundType type;
        SoundFormat format;
        int channels = 0, bits = 0;
        sound->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(format, c.sampleFormat);
        EXPECT_EQ(channels, 1);
        float frequency = 0;
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
        EXPECT_EQ(frequency, 22050.0f);
        unsigned length = 0;
        sound->getLength(&length, kTimeUnitPCM);
        EXPECT_EQ(length, 4410u);
        sound->getLength(&length, kTimeUnitMS);
        EXPECT_EQ(length, 200u);
        // A sample keeps its frames in its own format: lock hands them out.
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned l1 = 0, l2 = 0;
        // Lock takes bytes, not frames. For 24 bits this is 3, so the range starts at byte 300 and
        // is 30 bytes long; the tone is mono, so one value is one frame.
        const unsigned bytesPer = static_cast<unsigned>(bits / 8);
        ASSERT_EQ(sound->lock(100 * bytesPer, 10 * bytesPer, &p1, &p2, &l1, &l2), kOK);
        EXPECT_EQ(l1, 10 * bytesPer);
        // The range does not wrap round the end of the sound, so there is no second part.
        EXPECT_EQ(p2, nullptr);
        float decoded[10];
        // The locked bytes are in the sound's own format and must be converted before unlock gives
        // them back.
        ToFloat(static_cast<unsigned char*>(p1), format, decoded, 10);
        sound->unlock(p1, p2, l1, l2);
        // Vorbis is lossy, so its samples are not compared one by one; type, format and length are
        // still checked.
        if (c.type != kSoundTypeOggVorbis)
        {
            for (int i = 0; i < 10; ++i)
                EXPECT_NEAR(decoded[i], tone[100 + static_cast<size_t>(i)], c.tolerance) << i;
        }
        sound->release();
    }
}

TEST(AudioKitDecodeTest, HostileBytesFailCreationWithTheKitsError)
{
    kittest::KitSystem kit;
    const std::vector<float> tone = kittest::Tone(440.0, 1000, 44100, 0.5f);
    const std::vector<unsigned char> wav = Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone, 1, 44100);
    const std::vector<unsigned char> flac = Encode(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone, 1, 44100);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        Result expected;
    };
    std::vector<unsigned char> noise(4000);
    // Plain arithmetic instead of a random generator gives the same noise on every run.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    // A plain PCM WAV header is 44 bytes, so 40 stops just before the size of the data chunk.
    std::vector<unsigned char> wavHeaderOnly(wav.begin(), wav.begin() + 40);
    // FLAC has 4 bytes of marker, 4 of block header and 34 of stream information, so 30 bytes end
    // inside the last.
    std::vector<unsigned char> flacCut(flac.begin(), flac.begin() + 30);
    std::vector<unsigned char> channelsZero = wav;
    // Byte 22 is the low byte of the WAV channel count. The high byte is already 0 for mono, so
    // the count becomes 0.
    channelsZero[22] = 0;
    const Case cases[] = {
        {"noise", noise, kErrFormat},
        {"wav header cut", wavHeaderOnly, kErrFileBad},
        {"flac cut", flacCut, kErrFileBad},
        {"zero channels", channelsZero, kErrFileBad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sample, stream and compressed sample must each refuse the bytes at creation, not later
        // when played.
        for (uint32_t mode : {0u, uint32_t(kModeCreateStream), uint32_t(kModeCreateCompressedSample)})
        {
            Result r = 0;
            Sound* sound = FromBytes(kit.system, c.bytes, mode, &r);
            EXPECT_EQ(sound, nullptr);
            EXPECT_NE(r, kOK);
            // Bytes that match no container must give exactly the format error. For a damaged
            // container, failing with a null sound is enough.
            if (c.expected == kErrFormat)
            {
                EXPECT_EQ(r, kErrFormat);
            }
        }
    }
    // A data chunk cut short plays the frames that are there.
    std::vector<unsigned char> cut(wav.begin(), wav.begin() + 44 + 600);
    Result r = 0;
    Sound* sound = FromBytes(kit.system, cut, 0, &r);
    ASSERT_EQ(r, kOK);
    unsigned length = 0;
    sound->getLength(&length, kTimeUnitPCM);
    // The 600 bytes kept after the header are 300 mono frames of 2 bytes, although the header
    // still promises 1000.
    EXPECT_EQ(length, 300u);
    sound->release();
    // A header claiming far more frames than the data holds: the sample is the frames decoded.
    std::vector<unsigned char> longFlac = flac;
    // FLAC stores its total frame count in 36 bits: the low half of byte 21, then bytes 22 to 25.
    // The high half of byte 21 belongs to the sample size, so it is left alone. All ones claim
    // 68719476735 frames, about 137 GB at 2 bytes each, so the length must come from decoding.
    longFlac[21] |= 0x0F;
    for (size_t i = 22; i < 26; ++i)
        longFlac[i] = 0xFF;
    sound = FromBytes(kit.system, longFlac, 0, &r);
    ASSERT_EQ(r, kOK);
    sound->getLength(&length, kTimeUnitPCM);
    EXPECT_EQ(length, 1000u);
    sound->release();
}

TEST(AudioKitDecodeTest, StreamsCompressedSamplesAndFilesRefuseLockAndPlayTheirFrames)
{
    const std::string path = "audio_kit_stream.wav";
    const std::vector<float> tone = kittest::Tone(1000.0, 2000, 44100, 0.25f);
    const std::vector<unsigned char> wav = Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone, 1, 44100);
    // The file holds junk, then the sound: the record's offset and length pick it out.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite("JUNKJUNK", 1, 8, f);
    fwrite(wav.data(), 1, wav.size(), f);
    fclose(f);

    // The kit is declared after wav, so it is destroyed first and the encoded bytes outlive it.
    kittest::KitSystem kit;
    Result r = 0;
    Sound* stream = FromBytes(kit.system, wav, kModeCreateStream, &r);
    ASSERT_EQ(r, kOK);
    Sound* compressed = FromBytes(kit.system, wav, kModeCreateCompressedSample, &r);
    ASSERT_EQ(r, kOK);
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // The offset skips the 8 junk bytes, and the length counts from there, not from the start of
    // the file.
    info.fileoffset = 8;
    info.length = static_cast<unsigned>(wav.size());
    Sound* file = nullptr;
    ASSERT_EQ(kit.system->createSound(path.c_str(), kModeCreateStream, &info, &file), kOK);
    Sound* missing = nullptr;
    EXPECT_EQ(kit.system->createSound("no-such-file.wav", 0, nullptr, &missing), kErrFileNotFound);

    for (Sound* sound : {stream, compressed, file})
    {
        void *p1, *p2;
        unsigned l1, l2;
        // Lock serves samples that hold their decoded frames; these three kinds must answer with
        // an error instead.
        EXPECT_EQ(sound->lock(0, 4, &p1, &p2, &l1, &l2), kErrBadCommand);
        Channel channel;
        ASSERT_EQ(kit.system->playSound(-1, sound, false, &channel), kOK);
        channel.setMode(kMode2D);
        const std::vector<float> out = kit.Mix(2000);
        const std::vector<float> left = kittest::Side(out, 0, 0, 2000);
        // A centred 2D sound is split between the sides at equal power, so each gets 0.25 * 0.707,
        // about 0.177.
        EXPECT_NEAR(kittest::Magnitude(left, 1000.0, 44100), 0.25 * std::cos(M_PI / 4), 0.01);
        // The sound's end ends the channel.
        kit.Mix(10);
        bool playing = true;
        // The 2000 frames mixed above use up the whole sound, and the 10 extra carry the mix past
        // its end. The handle then becomes invalid, rather than the call succeeding with playing
        // set to false.
        EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
    }
    remove(path.c_str());
}

// A pipe where a streamed sound's file should be is refused at once, never waited on for a writer.
TEST(AudioKitDecodeTest, APipeInPlaceOfASoundFileIsRefusedWithoutBlocking)
{
    kittest::KitSystem kit;
    ASSERT_EQ(kit.result, kOK);
    const std::string path = "audio_kit_pipe.wav";
    // A file left by an interrupted run would make mkfifo fail.
    std::remove(path.c_str());
    ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
    Sound* sound = nullptr;
    // Nothing here opens the pipe for writing, so an ordinary blocking open would hang the test
    // instead of failing it.
    EXPECT_EQ(kErrFileBad, kit.system->createSound(path.c_str(), kModeCreateStream, nullptr, &sound));
    EXPECT_EQ(nullptr, sound);
    std::remove(path.c_str());
}
