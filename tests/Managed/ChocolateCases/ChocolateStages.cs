using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Chocolate
{
    // The hands, the sound zone, the station mover and the three stages' timing, stepped frame by frame.
    public static class ChocolateStages
    {
        sealed class Game
        {
            public ChocolateKit.Directors directors;
            public List<CharacterAnimator> characters = new List<CharacterAnimator>();
            public List<CharacterAnimator> holders = new List<CharacterAnimator>();
            public List<ChocolateSkewer> skewers = new List<ChocolateSkewer>();
            public PimboTakingHand hand;
            public PimboTakingHand dipHand;
            public TwoClipAnimator side;
        }

        static Game MakeGame()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            var g = new Game();
            for (int i = 0; i < 2; ++i)
            {
                CharacterAnimator character = ChocolateKit.Character("Character" + i, new Vector3(-2.5F + 5F * i, 3F, 0F));
                g.characters.Add(character);
                g.skewers.Add(ChocolateKit.Skewer("Skewer" + i, character.transform, character.transform.position));
                g.holders.Add(ChocolateKit.Holder("Holder" + i, new Vector3(-2F + 4F * i, -20F, 0F)));
            }
            g.hand = ChocolateKit.Hand("Hand", 1, new Vector3(3F, 0F, 0F));
            g.dipHand = ChocolateKit.Hand("DipHand", 2, new Vector3(3F, -23F, 0F));
            ChocolateKit.Pot("DipPot", 2, new Vector3(0F, -24F, 1F));
            g.side = ChocolateKit.SideCharacter("Side");
            g.directors = ChocolateKit.MakeDirectors(g.characters.ConvertAll(c => c.gameObject), g.holders.ConvertAll(c => c.gameObject));
            FloorKit.TakeLog();
            Stepper.Step(1);
            return g;
        }

        static int Frames(float seconds)
        {
            return Mathf.RoundToInt(seconds * 64F);
        }

        [Case]
        static void EachReadyLetsAHandTakeOneSkewer()
        {
            Game g = MakeGame();
            TakingHandTrigger trigger = g.hand.GetComponentInChildren<TakingHandTrigger>();
            Check.That(!trigger.collider.enabled, "closed at start");
            ChocolateSkewer first = g.skewers[0];
            first.transform.parent = null;
            g.hand.PlayReady();
            Check.That(trigger.collider.enabled && g.hand.animation.IsPlaying(GameNamesChocolate.Clips.HandReady), "ready");
            first.dragging = true;
            first.rigidbody.isKinematic = false;
            trigger.OnTriggerEnter(first.collider);
            Check.That(!first.dragging && first.rigidbody.isKinematic, "taken: no longer dragged");
            Check.That(first.transform.parent == trigger.transform, "hangs from the trigger");
            Check.That(!trigger.collider.enabled, "closed again");
            Check.That(g.hand.animation.IsPlaying(GameNamesChocolate.Clips.HandAccept), "the accept clip");
            // Not ready: in the engine, a skewer moved into the trigger is not taken.
            ChocolateSkewer second = g.skewers[1];
            second.transform.parent = null;
            second.transform.position = g.hand.transform.position;
            Stepper.Step(2);
            Check.That(second.transform.parent == null, "a closed hand takes nothing");
            // Ready: the engine's trigger contact takes it.
            Stepper.Step(Frames(1F));
            second.transform.position = new Vector3(0F, 0F, 0F);
            Stepper.Step(2);
            g.hand.PlayReady();
            second.rigidbody.isKinematic = false;
            second.rigidbody.MovePosition(g.hand.transform.position);
            Stepper.Step(3);
            Check.That(second.transform.parent == trigger.transform, "a ready hand takes the one that enters");
            ChocolateKit.Clear();
        }

        // A hand readied far from a skewer that stands at the world's origin leaves it alone: the trigger
        // switched on is where its hand is from its first step.
        [Case]
        static void AReadiedHandTakesNothingFarAway()
        {
            Game g = MakeGame();
            ChocolateSkewer skewer = g.skewers[0];
            skewer.transform.parent = null;
            skewer.transform.position = Vector3.zero;
            g.hand.transform.position = new Vector3(6F, 8F, 0F);
            Stepper.Step(2);
            for (int i = 0; i < 3; ++i)
            {
                g.hand.PlayReady();
                Stepper.Step(3);
                Check.That(skewer.transform.parent == null, "readied " + (i + 1) + " times, the skewer stays");
                g.hand.GetComponentInChildren<TakingHandTrigger>().SetColliderEnabled(false);
                Stepper.Step(1);
            }
            ChocolateKit.Clear();
        }

        [Case]
        static void AnAcceptWithoutASkewerCountsNothingAndTheIdleComesEveryThreeSeconds()
        {
            Game g = MakeGame();
            int left = g.directors.skewers.skewersLeft;
            g.hand.Accept();
            Stepper.Step(Frames(1.5F));
            Check.Equal(left, g.directors.skewers.skewersLeft, "no skewer: nothing counted");
            Check.Equal(0, g.directors.skewers.filledSkewers.Count, "nothing added");
            // The idle clip comes past every 3 s, whatever the hand does.
            var idles = new List<float>();
            float last = g.hand.lastIdleTime;
            for (int frame = 0; frame < Frames(10F); ++frame)
            {
                if (frame == Frames(2F))
                    g.hand.PlayReady();
                if (frame == Frames(4F))
                    g.hand.GetComponentInChildren<TakingHandTrigger>().Take(g.skewers[0].gameObject);
                Stepper.Step(1);
                if (g.hand.lastIdleTime != last)
                {
                    last = g.hand.lastIdleTime;
                    idles.Add(last);
                    Check.That(g.hand.animation.IsPlaying(GameNamesChocolate.Clips.HandIdle), "the idle clip");
                }
            }
            Check.That(idles.Count == 3, "three idles in ten seconds: " + idles.Count);
            for (int i = 1; i < idles.Count; ++i)
                Check.Near(3.0 + 1.0 / 64.0, idles[i] - idles[i - 1], 1e-4, "just past 3 s apart");
            ChocolateKit.Clear();
        }

        [Case]
        static void NextCharacterPastTheEndDoesNothingAndTheStageEndsAfterTwo()
        {
            Game g = MakeGame();
            SkewerStageDirector director = g.directors.skewers;
            director.nextCharacter = 2;
            FloorKit.TakeLog();
            director.NextCharacter();
            Check.Equal(2, director.nextCharacter, "past the end: unchanged");
            Check.Equal(0, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound0"), "nobody reacts");
            foreach (ChocolateSkewer skewer in g.skewers)
            {
                skewer.transform.parent = g.hand.GetComponentInChildren<TakingHandTrigger>().transform;
                g.hand.HandOverToSkewerStage();
            }
            Check.Equal(0, director.skewersLeft, "two counted");
            Check.Equal(2, director.filledSkewers.Count, "two filled");
            Check.That(g.skewers[0].transform.parent == director.transform, "under the director");
            Stepper.Step(Frames(2F) + 2);
            Check.That(g.directors.stage.transform.position != Vector3.zero, "the melting stage has begun");
            ChocolateKit.Clear();
        }

        [Case]
        static void MoveToNotAnimatedPlacesInAZeroLengthTween()
        {
            Game g = MakeGame();
            var target = new Vector3(1F, -5F, 0F);
            g.directors.mover.MoveTo(target, false);
            Stepper.Step(1);
            Check.Equal(target, g.directors.stage.transform.position, "placed at once");
            g.directors.mover.MoveTo(Vector3.zero, true);
            Stepper.Step(32);
            Vector3 half = g.directors.stage.transform.position;
            Check.That(half != Vector3.zero && half != target, "animated: under way after half a second");
            Stepper.Step(34);
            Check.Equal(Vector3.zero, g.directors.stage.transform.position, "there after a second");
            ChocolateKit.Clear();
        }

        [Case]
        static void TheSoundZoneStopsWheneverASkewerLeaves()
        {
            Game g = MakeGame();
            GameObject zone = FloorKit.Make("Zone");
            var box = zone.AddComponent<BoxCollider>();
            box.isTrigger = true;
            var source = zone.AddComponent<AudioSource>();
            source.playOnAwake = false;
            source.clip = SceneClips.Clip("Zone", 5F);
            SkewerSoundZone sounding = zone.AddComponent<SkewerSoundZone>();
            Stepper.Step(1);
            ChocolateSkewer a = g.skewers[0], b = g.skewers[1];
            sounding.OnTriggerEnter(a.collider);
            Check.That(source.isPlaying, "a skewer enters: sound");
            sounding.OnTriggerEnter(b.collider);
            Check.That(source.isPlaying, "a second one keeps it playing");
            sounding.OnTriggerExit(a.collider);
            Check.That(!source.isPlaying, "one leaves: stopped, the other still inside");
            sounding.OnTriggerEnter(g.hand.GetComponentInChildren<TakingHandTrigger>().collider);
            Check.That(!source.isPlaying, "not a skewer: nothing");
            ChocolateKit.Clear();
        }

        // The whole game's timing: characters, hands, stations, holders, celebrations, the save and the
        // serving scene, frame by frame at 1/64 s.
        [Case]
        static void TheStagesFollowEachOtherOnTime()
        {
            Game g = MakeGame();
            // The floor as the served customer left it, seated on chair 2.
            var customers = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = MiniGameAnimalType.Cat, id = 7, spot = -1, chair = 2 } };
            GameSaveFile.Create().SaveDocument(GameSaveFile.BuildDocument(customers, 0, new List<int>()));
            SavedGameState.Instance.GameType = GastrovellClientBehaviour.GameType.MiniChocolate;
            SavedGameState.Instance.AnimalType = MiniGameAnimalType.Cat;
            SavedGameState.Instance.CustomerId = 7;
            SavedGameState.Instance.ChairId = 2;
            SkewerStageDirector first = g.directors.skewers;
            // Frame 1 ran Start: the first character reacts on the frame past 1.0 s.
            Stepper.Step(Frames(1F) - 2);
            Check.Equal(0, first.nextCharacter, "nobody before 1 s");
            Stepper.Step(2);
            Check.Equal(1, first.nextCharacter, "the first character at 1 s");
            Check.That(g.characters[0].animation.IsPlaying(GameNamesFoundations.Clips.CharacterFirstReaction), "its reaction");

            TakingHandTrigger trigger = g.hand.GetComponentInChildren<TakingHandTrigger>();
            for (int i = 0; i < 2; ++i)
            {
                g.hand.PlayReady();
                trigger.Take(g.skewers[i].gameObject);
                Stepper.Step(Frames(1F) - 1);
                Check.Equal(i, first.filledSkewers.Count, "skewer " + i + " still in the hand");
                Stepper.Step(2);
                Check.Equal(i + 1, first.filledSkewers.Count, "skewer " + i + " handed over after 1 s");
            }
            Check.Equal(2, first.nextCharacter, "the second character reacted after the first skewer");
            // 2 s after the second skewer the stage tweens 1 s to the melting station.
            Vector3 from = g.directors.stage.transform.position;
            Stepper.Step(Frames(2F) - 3);
            Check.Equal(from, g.directors.stage.transform.position, "not before 2 s");
            FloorKit.TakeLog();
            // The tween takes its first step on the frame after its start.
            Stepper.Step(4);
            Check.That(g.directors.stage.transform.position != from, "moving at 2 s");
            Check.Equal(0, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound3"), "the side characters wait");
            Stepper.Step(Frames(1F) - 4);
            Check.Equal(0, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound3"), "not before 1 s into the tween");
            Stepper.Step(3);
            Check.Near(0.0, (g.directors.meltingStation.position - g.directors.stage.transform.position).magnitude, 1e-4,
                       "at the melting station after 1 s");
            Check.Equal(1, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound3"), "the side characters' first clip 1 s after the tween began");

            // Melted: the celebration; 2 s later the jump and the skewers in the holders' hands.
            FloorKit.TakeLog();
            g.directors.melting.MeltingDone();
            Check.Equal(1, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound15"), "the celebration");
            Stepper.Step(Frames(2F) - 1);
            Check.That(g.directors.stage.transform.position != g.directors.servingStation.position, "not yet at the serving station");
            Stepper.Step(2);
            Check.Near(0.0, (g.directors.servingStation.position - g.directors.stage.transform.position).magnitude, 1e-4,
                       "jumped to the serving station");
            DippingStageDirector dipping = g.directors.dipping;
            for (int i = 0; i < 2; ++i)
            {
                Transform skewer = g.skewers[i].transform;
                Check.That(skewer.parent == g.holders[i].transform, "skewer " + i + " in holder " + i + "'s hand");
                Check.Equal(g.holders[i].transform.FindChild(GameNamesChocolate.Children.HoldingPoint).position, skewer.position,
                            "at its holding point");
                Check.Near(160.0, skewer.localRotation.eulerAngles.z, 1e-3, "turned 160 degrees");
            }
            Stepper.Step(Frames(2F) - 2);
            Check.That(!g.holders[0].animation.IsPlaying(GameNamesFoundations.Clips.CharacterFirstReaction), "the first holder waits 2 s");
            Stepper.Step(2);
            Check.That(g.holders[0].animation.IsPlaying(GameNamesFoundations.Clips.CharacterFirstReaction), "the first holder reacts");
            Check.That(!g.skewers[0].GetComponent<InputDispatcher>().enabled, "its skewer's dispatcher off for a while");
            Stepper.Step(Frames(1.01F) + 1);
            Check.That(g.skewers[0].GetComponent<InputDispatcher>().enabled && dipping.nextHolder == 1, "unlocked, the next holder in turn");

            // Both dipped: the third NextCharacter celebrates, the save and the serving scene a second later.
            TakingHandTrigger dipTrigger = g.dipHand.GetComponentInChildren<TakingHandTrigger>();
            for (int i = 0; i < 2; ++i)
            {
                g.dipHand.PlayReady();
                dipTrigger.Take(g.skewers[i].gameObject);
                FloorKit.TakeLog();
                Stepper.Step(Frames(1F) + 1);
                Check.Equal(i + 1, dipping.dippedSkewers.Count, "dipped skewer " + i + " counted");
                Check.That(g.skewers[i].transform.parent == dipping.transform, "under the dipping director");
                Check.Equal(i == 1 ? 1 : 0, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound15"), "the celebration on the third call only");
                if (i == 0)
                    Stepper.Step(Frames(1.01F) + 1);
            }
            // A second after the celebration: saved, and the change to the serving scene has begun.
            SceneLoader.NextScene = null;
            Stepper.Step(Frames(1F) - 2);
            Check.Null(SceneLoader.NextScene, "not before 1 s");
            Stepper.Step(2);
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "the serving scene next, 1 s after the celebration");
            var saved = new System.Xml.XmlDocument();
            saved.Load(GameSaveFile.FilePath);
            System.Xml.XmlNode seated = saved.DocumentElement.SelectSingleNode(GameNamesFoundations.SaveFile.SeatedList);
            Check.Equal(0, seated.ChildNodes.Count, "the served customer left the saved floor");
            System.Xml.XmlNode plates = saved.DocumentElement.SelectSingleNode(GameNamesFoundations.SaveFile.PlateList);
            Check.That(plates.ChildNodes.Count == 1 && ((System.Xml.XmlElement)plates.FirstChild).GetAttribute(GameNamesFoundations.SaveFile.PlateId) == "2",
                       "a plate on its chair");
            ChocolateKit.Clear();
        }
    }
}
