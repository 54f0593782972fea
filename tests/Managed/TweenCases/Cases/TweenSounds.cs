using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // The audio and sound kinds' set-ups, over a host with sound: sources, clips and their lengths.
    public static class TweenSounds
    {
        [Case]
        static void SoundsTakeTheirClipsLength()
        {
            GameObject speaker = Object("speaker");
            AudioClip clip = AudioClip.Create("three seconds", 3 * 8000, 1, 8000, false, false);
            PropertyTween sound = SetUp(speaker, "sound", null, "audioclip", clip, "pitch", 1.5F, "volume", 0.5F);
            Check.Near(2.0, sound.duration, 1e-5, "3 s at pitch 1.5");
            AudioSource added = speaker.GetComponent<AudioSource>();
            if (Check.NotNull(added, "a source added"))
            {
                Check.That(ReferenceEquals(added.clip, clip) || added.clip == clip, "the clip set");
                Check.Equal(0.5F, added.volume, "the volume set at once");
            }
            Clear(speaker);

            speaker = Object("speaker");
            Host.StartCapture();
            PropertyTween stalled = SetUp(speaker, "sound", null, "audioclip", clip, "pitch", 0F, "duration", 4F);
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.SoundPitchWarning), "pitch 0 warned: " + log);
            Check.Equal(4F, stalled.duration, "pitch 0 keeps the given duration");
            Clear(speaker);

            var rows = new[]
            {
                new { kind = "sound", pairs = new object[] { "volume", 1F }, text = TweenTexts.SoundNoClipError },
                new { kind = "audio", pairs = new object[] { "volume", 1F }, text = TweenTexts.AudioSetupNoSourceError },
            };
            foreach (var row in rows)
            {
                speaker = Object("speaker");
                Host.StartCapture();
                PropertyTween failed = Start(speaker, row.kind, "goal", row.pairs);
                Host.Frame();
                Check.Equal(1, TweenTables.Occurrences(TakeLog(), row.text), row.kind + ": logged once");
                Check.Null(failed, row.kind + ": disposed");
                Check.Equal(0, PropertyTween.Count(), row.kind + ": the table is gone");
                Clear(speaker);
            }
            HalvoEngine.Object.DestroyImmediate(clip);
        }

        [Case]
        static void AudioGlidesFromTheSourcesValues()
        {
            GameObject speaker = Object("speaker");
            speaker.AddComponent(typeof(AudioSource));
            AudioSource source = speaker.audio;
            source.volume = 0.5F;
            source.pitch = 1.25F;
            PropertyTween tween = SetUp(speaker, "audio", "goal", "pitch", 2F);
            Check.Equal(new Vector2(0.5F, 1.25F), tween.vector2Values[0], "the start");
            Check.Equal(new Vector2(0.5F, 2F), tween.vector2Values[1], "only the pitch changes");
            Check.That(tween.source == source, "the object's own source");
            Clear(speaker);

            GameObject other = Object("other");
            other.AddComponent(typeof(AudioSource));
            speaker = Object("speaker");
            PropertyTween given = SetUp(speaker, "audio", "goal", "audiosource", other.audio, "volume", 0.1F);
            Check.That(given.source == other.audio, "the table's source");
            Check.Equal(0.1F, given.vector2Values[1].x, "the volume goal");
            Clear(speaker, other);
        }

        [Case]
        static void AudioLandsOnItsGoalAndDropsADeadSource()
        {
            GameObject speaker = Object("speaker");
            speaker.AddComponent(typeof(AudioSource));
            AudioSource source = speaker.audio;
            source.volume = 1F;
            PropertyTween.StartAudioTween(speaker, PropertyTween.MakeArgs("volume", 0.3F, "pitch", 1.7F, "duration", 0.25F,
                "easing", "ExponentialOut"));
            Steps.Frames(20);
            Check.Equal(0, PropertyTween.Count(speaker), "the tween ended");
            Check.Equal(0.3F, source.volume, "exactly the goal volume");
            Check.Equal(1.7F, source.pitch, "exactly the goal pitch");

            // A source destroyed under a running tween: one error, and the tween is gone.
            GameObject other = Object("other");
            other.AddComponent(typeof(AudioSource));
            PropertyTween.StartAudioTween(speaker, PropertyTween.MakeArgs("audiosource", other.audio, "volume", 0F, "duration", 1F));
            Steps.Frames(2);
            HalvoEngine.Object.DestroyImmediate(other);
            Steps.Frames(8);
            Check.Equal(1, Steps.Logged(TweenTexts.StepFailedError, LogType.Error), "logged once");
            Check.Equal(0, PropertyTween.Count(speaker), "disposed");
            Check.Equal(0, PropertyTween.Count(), "its table gone");
            Clear(speaker);
        }

        [Case]
        static void AudioEntriesAndDampingNeedASource()
        {
            GameObject mute = Object("mute");
            Host.StartCapture();
            PropertyTween.StartAudioFromTweenSimple(mute, 0.5F, 1F, 1F);
            PropertyTween.DampAudio(mute, 0.5F, 1F, 1F);
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.NoAudioSourceError), "the from-tween: " + log);
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.DampAudioNoSourceError), "the damped update: " + log);
            Check.Equal(0, PropertyTween.Count(), "nothing registered");

            GameObject speaker = Object("speaker");
            speaker.AddComponent(typeof(AudioSource));
            AudioSource source = speaker.audio;
            source.volume = 0.25F;
            source.pitch = 1F;
            PropertyTween.StartAudioFromTweenSimple(speaker, 1F, 2F, 0.5F);
            Check.Equal(1F, source.volume, "the start volume at once");
            Check.Equal(2F, source.pitch, "the start pitch at once");
            Steps.Frames(40);
            Check.Equal(0.25F, source.volume, "back to its volume");
            Check.Equal(1F, source.pitch, "back to its pitch");

            PropertyTween.DampAudio(speaker, 1F, 1F, 1F);
            Check.That(source.volume > 0.25F && source.volume < 1F, "one damped step: " + source.volume);
            Check.Throws<System.NullReferenceException>(delegate
            {
                PropertyTween.DampAudio(speaker, PropertyTween.MakeArgs("audiosource", null, "volume", 1F));
            }, "a null source entry");
            Clear(mute, speaker);
        }
    }
}
