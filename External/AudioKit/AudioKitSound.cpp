// Sounds: decoding through libsndfile's virtual I/O, sample storage in the sound's own format, lock.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Turns files, memory images and user callbacks into Sound objects. A Decoder lets libsndfile read
// through the Vio functions, which show it a window of a file or a block of memory as if it were a
// whole file. createSound then either decodes everything into pcm in the sound's own format, keeps
// the encoded bytes for later, or keeps an open decoder or callback to stream from; ToFloat and
// FromFloat convert between stored samples and the mixer's floats. Sound's methods take the kit's
// lock, and FreeSound stops a sound's channels before the sound goes.
sf_count_t VioLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<Decoder*>(user)->m_Size);
}

// Positions count from the start of the window, not of the file, and are held inside it. With a
// size of 100, an offset of -10 from the end gives 90, and 5 past the end gives 100.
sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    Decoder* d = static_cast<Decoder*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<sf_count_t>(d->m_Position);
    else if (whence == SEEK_END)
        base = static_cast<sf_count_t>(d->m_Size);
    sf_count_t target = base + offset;
    if (target < 0)
        target = 0;
    if (static_cast<uint64_t>(target) > d->m_Size)
        target = static_cast<sf_count_t>(d->m_Size);
    d->m_Position = static_cast<uint64_t>(target);
    return target;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user)
{
    Decoder* d = static_cast<Decoder*>(user);
    if (count <= 0 || d->m_Position >= d->m_Size)
        return 0;
    // Cut to what is left in the window, so the bytes that follow an embedded sound in the same
    // file are never handed to libsndfile.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), d->m_Size - d->m_Position);
    size_t got = 0;
    if (d->m_Memory != nullptr)
    {
        std::memcpy(ptr, d->m_Memory + d->m_Position, n);
        got = n;
    }
    else if (d->m_File != nullptr)
    {
        // Seeks before each read, because VioSeek only changes m_Position and leaves the file's
        // own position behind. A window at 4096 read from position 10 starts at byte 4106.
        if (fseeko(d->m_File, static_cast<off_t>(d->m_Offset + d->m_Position), SEEK_SET) != 0)
            return 0;
        got = fread(ptr, 1, n, d->m_File);
    }
    // Moves by what was really read, so a short read leaves the position at the first missing
    // byte.
    d->m_Position += got;
    return static_cast<sf_count_t>(got);
}

// Decoders are opened for reading only; libsndfile gets this to fill its table of callbacks.
sf_count_t VioWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t VioTell(void* user)
{
    return static_cast<sf_count_t>(static_cast<Decoder*>(user)->m_Position);
}

// Converts up to the terminating zero, which the text must have. Reading text[i + 1] stays inside
// it, because text[i] is not the zero.
std::string Utf16ToUtf8(const uint16_t* text)
{
    std::string out;
    for (size_t i = 0; text[i] != 0; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            // A surrogate pair becomes one code point: D83D DE00 gives 10000 + F400 + 200 = 1F600
            // in hex. The extra step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            // The top bits go into the lead byte and six bits into each byte after it: E9 becomes
            // C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Bytes a user sound's read callback fills per call when the record names no size.
const unsigned kDefaultDecodeFrames = 1024;
} // namespace

// Size of one sample of one channel. A format without a case answers 0, so byte counts worked out
// from it are 0 as well.
int BytesPerSample(SoundFormat format)
{
    switch (format)
    {
    case kFormatPCM8: return 1;
    case kFormatPCM16: return 2;
    case kFormatPCM24: return 3;
    case kFormatPCM32:
    case kFormatPCMFloat: return 4;
    default: return 0;
    }
}

// Scales integers by their full negative range, so -32768 becomes exactly -1 and 32767 just under
// 1. The count is in samples, not frames. An unknown format gives silence.
void ToFloat(const unsigned char* in, SoundFormat format, float* out, size_t count)
{
    switch (format)
    {
    case kFormatPCM8:
        // Eight-bit samples are kept signed here, hence the cast before scaling.
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<int8_t>(in[i]) * (1.0f / 128.0f);
        break;
    case kFormatPCM16:
        for (size_t i = 0; i < count; ++i)
        {
            int16_t v;
            // Copied rather than read through a pointer, since the bytes need not be aligned for a
            // 16-bit value.
            std::memcpy(&v, in + 2 * i, 2);
            out[i] = v * (1.0f / 32768.0f);
        }
        break;
    case kFormatPCM24:
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* p = in + 3 * i;
            // The three bytes go to the top of the integer, which puts their sign bit in its sign
            // bit; the shift by 8 below then brings the value down with its sign. FF FF FF becomes
            // FFFFFF00 and then -1.
            int32_t v = static_cast<int32_t>((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24));
            out[i] = static_cast<float>((v >> 8) * (1.0 / 8388608.0));
        }
        break;
    case kFormatPCM32:
        for (size_t i = 0; i < count; ++i)
        {
            int32_t v;
            std::memcpy(&v, in + 4 * i, 4);
            out[i] = static_cast<float>(v * (1.0 / 2147483648.0));
        }
        break;
    case kFormatPCMFloat: std::memcpy(out, in, count * 4); break;
    default: std::fill(out, out + count, 0.0f); break;
    }
}

// The inverse of ToFloat, with the same scale, so a 16-bit sample that went through ToFloat comes
// back unchanged.
void FromFloat(const float* in, SoundFormat format, unsigned char* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // NaN and infinity become silence, and everything else is held to -1 to 1, float output
        // included. Converting an out-of-range value to an integer would be undefined.
        const double v = std::isfinite(in[i]) ? std::max(-1.0, std::min(1.0, double(in[i]))) : 0.0;
        switch (format)
        {
        case kFormatPCM8: out[i] = static_cast<unsigned char>(static_cast<int8_t>(std::max(-128.0, std::min(127.0, std::floor(v * 128.0 + 0.5))))); break;
        case kFormatPCM16:
        {
            // Adding 0.5 before floor rounds to the nearest step. 0.5 gives 16384; 1.0 gives
            // 32768, which does not fit and is held to 32767. The other integer formats work
            // alike.
            const int16_t s = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::floor(v * 32768.0 + 0.5))));
            std::memcpy(out + 2 * i, &s, 2);
            break;
        }
        case kFormatPCM24:
        {
            const int32_t s = static_cast<int32_t>(std::max(-8388608.0, std::min(8388607.0, std::floor(v * 8388608.0 + 0.5))));
            // Low byte first, the order in which ToFloat reads it.
            out[3 * i] = static_cast<unsigned char>(s & 0xFF);
            out[3 * i + 1] = static_cast<unsigned char>((s >> 8) & 0xFF);
            out[3 * i + 2] = static_cast<unsigned char>((s >> 16) & 0xFF);
            break;
        }
        case kFormatPCM32:
        {
            const int32_t s = static_cast<int32_t>(std::max(-2147483648.0, std::min(2147483647.0, std::floor(v * 2147483648.0 + 0.5))));
            std::memcpy(out + 4 * i, &s, 4);
            break;
        }
        case kFormatPCMFloat:
        {
            const float f = static_cast<float>(v);
            std::memcpy(out + 4 * i, &f, 4);
            break;
        }
        default: break;
        }
    }
}

// libsndfile goes first: its handle reads through callbacks that use m_File, so the file has to
// outlive it.
Decoder::~Decoder()
{
    if (m_Sndfile != nullptr)
        sf_close(m_Sndfile);
    if (m_File != nullptr)
        fclose(m_File);
}

// The bytes are not copied, so they must stay in place as long as the decoder lives. out is set
// only on success; on failure the half-built decoder is deleted here.
Result Decoder::OpenMemory(const unsigned char* data, size_t size, std::unique_ptr<Decoder>* out)
{
    std::unique_ptr<Decoder> d(new Decoder());
    d->m_Memory = data;
    d->m_Size = size;
    const Result r = d->Open();
    if (r == kOK)
        *out = std::move(d);
    return r;
}

// Opens the window of size bytes at offset; a size of 0 means up to the file's end. out is set
// only on success.
Result Decoder::OpenFile(const char* path, uint64_t offset, uint64_t size, std::unique_ptr<Decoder>* out)
{
    std::unique_ptr<Decoder> d(new Decoder());
    // Only a regular file, opened without blocking: a pipe at the path must not hold the mixer's caller.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return kErrFileNotFound;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        return kErrFileBad;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the FILE owns the descriptor and the decoder owns the FILE, so the later returns
    // need no close of their own.
    d->m_File = fdopen(fd, "rb");
    if (d->m_File == nullptr)
    {
        ::close(fd);
        return kErrFileNotFound;
    }
    if (fseeko(d->m_File, 0, SEEK_END) != 0)
        return kErrFileBad;
    const off_t end = ftello(d->m_File);
    if (end < 0 || offset > static_cast<uint64_t>(end))
        return kErrFileBad;
    // Comparing with the room left avoids adding offset and size, which could overflow. A file of
    // 1000 bytes with offset 900 leaves 100, so a size of 200 is refused.
    const uint64_t room = static_cast<uint64_t>(end) - offset;
    // A range past the file's end is a short or damaged file, not a shorter sound.
    if (size > room)
        return kErrFileBad;
    d->m_Offset = offset;
    d->m_Size = size == 0 ? room : size;
    const Result r = d->Open();
    if (r == kOK)
        *out = std::move(d);
    return r;
}

// Reads the header and fills in the sound's properties. m_Memory or m_File and the window must be
// set first, since libsndfile reads through the callbacks during the open. When this fails after
// the open, the destructor closes the handle.
Result Decoder::Open()
{
    SF_VIRTUAL_IO io = {&VioLength, &VioSeek, &VioRead, &VioWrite, &VioTell};
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    m_Sndfile = sf_open_virtual(&io, SFM_READ, &info, this);
    if (m_Sndfile == nullptr)
    {
        // With no handle to ask, sf_error on null answers for the failed open.
        const int e = sf_error(nullptr);
        return e == SF_ERR_UNRECOGNISED_FORMAT ? kErrFormat : kErrFileBad;
    }
    switch (info.format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64: m_Type = kSoundTypeWAV; break;
    case SF_FORMAT_AIFF: m_Type = kSoundTypeAIFF; break;
    case SF_FORMAT_FLAC: m_Type = kSoundTypeFLAC; break;
    case SF_FORMAT_OGG: m_Type = kSoundTypeOggVorbis; break;
    case SF_FORMAT_MPEG: m_Type = kSoundTypeMPEG; break;
    default: return kErrFormat;
    }
    // These values size buffers and divide later on, so a header that is out of range is refused
    // here.
    if (info.channels < 1 || info.channels > kMaxInputChannels || info.samplerate < 1 || info.samplerate > 384000)
        return kErrFormat;
    switch (info.format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: m_Format = kFormatPCM8; m_Bits = 8; break;
    case SF_FORMAT_PCM_24: m_Format = kFormatPCM24; m_Bits = 24; break;
    case SF_FORMAT_PCM_32: m_Format = kFormatPCM32; m_Bits = 32; break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: m_Format = kFormatPCMFloat; m_Bits = 32; break;
    // Codecs without a sample size of their own, such as Vorbis, are kept as 16 bits, like true
    // 16-bit files. Doubles are narrowed to 32-bit float above.
    default: m_Format = kFormatPCM16; m_Bits = 16; break;
    }
    // Tells a file that really stores 16-bit PCM from one that is only kept that way; createSound
    // copies the first without going through float.
    m_PCM16File = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    m_Channels = info.channels;
    m_Rate = info.samplerate;
    // An unknown or negative length becomes 0. Streams may carry on with that; for samples the
    // decoded length replaces it.
    m_Frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    return kOK;
}

// A frame is one sample for each channel, so out must hold frames * m_Channels floats. 0 means the
// end, or an error, which callers treat alike.
size_t Decoder::Read(float* out, size_t frames)
{
    const sf_count_t got = sf_readf_float(m_Sndfile, out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

size_t Decoder::ReadShorts(int16_t* out, size_t frames)
{
    const sf_count_t got = sf_readf_short(m_Sndfile, out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

bool Decoder::Seek(uint64_t frame)
{
    return sf_seek(m_Sndfile, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

// Builds the sound's data first and registers it last, so a failure on the way leaves the kit
// untouched and the unique_ptr frees the rest. The sound pointer is null until success.
Result System::createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* info, Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = nullptr;
    // The caller states the size of its record; a different size means a different layout, and its
    // fields could not be read reliably.
    if (info != nullptr && info->cbsize != static_cast<int>(sizeof(CreateSoundExInfo)))
        return kErrInvalidParam;
    {
        // Held only for this check. Opening and decoding may take long, and the mixer would have
        // to wait if the lock stayed closed.
        std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
        if (!m_Impl->initialized)
            return kErrInitialization;
    }
    std::unique_ptr<Sound::Data> data(new Sound::Data());
    data->system = this;
    data->mode = mode;
    if (info != nullptr)
        data->userData = info->userdata;

    if (mode & kModeOpenUser)
    {
        if (info == nullptr || info->numchannels < 1 || info->numchannels > kMaxInputChannels ||
            info->defaultfrequency < 1 || info->format != kFormatPCMFloat)
            return kErrInvalidParam;
        data->type = kSoundTypeUser;
        data->format = kFormatPCMFloat;
        data->bits = 32;
        data->channels = info->numchannels;
        data->frequency = static_cast<float>(info->defaultfrequency);
        // The record gives the length in bytes, counted as float samples: 8000 bytes of stereo are
        // 1000 frames.
        data->frames = info->length / (4u * static_cast<unsigned>(info->numchannels));
        data->read = info->pcmreadcallback;
        data->setPosition = info->pcmsetposcallback;
        const unsigned frameBytes = 4u * static_cast<unsigned>(info->numchannels);
        // The record gives this size in frames, but it is kept in bytes. Without one, stereo gets
        // 1024 * 8 = 8192 bytes.
        data->decodeBufferBytes =
            info->decodebuffersize != 0 ? info->decodebuffersize * frameBytes : kDefaultDecodeFrames * frameBytes;
        data->userStream = (mode & kModeCreateStream) != 0;
        if (!data->userStream)
        {
            // Filled with zeros first, so what the callback does not write, or everything if there
            // is none, is silence.
            data->pcm.assign(static_cast<size_t>(data->frames) * frameBytes, 0);
            if (data->read != nullptr)
            {
                // The sound is not yet the kit's, so no lock is held while the callback fills it.
                Sound* temp = new Sound();
                temp->m_Data = data.get();
                for (size_t at = 0; at < data->pcm.size();)
                {
                    // The last call gets only the remainder: 20000 bytes in steps of 8192 are
                    // asked for as 8192, 8192 and 3616.
                    const size_t n = std::min<size_t>(data->decodeBufferBytes, data->pcm.size() - at);
                    data->read(temp, data->pcm.data() + at, static_cast<unsigned>(n));
                    at += n;
                }
                // The data still belongs to the unique_ptr, so the temporary handle gives up its
                // pointer before it is deleted.
                temp->m_Data = nullptr;
                delete temp;
            }
        }
    }
    else
    {
        const bool memory = (mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0;
        const bool stream = (mode & kModeCreateStream) != 0;
        // A stream takes precedence when both bits are set.
        const bool compressed = !stream && (mode & kModeCreateCompressedSample) != 0;
        std::unique_ptr<Decoder> decoder;
        if (memory)
        {
            if (nameOrData == nullptr || info == nullptr || info->length == 0)
                return kErrInvalidParam;
            // A sample decodes now, straight from the caller's bytes; the others keep a copy to decode from.
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(nameOrData);
            if (stream || compressed)
            {
                // The decoder reads from this copy instead of the caller's bytes, which may be
                // gone once this call returns. The vector must not change while a stream's decoder
                // uses it.
                data->encoded.assign(bytes, bytes + info->length);
                bytes = data->encoded.data();
            }
            const Result r = Decoder::OpenMemory(bytes, info->length, &decoder);
            if (r != kOK)
                return r;
        }
        else
        {
            if (nameOrData == nullptr)
                return kErrInvalidParam;
            data->path = (mode & kModeUnicode) ? Utf16ToUtf8(reinterpret_cast<const uint16_t*>(nameOrData))
                                               : std::string(nameOrData);
            data->fileOffset = info != nullptr ? info->fileoffset : 0;
            data->fileSize = info != nullptr ? info->length : 0;
            const Result r = Decoder::OpenFile(data->path.c_str(), data->fileOffset, data->fileSize, &decoder);
            if (r != kOK)
                return r;
        }
        data->type = decoder->Type();
        data->format = decoder->Format();
        data->bits = decoder->Bits();
        data->channels = decoder->Channels();
        data->frequency = static_cast<float>(decoder->Rate());
        data->frames = decoder->Frames();
        // The stream's only decoder lives in the sound, so there is one read position, which
        // ReadSource moves whenever it reads from it.
        if (stream)
            data->streamDecoder = std::move(decoder);
        else if (compressed)
        {
            // Played through a decoder per channel; a file's bytes are kept here.
            if (!memory)
            {
                data->encoded.resize(static_cast<size_t>(decoder->m_Size));
                // Opening moved the position past the header, and the whole encoded window is
                // wanted, header included. The decoder is not read through libsndfile after this.
                decoder->m_Position = 0;
                VioRead(data->encoded.data(), static_cast<sf_count_t>(data->encoded.size()), decoder.get());
            }
        }
        else
        {
            const size_t channels = static_cast<size_t>(data->channels);
            // The header's length sizes the buffer, but a damaged header may claim any length: the reserve
            // is capped and the decode grows past it when the data really is longer.
            const size_t expected = static_cast<size_t>(std::min<uint64_t>(data->frames, uint64_t(1) << 22)) * channels;
            if (decoder->IsPCM16File())
            {
                // 16-bit files are kept as stored: no float round trip.
                std::vector<int16_t> samples;
                samples.reserve(expected);
                std::vector<int16_t> block(4096u * channels);
                for (;;)
                {
                    const size_t got = decoder->ReadShorts(block.data(), 4096);
                    if (got == 0)
                        break;
                    samples.insert(samples.end(), block.begin(), block.begin() + got * channels);
                }
                // The decoded length replaces the header's, so frames always matches pcm and
                // ReadSource cannot read past its end.
                data->frames = samples.size() / channels;
                data->pcm.resize(samples.size() * 2);
                if (!samples.empty())
                    std::memcpy(data->pcm.data(), samples.data(), data->pcm.size());
            }
            else
            {
                std::vector<float> samples;
                samples.reserve(expected);
                std::vector<float> block(4096u * channels);
                for (;;)
                {
                    const size_t got = decoder->Read(block.data(), 4096);
                    if (got == 0)
                        break;
                    samples.insert(samples.end(), block.begin(), block.begin() + got * channels);
                }
                data->frames = samples.size() / channels;
                data->pcm.resize(samples.size() * static_cast<size_t>(BytesPerSample(data->format)));
                // Back to the file's own sample size, so an 8-bit file takes one byte per sample
                // rather than the four of a float.
                FromFloat(samples.data(), data->format, data->pcm.data(), samples.size());
            }
            data->encoded.clear();
            data->encoded.shrink_to_fit();
        }
        // A sample without frames is useless, but a stream may not know its length yet.
        if (data->frames == 0 && !stream)
            return kErrFileBad;
    }

    Sound* made = new Sound();
    made->m_Data = data.release();
    // Locked again only to join the list; until then no other thread knows the sound.
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->sounds.push_back(made);
    *sound = made;
    return kOK;
}

// The caller holds the lock. Channels are freed first because their slots point to this sound, and
// a later block would otherwise read it after its deletion.
void System::Impl::FreeSound(Sound* sound)
{
    for (ChannelSlot& slot : slots)
        if (slot.used && slot.sound == sound)
            FreeSlot(slot);
    sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
    sound->m_Data->dead = true;
    // A block under way has let the lock go around a callback and may still hold pointers to this
    // sound, so it is only queued here and not deleted.
    if (inMix)
        deadSounds.push_back(sound);
    else
    {
        delete sound->m_Data;
        delete sound;
    }
}

Result Sound::release()
{
    // Fetched before anything is freed, since the way to it leads through m_Data.
    System::Impl* impl = m_Data->system->GetImpl();
    std::unique_lock<std::recursive_mutex> guard(impl->lock);
    if (m_Data->dead)
        return kErrInvalidHandle;
    // ReadSource raises busy while the user's read callback runs without the lock, and the sound
    // must not go during that time. The guard is passed along so that the wait can open the lock;
    // held shut, it would keep the mixer from finishing.
    impl->WaitIdle(guard, m_Data->busy, impl->mixThread);
    impl->FreeSound(this);
    return kOK;
}

// Gives pointers straight into the stored samples, so writing through them changes the sound
// itself. A range that runs past the end wraps to the start and comes back as a second part.
Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                   unsigned int* len2)
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return kErrInvalidParam;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    // Only sounds decoded into pcm can be locked; streams and compressed samples have no stored
    // samples to point to.
    if (m_Data->pcm.empty() || m_Data->streamDecoder || m_Data->userStream)
        return kErrBadCommand;
    const size_t size = m_Data->pcm.size();
    if (offset >= size || length == 0)
        return kErrInvalidParam;
    // With 1000 bytes, an offset of 900 and a length of 300, the first part is 100 bytes from 900
    // and the second 200 from 0. The second is cut at the offset, so the parts never overlap, and
    // the lengths tell the caller how much it really got.
    const size_t first = std::min<size_t>(length, size - offset);
    *ptr1 = m_Data->pcm.data() + offset;
    *len1 = static_cast<unsigned>(first);
    if (first < length)
    {
        *ptr2 = m_Data->pcm.data();
        *len2 = static_cast<unsigned>(std::min<size_t>(length - first, offset));
    }
    // Only this flag outlasts the call; the mutex is let go on return.
    m_Data->locked = true;
    return kOK;
}

// The pointers and lengths are ignored: the caller wrote in place, so there is nothing to copy
// back.
Result Sound::unlock(void*, void*, unsigned int, unsigned int)
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    m_Data->locked = false;
    return kOK;
}

// Only the frequency belongs to the sound; the other three are the same for every sound. Null
// pointers are skipped, so a caller may ask for just one.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (frequency)
        *frequency = m_Data->frequency;
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return kOK;
}

Result Sound::getLength(unsigned int* length, TimeUnit unit) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (length == nullptr)
        return kErrInvalidParam;
    const uint64_t frames = m_Data->frames;
    switch (unit)
    {
    // Worked out in floating point, so the product cannot overflow: 22050 frames at 44100 Hz give
    // 500. Fractions of a millisecond are cut off.
    case kTimeUnitMS:
        *length = m_Data->frequency > 0 ? static_cast<unsigned>(frames * 1000.0 / m_Data->frequency) : 0;
        return kOK;
    case kTimeUnitPCM: *length = static_cast<unsigned>(frames); return kOK;
    // In the sound's own format, not the mixer's floats: 1000 stereo frames at 16 bits are 4000
    // bytes. For compressed sounds this is the decoded size.
    case kTimeUnitPCMBytes:
        *length = static_cast<unsigned>(frames * static_cast<uint64_t>(m_Data->channels) *
                                        static_cast<uint64_t>(BytesPerSample(m_Data->format)));
        return kOK;
    default: return kErrInvalidParam;
    }
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (type)
        *type = m_Data->type;
    if (format)
        *format = m_Data->format;
    if (channels)
        *channels = m_Data->channels;
    if (bits)
        *bits = m_Data->bits;
    return kOK;
}

// Each pair of bits is replaced only if the new mode names one of its two: kModeLoopNormal alone
// changes the looping and leaves 2D or 3D as it was.
Result Sound::setMode(uint32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    // Only the loop and positional bits change after creation.
    const uint32_t changeable = kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D;
    uint32_t next = m_Data->mode;
    if (mode & (kModeLoopOff | kModeLoopNormal))
        next &= ~(kModeLoopOff | kModeLoopNormal);
    if (mode & (kMode2D | kMode3D))
        next &= ~(kMode2D | kMode3D);
    // Bits such as the stream or memory flags are masked out of the argument, since they describe
    // how the sound was built.
    m_Data->mode = next | (mode & changeable);
    return kOK;
}

Result Sound::getMode(uint32_t* mode) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = m_Data->mode;
    return kOK;
}

// Stored as it is; createSound sets the first value from the creation record.
Result Sound::setUserData(void* data)
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    m_Data->userData = data;
    return kOK;
}

Result Sound::getUserData(void** data) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (data == nullptr)
        return kErrInvalidParam;
    *data = m_Data->userData;
    return kOK;
}

// Counts reserved capacity rather than the bytes in use, as that is what the vectors really
// occupy. Memory inside decoders is not included.
Result Sound::getMemoryUsed(unsigned int* bytes) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Data->system->GetImpl()->lock);
    if (bytes == nullptr)
        return kErrInvalidParam;
    *bytes = static_cast<unsigned>(m_Data->pcm.capacity() + m_Data->encoded.capacity() + sizeof(Sound::Data));
    return kOK;
}
} // namespace AudioKit
