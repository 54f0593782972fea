using HalvoEngine;
using Sound = SoundBehavior.SoundEnum;

namespace HalvoCases.Floor
{
    // The scene's sound player: clips by identifier, music on the first child, effects on its own source.
    public static class FloorSounds
    {
        [Case]
        static void ClipNamesInAnyLetterCaseRegister()
        {
            FloorKit.Clear();
            SoundBehavior player = FloorKit.MakeSoundPlayer(null, "sound0", "SOUND15", "Music112");
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFoundations.Logs.NoDefaultMusic), "no default music logged");
            foreach (var row in new[] { new { id = Sound.Sound0, name = "sound0" }, new { id = Sound.Sound15, name = "SOUND15" },
                                        new { id = Sound.Music112, name = "Music112" } })
            {
                AudioClip clip = player.GetClip(row.id);
                if (Check.NotNull(clip, row.name))
                    Check.Equal(row.name, clip.name, "the clip of " + row.id);
            }
            Check.Equal("", FloorKit.TakeLog(), "registered clips log nothing");
            Check.That(player.GetClip(Sound.Sound1) == null, "an identifier without a clip");
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFoundations.Logs.NoClip + "Sound1"), "its log line names it");
            FloorKit.Clear();
        }

        // A name that is no identifier, or a second clip for one, costs that clip alone: the later clips
        // register and the music starts.
        [Case]
        static void ABadClipListSkipsTheFaultyClipsAndGoesOn()
        {
            FloorKit.Clear();
            AudioClip music = SceneClips.Clip("Music112", 4F);
            SoundBehavior player = FloorKit.MakeSoundPlayer(music, "Sound0", "Trumpet", "SOUND0", "12", "Sound1");
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesFoundations.Logs.BadClipName + "Trumpet" + GameNamesFoundations.Logs.BadClipNotMember), "the stranger named: " + log);
            Check.Equal(1, FloorKit.Count(log, GameNamesFoundations.Logs.BadClipName + "SOUND0" + GameNamesFoundations.Logs.BadClipTwice), "the second clip named: " + log);
            Check.Equal(1, FloorKit.Count(log, GameNamesFoundations.Logs.BadClipName + "12" + GameNamesFoundations.Logs.BadClipNotMember), "a number is no name: " + log);
            Check.Equal("Sound0", player.GetClip(Sound.Sound0).name, "the first clip keeps its identifier");
            Check.NotNull(player.GetClip(Sound.Sound1), "the clip after the faults");
            Check.NotNull(player.musicSource, "the music source taken");
            Check.That(player.musicSource.clip == music && player.musicSource.loop && player.musicSource.isPlaying, "the default music loops");
            FloorKit.Clear();
        }

        [Case]
        static void MusicSwitchesOnlyForMusicIdentifiers()
        {
            FloorKit.Clear();
            SoundBehavior player = FloorKit.MakeSoundPlayer(null, "Music112", "Music114", "Sound0");
            FloorKit.TakeLog();
            player.PlayMusic(Sound.Music112);
            Check.Equal("Music112", player.musicSource.clip.name, "the first music");
            player.PlayMusic(Sound.Music114);
            Check.Equal("Music114", player.musicSource.clip.name, "switched to the second");
            Check.That(player.musicSource.loop && player.musicSource.isPlaying, "looping");
            foreach (Sound refused in new[] { (Sound)113, Sound.Sound0 })
            {
                player.PlayMusic(refused);
                Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFoundations.Logs.NotMusic + refused.ToString()), "refused " + refused);
                Check.Equal("Music114", player.musicSource.clip.name, "the music stays after " + refused);
            }
            // The effects source's calls leave the music alone; IsPlaying answers for effects.
            Check.That(!player.IsPlaying(), "no effect yet, music playing");
            player.Play(Sound.Sound0);
            Check.That(player.IsPlaying(), "an effect plays");
            player.Stop();
            Check.That(!player.IsPlaying(), "the effect stopped");
            Check.That(player.musicSource.isPlaying, "Stop leaves the music");
            FloorKit.Clear();
        }

        [Case]
        static void EffectsClearTheLoopAndOneShotsKeepTheClip()
        {
            FloorKit.Clear();
            SoundBehavior player = FloorKit.MakeSoundPlayer(null, "Sound0", "Sound1");
            AudioSource effects = player.audio;
            player.PlayLooped(Sound.Sound0);
            Check.That(effects.loop && effects.isPlaying && effects.clip.name == "Sound0", "looped");
            player.PlayOneShot(Sound.Sound1);
            Check.That(!effects.loop, "a one-shot clears the loop");
            Check.Equal("Sound0", effects.clip.name, "a one-shot plays over the clip, which stays");
            player.PlayOneShot(Sound.Sound1);
            Check.That(effects.isPlaying, "two one-shots over it");
            player.PlayLooped(Sound.Sound0);
            player.Play(Sound.Sound1);
            Check.That(!effects.loop && effects.clip.name == "Sound1" && effects.isPlaying, "Play replaces the clip");
            player.Play(Sound.Sound1);
            Check.That(effects.isPlaying && effects.clip.name == "Sound1", "Play again restarts the one clip");
            // Without a clip: Play leaves the source's clip, the loop flag is cleared all the same.
            player.PlayLooped(Sound.Sound0);
            player.Play(Sound.Sound5);
            Check.That(!effects.loop && effects.clip.name == "Sound0", "no clip: nothing replaced, loop cleared");
            player.Pause();
            Check.That(!player.IsPlaying(), "paused");
            FloorKit.Clear();
        }
    }
}
