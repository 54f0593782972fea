using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // A meal from the grab to the floor: the mouth opens, the food released over it is eaten, the chewing
    // lasts 70 frames, the celebration's sound waits for a silent player, the scene leaves 4 s later; and
    // the mouth's margin, a second food, the table's knock and the eyes' blinks.
    public static class ServingMeal
    {
        const int FaceChewing = 0;
        const int FaceMouthOpen = 2;

        static int Frames(float seconds)
        {
            return Mathf.RoundToInt(seconds / Stepper.step);
        }

        // Presses the food, drags it to the point in small moves, waits for it to arrive, and releases there.
        static void DragFoodTo(FoodItem food, Vector3 to)
        {
            Vector2 from = SceneFinger.PixelOf(food.transform.position);
            SceneFinger.Down(from);
            MoveHeldTo(from, to);
            SceneFinger.Up(SceneFinger.PixelOf(to));
        }

        static void MoveHeldTo(Vector2 from, Vector3 to)
        {
            Vector2 target = SceneFinger.PixelOf(to);
            for (int i = 1; i <= 10; ++i)
                SceneFinger.Move(Vector2.Lerp(from, target, i / 10F));
            for (int i = 0; i < 30; ++i)
                SceneFinger.Hold(target);
        }

        [Case]
        static void AFedAnimalChewsCelebratesAndTheSceneLeavesFourSecondsLater()
        {
            foreach (bool busy in new[] { false, true })
            {
                string label = busy ? "busy player: " : "silent player: ";
                MiniGameKit.Clear();
                int rounds = EatingGameController.roundsPlayed;
                ServingKit kit = ServingKit.Start(0, MiniGameAnimalType.Bear, 0);
                Check.That(Physics.gravity == new Vector3(0F, -40F, 0F), label + "the scene's gravity");
                Stepper.Step(40);
                EatingCharacter character = kit.Character;
                FoodItem food = kit.Food;
                SpriteControl face = ServingKit.SpriteOf(character.face);
                Check.That(ParticleHost.Emits(kit.crumbEmitter) && kit.crumbEmitter.transform.parent == food.transform,
                           label + "the food carries its emitting crumbs");

                Vector2 grab = SceneFinger.PixelOf(food.transform.position);
                SceneFinger.Down(grab);
                Check.That(food.dragging, label + "the food is grabbed");
                Check.That(face.Animating && face.CurrentAnimIndex == FaceMouthOpen, label + "the mouth opens");
                MoveHeldTo(grab, ServingKit.CharacterAt);
                Check.That(!character.IsHit() && !food.eaten, label + "nothing eaten while held");
                int before = character.frameCounter;
                SceneFinger.Up(SceneFinger.PixelOf(ServingKit.CharacterAt));
                Check.That(character.IsHit() && food.eaten, label + "eaten at the mouth");
                Check.That(ServingKit.SpriteOf(food.gameObject).IsHidden(), label + "the food is hidden");
                Check.That(!ParticleHost.Emits(kit.crumbEmitter), label + "its crumbs stop");
                Check.That(face.CurrentAnimIndex == FaceChewing && face.Animating, label + "chewing");
                Check.That(character.voice.isPlaying && character.voice.clip == character.chewClip, label + "the chewing sound");
                int bite = character.chewEndFrame - 70;
                Check.That(bite == before || bite == before + 1, label + "the end 70 frames after the bite's frame, " + bite + " from " + before);
                Stepper.Step(1);
                Check.Equal(EatingStep.Chewing, kit.controller.step, label + "the step");

                // A busy player is kept busy up to the celebration (the food's knocks end its loop).
                int guard = 0;
                while (!character.IsFinished() && guard++ < 200)
                {
                    if (busy && !kit.sound.IsPlaying())
                        kit.sound.PlayLooped(SoundBehavior.SoundEnum.Sound80);
                    Stepper.Step(1);
                }
                Check.Equal(character.chewEndFrame + 2, character.frameCounter, label + "done on the first frame past the end");
                Check.That(!character.voice.isPlaying || character.voice.clip != character.chewClip || !character.voice.loop,
                           label + "the chewing sound stops");
                if (busy && !kit.sound.IsPlaying())
                    kit.sound.PlayLooped(SoundBehavior.SoundEnum.Sound80);
                Stepper.Step(1);
                foreach (ParticleEmitter emitter in kit.celebration.emitters)
                    Check.That(ParticleHost.Emits(emitter), label + "celebrating: " + emitter.name);
                Check.Equal(2, kit.celebration.emitters.Length, label + "both emitters");
                if (busy && !kit.sound.IsPlaying())
                    kit.sound.PlayLooped(SoundBehavior.SoundEnum.Sound80);
                Stepper.Step(1);
                Check.Equal(EatingStep.Done, kit.controller.step, label + "done");
                Check.Equal(!busy, kit.controller.finishSoundPlayed, label + "sound 51 only when the player was silent");
                string log = MiniGameKit.TakeLog();
                Check.Equal(1, MiniGameKit.Count(log, GameNamesServing.Logs.Step + "Celebrate"), label + "the celebrate step logged");

                Stepper.Step(Frames(3.9F));
                log = MiniGameKit.TakeLog();
                Check.Equal(0, MiniGameKit.LevelRequests(log, GameNames.Scenes.Loader), label + "not before 4 s");
                Check.That(Physics.gravity == new Vector3(0F, -40F, 0F), label + "still the scene's gravity");
                Stepper.Step(Frames(0.2F));
                log = MiniGameKit.TakeLog();
                Check.Equal(1, MiniGameKit.LevelRequests(log, GameNames.Scenes.Loader), label + "the loader after 4 s");
                Check.Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, label + "to the floor");
                Check.Equal(rounds + 1, EatingGameController.roundsPlayed, label + "one more round");
                Check.That(Physics.gravity == MiniGameKit.StandardGravity, label + "the standard gravity again");
                kit.Clear();
            }
        }

        [Case]
        static void TheMouthTakesPointsWithinTheMarginOfTheFace()
        {
            MiniGameKit.Clear();
            ServingKit kit = ServingKit.Start(0, MiniGameAnimalType.Bear, 0);
            EatingCharacter character = kit.Character;
            Bounds b = character.face.GetComponent<Renderer>().bounds;
            Check.Near(3F, b.size.x, 1e-3, "the face's width");
            Vector3 c = b.center;
            float m = character.mouthMargin;
            Check.Near(1.0, m, 1e-6, "the margin");
            var rows = new[]
            {
                new { at = new Vector3(b.max.x + m - 0.01F, c.y, 0F), takes = true },
                new { at = new Vector3(b.max.x + m + 0.01F, c.y, 0F), takes = false },
                new { at = new Vector3(b.max.x + m, c.y, 0F), takes = false },
                new { at = new Vector3(b.min.x - m + 0.01F, c.y, 0F), takes = true },
                new { at = new Vector3(b.min.x - m - 0.01F, c.y, 0F), takes = false },
                new { at = new Vector3(c.x, b.max.y + m - 0.01F, 0F), takes = true },
                new { at = new Vector3(c.x, b.max.y + m + 0.01F, 0F), takes = false },
                new { at = new Vector3(c.x, b.min.y - m + 0.01F, 0F), takes = true },
                new { at = new Vector3(c.x, b.min.y - m - 0.01F, 0F), takes = false },
                // z plays no part.
                new { at = new Vector3(c.x, c.y, 50F), takes = true },
            };
            foreach (var row in rows)
            {
                character.SetHit(false);
                int end = character.chewEndFrame;
                bool taken = character.CheckInMouth(row.at);
                Check.Equal(row.takes, taken, "at " + row.at.x + ", " + row.at.y);
                Check.Equal(row.takes, character.IsHit(), "hit at " + row.at.x + ", " + row.at.y);
                if (!row.takes)
                    Check.Equal(end, character.chewEndFrame, "no new end at " + row.at.x + ", " + row.at.y);
            }
            Check.That(!character.CheckInMouth(c), "once hit, nothing more is taken");
            kit.Clear();
        }

        [Case]
        static void FoodReleasedAwayOrSecondAtTheMouthOnlyClosesIt()
        {
            MiniGameKit.Clear();
            ServingKit kit = ServingKit.Start(0, MiniGameAnimalType.Bear, 0);
            Stepper.Step(40);
            EatingCharacter character = kit.Character;
            FoodItem first = kit.Food;
            SpriteControl face = ServingKit.SpriteOf(character.face);
            Bounds b = character.face.GetComponent<Renderer>().bounds;

            // Just outside the margin, right of the face.
            DragFoodTo(first, new Vector3(b.max.x + character.mouthMargin + 0.3F, b.center.y, 0F));
            Check.That(!first.eaten && !character.IsHit(), "released away: not eaten");
            Check.That(!face.Animating, "released away: the mouth closes");
            Check.That(!ServingKit.SpriteOf(first.gameObject).IsHidden(), "released away: still shown");

            DragFoodTo(first, ServingKit.CharacterAt);
            Check.That(first.eaten && character.IsHit(), "then eaten at the mouth");
            int end = character.chewEndFrame;

            var copy = (GameObject)Object.Instantiate(first.gameObject, ServingKit.DishAt, Quaternion.identity);
            MiniGameKit.made.Add(copy);
            Stepper.Step(20);
            var second = copy.GetComponent<FoodItem>();
            ServingKit.SpriteOf(copy).Hide(false);
            second.eaten = false;
            DragFoodTo(second, ServingKit.CharacterAt);
            Check.That(!second.eaten, "the second food is not eaten");
            Check.That(!ServingKit.SpriteOf(copy).IsHidden(), "the second food stays shown");
            Check.Equal(end, character.chewEndFrame, "the chewing goes on as it was");
            Check.That(!face.Animating, "the mouth closes");
            kit.Clear();
        }

        [Case]
        static void FoodLandingOnTheTableKnocksTwiceAtOnce()
        {
            MiniGameKit.Clear();
            ServingKit kit = ServingKit.Start(0, MiniGameAnimalType.Bear, 0);
            string log = "";
            int frames = 0;
            while (MiniGameKit.Count(log, GameNamesServing.Logs.FoodOnTable) == 0 && frames++ < 120)
            {
                Stepper.Step(1);
                log += MiniGameKit.TakeLog();
            }
            Check.Equal(1, MiniGameKit.Count(log, GameNamesServing.Logs.FoodOnTable), "one landing");
            Check.Equal(2, MiniGameHost.OneShots(kit.sound.audio), "two knocks at once");
            Stepper.Step(30);
            Check.Equal(0, MiniGameKit.Count(MiniGameKit.TakeLog(), GameNamesServing.Logs.FoodOnTable), "resting makes no more");
            kit.Clear();
        }

        [Case]
        static void TheEyesBlinkOnlyOnMultiplesOf120FramesWhileStill()
        {
            var rows = new[]
            {
                new { animal = MiniGameAnimalType.Bear, starts = "0,120,240,360" },
                // A blink longer than 120 frames: the one due while it runs is skipped.
                new { animal = MiniGameAnimalType.Cat, starts = "0,240" },
            };
            foreach (var row in rows)
            {
                MiniGameKit.Clear();
                ServingKit kit = ServingKit.Start(0, row.animal, 0);
                EatingCharacter character = kit.Character;
                SpriteControl eyes = ServingKit.SpriteOf(character.eyes);
                var starts = new System.Collections.Generic.List<string>();
                bool was = eyes.Animating;
                if (was)
                    starts.Add((character.frameCounter - 1).ToString());
                while (character.frameCounter < 400)
                {
                    Stepper.Step(1);
                    bool now = eyes.Animating;
                    if (now && !was)
                        starts.Add((character.frameCounter - 1).ToString());
                    was = now;
                }
                Check.Equal(row.starts, string.Join(",", starts.ToArray()), row.animal + ": the blinks' frames");
                kit.Clear();
            }
        }
    }
}
