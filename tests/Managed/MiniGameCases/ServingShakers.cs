using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // Shakers sprinkle only when shaken faster than their shake speed; their sound is played when the
    // sound player is silent, and the first sprinkle after a press stops what it plays.
    public static class ServingShakers
    {
        // The pixel of a point the speed away from the shaker's own point, reached in one frame.
        static Vector2 AtSpeed(ShakerItem shaker, float speed)
        {
            return SceneFinger.PixelOf(shaker.transform.position + new Vector3(speed * Stepper.step, 0F, 0F));
        }

        static bool Same(Quaternion a, Quaternion b)
        {
            return Mathf.Abs(a.x - b.x) < 1e-5F && Mathf.Abs(a.y - b.y) < 1e-5F && Mathf.Abs(a.z - b.z) < 1e-5F &&
                   Mathf.Abs(a.w - b.w) < 1e-5F;
        }

        [Case]
        static void OnlyShakingFasterThanTheShakeSpeedSprinkles()
        {
            var rows = new[]
            {
                new { kind = 0, speed = 19F, sprinkles = false, clip = "" },
                new { kind = 0, speed = 21F, sprinkles = true, clip = "Sound80" },
                new { kind = 1, speed = 21F, sprinkles = true, clip = "Sound81" },
                new { kind = 2, speed = 21F, sprinkles = true, clip = "Sound80" },
                new { kind = 1, speed = 5F, sprinkles = false, clip = "" },
            };
            foreach (var row in rows)
            {
                string label = "kind " + row.kind + " at " + row.speed + ": ";
                MiniGameKit.Clear();
                ServingKit kit = ServingKit.Start(0, MiniGameAnimalType.Bear, 0);
                Stepper.Step(40);
                ShakerItem shaker = kit.AddShaker(row.kind, true);
                Vector2 at = SceneFinger.PixelOf(shaker.transform.position);
                SceneFinger.Down(at);
                Check.That(shaker.dragging, label + "grabbed");
                Check.That(Same(shaker.transform.rotation, new Quaternion(0F, 0F, 1F, 0F)), label + "upside down");
                Check.That(!ParticleHost.Emits(shaker.emitter), label + "still: no sprinkle");
                SceneFinger.Move(AtSpeed(shaker, row.speed));
                Check.Equal(row.sprinkles, ParticleHost.Emits(shaker.emitter), label + "sprinkles");
                AudioSource effects = kit.sound.audio;
                Check.Equal(row.clip, row.sprinkles && effects.isPlaying ? effects.clip.name : "", label + "its sound");
                SceneFinger.Up(AtSpeed(shaker, row.speed));
                Check.That(!shaker.dragging && !ParticleHost.Emits(shaker.emitter), label + "let go: no sprinkle");
                Check.That(Same(shaker.transform.rotation, Quaternion.identity), label + "let go: upright");
                kit.Clear();
            }
        }

        [Case]
        static void TheSprinkleSoundStartsWhenThePlayerIsSilent()
        {
            MiniGameKit.Clear();
            ServingKit kit = ServingKit.Start(0, MiniGameAnimalType.Bear, 0);
            Stepper.Step(40);
            ShakerItem shaker = kit.AddShaker(0, true);
            AudioSource effects = kit.sound.audio;
            Vector2 still = SceneFinger.PixelOf(shaker.transform.position);
            Vector2 fast = AtSpeed(shaker, 30F);

            kit.sound.PlayLooped(SoundBehavior.SoundEnum.Sound5);
            SceneFinger.Down(still);
            Check.Equal("Sound5", effects.clip.name, "the press leaves the playing sound");
            SceneFinger.Move(fast);
            Check.That(effects.isPlaying && effects.clip.name == "Sound80", "the first sprinkle stops it and plays its own");

            // Shaken on while its sound plays: the sound is not started again.
            SceneFinger.Move(still);
            SceneFinger.Move(fast);
            Check.That(effects.isPlaying && effects.clip.name == "Sound80", "still its sound");
            kit.sound.PlayLooped(SoundBehavior.SoundEnum.Sound5);
            SceneFinger.Move(still);
            SceneFinger.Move(fast);
            Check.That(ParticleHost.Emits(shaker.emitter), "sprinkling");
            Check.Equal("Sound5", effects.clip.name, "a busy player is left alone after the first sprinkle");

            kit.sound.Stop();
            int frames = 0;
            while (effects.isPlaying && frames++ < 100)
                SceneFinger.Hold(still);
            SceneFinger.Move(fast);
            Check.That(effects.isPlaying && effects.clip.name == "Sound80", "silent again: its sound starts again");
            SceneFinger.Up(fast);
            kit.Clear();
        }
    }
}
