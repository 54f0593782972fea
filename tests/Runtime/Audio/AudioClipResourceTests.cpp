// Clips streamed from the resource file beside their serialized file: written with the engine's writers,
// loaded through the persistent manager, which finds the resource file, and heard in the mix.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "tests/Runtime/Audio/AudioTestFixture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace audiotest;

namespace
{
// Number of filler bytes ahead of the sound in each resource file. It is not zero, so a loader
// that ignored the stored offset would read 0x5A bytes where the sound's header should be.
const uint32_t kJunk = 37;

class AudioClipResourceTest : public AudioFixture
{
protected:
    // Destroys the loaded clips first, then the manager that loaded them, then the fixture's own
    // state. The explicit reset matters: left to its destructor, m_Manager would outlive
    // AudioFixture::TearDown().
    void TearDown() override
    {
        for (Object* object : m_Loaded)
            DestroyObjectChecked(object);
        m_Loaded.clear();
        m_Manager.reset();
        AudioFixture::TearDown();
    }

    // Returns void because ASSERT_NE needs it. A failed open ends only this helper, so the caller
    // still runs on with the failure recorded.
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }

    // The level file holding one streamed clip stored with that place, and beside it "level.resS" with
    // junk, then the sound's bytes. Answers the level's path.
    std::string WriteLevel(const std::string& name, const std::vector<uint8_t>& sound, uint32_t offset,
                           uint32_t size)
    {
        const std::string path = m_Folder / name;
        std::vector<uint8_t> image(kJunk, 0x5A);
        image.insert(image.end(), sound.begin(), sound.end());
        WriteBytes(path + ".resS", image);
        // This clip serves only as the source of the serialized data. It carries stream mode 2 and
        // no bytes of its own, so a loaded copy has to fetch its sound from the place set below.
        AudioClip* clip = NewClip();
        clip->SetName(name.c_str());
        clip->SetAudioData({}, 2, false);
        clip->SetResourcePlace(path + ".resS", offset, size);
        SerializedFileDescription description;
        SerializedObjectDescription object;
        object.pathID = 1;
        object.classID = CLASS_AudioClip;
        object.typeID = CLASS_AudioClip;
        EXPECT_TRUE(WriteEngineObjectData(*clip, object.data));
        description.objects.push_back(object);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(WriteSerializedFile(description, bytes));
        WriteBytes(path, bytes);
        return path;
    }

    // Loads the file through one manager that is made on first use and shared by later calls. The
    // loaded objects are integrated before the lookup by ID. Answers null if the file did not give
    // exactly one object or that object is no AudioClip.
    AudioClip* LoadClip(const std::string& path)
    {
        if (m_Manager == nullptr)
            m_Manager.reset(new PathNamePersistentManager(2));
        dynamic_array<int32_t> pathIDs;
        dynamic_array<InstanceID> ids;
        EXPECT_EQ(0, m_Manager->LoadFileCompletely(path, pathIDs, ids, -1, false, nullptr));
        m_Manager->IntegrateAllThreadedObjects();
        EXPECT_EQ(1u, ids.size());
        // The expectation above does not stop the function, so this check keeps ids[0] from being
        // read out of an empty array.
        if (ids.size() != 1)
            return nullptr;
        AudioClip* clip = dynamic_cast<AudioClip*>(Object::FindLoadedObjectByID(ids[0]));
        if (clip != nullptr)
            m_Loaded.push_back(clip);
        return clip;
    }

    TempFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    // Clips found by LoadClip(), kept so that TearDown() can destroy them before the manager goes.
    std::vector<Object*> m_Loaded;
};

TEST_F(AudioClipResourceTest, StreamedClipPlaysFromItsPlaceInTheResourceFile)
{
    // At 44100 Hz a 441 Hz tone has a period of 100 samples, so the 400 frames mixed below cover
    // four periods.
    const std::vector<float> tone = Sine(441.0, 4410, 44100, 0.5f);
    const std::vector<uint8_t> wav = WavOf(tone, 1, 44100, 16);
    const std::string path = WriteLevel("level0", wav, kJunk, static_cast<uint32_t>(wav.size()));
    AudioClip* clip = LoadClip(path);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(2, clip->GetStreamMode());
    // The sound's bytes stay in the resource file; the clip keeps only their path, offset and
    // size.
    EXPECT_TRUE(clip->GetAudioData().empty());
    EXPECT_EQ(path + ".resS", clip->GetResourcePath());
    EXPECT_EQ(kJunk, clip->GetResourceOffset());
    EXPECT_EQ(wav.size(), clip->GetResourceSize());
    ASSERT_NE(nullptr, clip->GetSound());
    EXPECT_NE(0u, clip->GetCreationMode() & AudioKit::kModeCreateStream);
    EXPECT_EQ(4410, clip->GetSampleCount());
    EXPECT_EQ(44100, clip->GetFrequency());
    unsigned streamBuffer = 0;
    m_Audio->GetFMODSystem()->getStreamBufferSize(&streamBuffer, nullptr);
    // A streamed clip is charged for the kit's stream buffer, not for the size of the sound in the
    // file.
    EXPECT_EQ(streamBuffer, clip->GetRuntimeMemorySize());

    // Two plays at once stream through two sounds, each the tone from its first sample.
    AudioSource* a = Add<AudioSource>("AudioSource");
    AudioSource* b = Add<AudioSource>("AudioSource");
    a->SetClip(clip);
    b->SetClip(clip);
    a->Play(0);
    b->Play(0);
    EXPECT_EQ(2u, clip->GetStreamInstanceCount());
    m_Audio->Update();
    const std::vector<float> out = Mix(400);
    // Mix frames are interleaved stereo, so frame i has its left value at 2 * i. Both sources play
    // the same sample there, which doubles the level: at i = 25 the tone peaks at 0.5 and the sum
    // is 2 * kCentre * 0.5.
    for (int i : {1, 25, 77, 399})
        EXPECT_NEAR(2.0f * kCentre * tone[static_cast<size_t>(i)], out[static_cast<size_t>(2 * i)], 2e-3f) << i;
}

TEST_F(AudioClipResourceTest, BadPlacesAreLoggedAndLeaveTheClipSilent)
{
    const std::vector<uint8_t> wav = WavOf(Sine(441.0, 441, 44100, 0.5f), 1, 44100, 16);
    const uint32_t size = static_cast<uint32_t>(wav.size());
    // The first three places are well-formed numbers that fail on opening: one starts 10 bytes
    // after the file's end, one runs a single byte over it, and one fits but begins in the junk.
    // The other three are refused for their numbers alone: -5 and -1 are stored as unsigned values
    // yet count as negative, and a size of zero is no place either.
    const struct
    {
        const char* name;
        uint32_t offset;
        uint32_t size;
        const char* message;
    } cases[] = {
        {"past_end", kJunk + size + 10, 100, "Could not stream the AudioClip past_end from "},
        {"too_long", kJunk, size + 1, "Could not stream the AudioClip too_long from "},
        {"not_a_sound", 0, size, "Could not stream the AudioClip not_a_sound from "},
        {"negative_size", kJunk, static_cast<uint32_t>(-5), "The AudioClip negative_size has no valid place"},
        {"negative_offset", static_cast<uint32_t>(-1), size, "The AudioClip negative_offset has no valid place"},
        {"empty", kJunk, 0, "The AudioClip empty has no valid place"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteLevel(c.name, wav, c.offset, c.size);
        // Capturing starts after the level is written, so the count below covers the load alone.
        LogCapture log;
        AudioClip* clip = LoadClip(path);
        ASSERT_NE(nullptr, clip);
        EXPECT_EQ(1u, log.CountMessages(c.message)) << log.Console();
        EXPECT_EQ(nullptr, clip->GetSound());
        EXPECT_EQ(0, clip->GetSampleCount());
        // The clip object itself loads in every case; it just has no sound, and playing it must
        // leave the source without a channel.
        AudioSource* source = Add<AudioSource>("AudioSource");
        source->SetClip(clip);
        source->Play(0);
        EXPECT_TRUE(source->GetChannel().IsNull());
    }
}
} // namespace
