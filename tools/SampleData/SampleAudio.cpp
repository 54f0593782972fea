/*
 * Synthesises two mono sounds as float samples, wraps each as 16-bit WAV bytes in an AudioClip and
 * gives each clip a game object with an AudioSource. The clips go into made and to the writer as
 * shared assets, while the objects are only appended to gameObjects, for the caller to put into
 * the level. The camera is looked up by name in that same list, so it must be there before
 * AddSampleAudio runs.
 */
#include "tools/SampleData/SampleAudio.h"

#include <cmath>
#include <string>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
const SampleAudio kSampleAudio = {"Radio", "Click", 440.0f, 0.5f, 1.0f, 2000.0f, 0.02f};
const int kRate = 44100;

std::vector<uint8_t> Wav(const std::vector<float>& samples)
{
    AudioKit::WavBytes wav = AudioKit::MakeWavBytes(samples.data(), samples.size(), 1, kRate, 16);
    std::vector<uint8_t> bytes(wav.data, wav.data + wav.size);
    // The vector has its own copy by now, so the library's buffer can be released.
    AudioKit::FreeWavBytes(wav);
    return bytes;
}

AudioClip* MakeClip(const char* name, const std::vector<float>& samples, std::vector<Object*>& made)
{
    AudioClip* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(name);
    clip->SetAudioData(Wav(samples), 0, false);
    made.push_back(clip);
    return clip;
}

Halvo::GameObject* MakeSource(const char* name, AudioClip* clip, bool loop, bool playOnAwake)
{
    // The null pointer ends the variable list of component names.
    Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", "AudioSource", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (AudioSource* source = gameObject->QueryComponentExactType<AudioSource>())
    {
        source->SetClip(clip);
        source->SetLoop(loop);
        source->SetPlayOnAwake(playOnAwake);
    }
    return gameObject;
}
} // namespace

const SampleAudio& GetSampleAudio()
{
    return kSampleAudio;
}

void AddSampleAudio(DataFolderWriter& writer, std::vector<Object*>& made, std::vector<Halvo::GameObject*>& gameObjects,
                    const char* cameraName)
{
    const SampleAudio& audio = kSampleAudio;
    // A whole number of periods in the second, so the loop joins without a step.
    std::vector<float> tone(static_cast<size_t>(audio.toneSeconds * kRate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = audio.toneAmplitude * static_cast<float>(std::sin(2.0 * M_PI * audio.toneHz * double(i) / kRate));
    std::vector<float> click(static_cast<size_t>(audio.clickSeconds * kRate));
    // The decay divides the level by e every 100 samples. Over the click's roughly 882 samples
    // (0.02 s at 44100 Hz) it falls to about 0.00015 of its start, so the sound ends without a
    // step.
    for (size_t i = 0; i < click.size(); ++i)
        click[i] = 0.8f * static_cast<float>(std::exp(-double(i) / 100.0) *
                                             std::sin(2.0 * M_PI * audio.clickHz * double(i) / kRate));
    AudioClip* toneClip = MakeClip("Radio Tone", tone, made);
    AudioClip* clickClip = MakeClip("Click", click, made);
    // If only one clip could be made, it stays in made for the caller to destroy, and neither the
    // sources nor the listener are added.
    if (toneClip == nullptr || clickClip == nullptr)
        return;
    writer.AddSharedAsset(0, *toneClip);
    writer.AddSharedAsset(0, *clickClip);
    gameObjects.push_back(MakeSource(audio.radioName, toneClip, true, true));
    gameObjects.push_back(MakeSource(audio.clickName, clickClip, false, false));
    // MakeSource may have put a null into the list, hence the check. The loop doesn't stop at a
    // match, so each object with the camera's name is given a listener.
    for (Halvo::GameObject* gameObject : gameObjects)
        if (gameObject != nullptr && std::string(gameObject->GetName()) == cameraName)
        {
            std::string error;
            AddComponentByName(*gameObject, "AudioListener", &error);
        }
}
