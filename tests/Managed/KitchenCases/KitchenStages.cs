using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.Kitchen
{
    // The scene's controllers: the two stages in turn under their cameras, the save and the way to the meal;
    // the pot stage's steps and its bowls.
    public static class KitchenStages
    {
        static GameObject StageCamera(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Make(name, at);
            holder.AddComponent<Camera>().orthographic = true;
            holder.AddComponent<AudioListener>();
            return holder;
        }

        const int ServedId = 7;
        const int ServedChair = 2;

        static XmlNode Child(XmlDocument document, int index)
        {
            return document.DocumentElement.ChildNodes[index];
        }

        [Case]
        static void TheStagesComeInTurnAndTheGameSavesAndLeaves()
        {
            KitchenKit.Clear();
            // A floor saved with the served customer seated.
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Cat, gameType = Game.MiniKitchen, id = ServedId, spot = -1,
                                                 chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniKitchen;
            SavedGameState.Instance.AnimalType = Animal.Cat;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;

            GameObject first = StageCamera(GameNamesKitchen.Objects.FirstStageCamera, new Vector3(0F, 0F, -10F));
            GameObject second = StageCamera(GameNamesKitchen.Objects.SecondStageCamera, new Vector3(20F, 0F, -10F));
            SlicingFixture slicing = SlicingFixture.Idle();
            slicing.stage.enabled = false;
            GameObject potHolder = KitchenKit.Make(GameNamesKitchen.Objects.PotStage, Vector3.zero);
            potHolder.AddComponent("EllipsoidParticleEmitter");
            potHolder.AddComponent<ParticleSoundEmitter>();
            var pot = potHolder.AddComponent<PotStage>();
            pot.enabled = false;
            pot.state = 8;
            var controller = KitchenKit.Make(GameNamesKitchen.Objects.Controller, Vector3.zero).AddComponent<TwoStageController>();
            controller.firstStageCamera = first;
            controller.secondStageCamera = second;

            List<int> states = KitchenKit.Record(() => controller.state, 2);
            Check.That(controller.slicingStage == slicing.stage && controller.potStage == pot, "both stages found asleep");
            Check.That(slicing.stage.enabled && !pot.enabled, "the slicing stage runs");
            Check.That(first.camera.enabled && first.GetComponent<AudioListener>().enabled, "the first camera and its listener on");
            Check.That(!second.camera.enabled && !second.GetComponent<AudioListener>().enabled, "the second off");
            Check.That(InputDispatcher.RayCamera == first.camera, "presses through the first");
            FloorKit.TakeLog();
            // 3 s after the slicing stage is done, then 3.5 s after the pot stage.
            states.AddRange(KitchenKit.Record(() => controller.state, 200));
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 17), "the second stage's sound");
            Check.That(!slicing.stage.enabled && pot.enabled, "the pot stage runs");
            Check.That(!first.camera.enabled && !first.GetComponent<AudioListener>().enabled, "the first camera off");
            Check.That(second.camera.enabled && second.GetComponent<AudioListener>().enabled, "the second on");
            Check.That(InputDispatcher.RayCamera == second.camera, "presses through the second");
            Check.Null(SceneLoader.NextScene, "not yet leaving");
            states.AddRange(KitchenKit.Record(() => controller.state, 240));
            Check.Equal("1,5,2,3,4,5", KitchenKit.Runs(states), "the controller's states");
            Check.Equal(1, states.FindAll(s => s == 2).Count, "state 2 for one frame");
            Check.Equal(1, states.FindAll(s => s == 4).Count, "state 4 for one frame");
            Check.Equal(-1, states.IndexOf(0), "never back to 0");
            // The first frame past 3 s after the slicing stage was seen done (frame 2).
            Check.Equal(2 + 192, states.IndexOf(2) + 1, "the second stage 3 s later");

            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, Child(document, 2).ChildNodes.Count, "the served customer has left its chair");
            Check.Equal(1, Child(document, 4).ChildNodes.Count, "a plate on its chair");
            FloorKit.Clear();
        }

        static GameObject Character(string name)
        {
            return KitchenKit.Character(name, new Vector3(3F, 3F, 0F), false).gameObject;
        }

        static GameObject With<T>(string name) where T : Component
        {
            GameObject holder = KitchenKit.Make(name, new Vector3(30F, 30F, 0F));
            holder.AddComponent<T>();
            return holder;
        }

        [Case]
        static void ThePotStageFollowsItsItemsAndEmptiedBowlsPassAtOnce()
        {
            KitchenKit.Clear();
            var fixture = new PotFixture();
            GameObject firstCook = Character(GameNamesKitchen.Objects.FirstCharacter);
            GameObject secondCook = Character(GameNamesKitchen.Objects.SecondCharacter);
            GameObject thirdCook = Character(GameNamesKitchen.Objects.ThirdCharacter);
            GameObject ingredient = With<DropIngredient>(GameNamesKitchen.Objects.Ingredient);
            GameObject last = With<DropIngredientCopy>(GameNamesKitchen.Objects.LastIngredient);
            GameObject spoon = With<PotStirringTool>(GameNamesKitchen.Objects.Spoon);
            GameObject helper = KitchenKit.Make(GameNamesKitchen.Objects.Helper, new Vector3(-3F, 3F, 0F));
            HalvoEngine.Animation clips = SceneClips.Animated(helper, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            helper.AddComponent<TwoClipAnimator>();
            GameObject bowl1 = PotFixture.Bowl(GameNamesKitchen.Objects.BowlPrefix + 1, 1, new Vector3(-2.5F, 2.5F, -1F));
            GameObject bowl2 = PotFixture.Bowl(GameNamesKitchen.Objects.BowlPrefix + 2, 2, new Vector3(2.5F, 2.5F, -1F));
            GameObject piece1 = PotFixture.Piece("Piece1", 1, 1, 1);
            GameObject piece2 = PotFixture.Piece("Piece2", 2, 1, 1);
            GameObject stray = PotFixture.Piece("Stray", 3, 1, 1);
            GameObject holder = KitchenKit.Make(GameNamesKitchen.Objects.PotStage, Vector3.zero);
            var celebration = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            holder.AddComponent<ParticleSoundEmitter>();
            var stage = holder.AddComponent<PotStage>();
            stage.firstCharacter = firstCook;
            stage.secondCharacter = secondCook;
            stage.thirdCharacter = thirdCook;

            List<int> states = KitchenKit.Record(() => stage.state, 3);
            Check.Equal(2, stage.bowls.Length, "every bowl found");
            Check.That(piece1.transform.parent == bowl1.transform && !piece1.collider.enabled, "a piece in the bowl of its kind");
            Check.That(piece2.transform.parent == bowl2.transform && !piece2.collider.enabled, "the other in its own");
            Check.That(stray.transform.parent == null && stray.collider.enabled, "a piece of no bowl's kind stays");
            Check.That(firstCook.GetComponent<CharacterAnimator>().enabled, "the first character woken");
            Check.That(!secondCook.GetComponent<CharacterAnimator>().enabled, "the second still asleep");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 0), "its reaction");
            Check.That(!stage.AreBowlsEmptied(), "two bowls wait");
            // The bowls are emptied before the first ingredient is poured.
            Object.Destroy(bowl1);
            Object.Destroy(bowl2);
            states.AddRange(KitchenKit.Record(() => stage.state, 10));
            Check.That(stage.AreBowlsEmptied(), "emptied");
            Check.Equal(1, stage.state, "still waiting for the first ingredient");
            Object.Destroy(ingredient);
            List<int> after = KitchenKit.Record(() => stage.state, 6);
            Check.That(KitchenKit.Runs(after).EndsWith("2,3,4,5"), "on through the bowls: " + KitchenKit.Runs(after));
            foreach (int passed in new[] { 2, 3, 4 })
                Check.Equal(1, after.FindAll(s => s == passed).Count, "state " + passed + " for one frame");
            Check.That(fixture.pot.audio.isPlaying && fixture.pot.audio.clip == fixture.pot.loopClip, "the pot's loop plays");
            Check.That(clips.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the helper's second clip");
            Check.That(secondCook.GetComponent<CharacterAnimator>().enabled, "the second character woken");
            Object.Destroy(spoon);
            states.AddRange(after);
            states.AddRange(KitchenKit.Record(() => stage.state, 5));
            Check.Equal(7, stage.state, "the third character's turn");
            Check.That(thirdCook.GetComponent<CharacterAnimator>().enabled, "the third character woken");
            Object.Destroy(last);
            states.AddRange(KitchenKit.Record(() => stage.state, 2));
            Check.Equal(8, stage.state, "the last ingredient is gone");
            Check.That(stage.IsDone(), "done");
            Check.That(!fixture.pot.audio.isPlaying, "the loop stopped");
            Check.That(!ParticleHost.Emits(celebration), "the celebration waits half a second");
            Stepper.Step(33);
            Check.That(ParticleHost.Emits(celebration), "celebrating");
            Check.Equal("1,2,3,4,5,6,7,8", KitchenKit.Runs(states), "every state in order");
            FloorKit.Clear();
        }

        [Case]
        static void WithoutBowlsTheyCountAsEmptied()
        {
            KitchenKit.Clear();
            GameObject holder = KitchenKit.Make(GameNamesKitchen.Objects.PotStage, Vector3.zero);
            holder.AddComponent("EllipsoidParticleEmitter");
            holder.AddComponent<ParticleSoundEmitter>();
            var stage = holder.AddComponent<PotStage>();
            stage.state = 8;
            Stepper.Step(1);
            Check.Equal(0, stage.bowls.Length, "no bowls");
            Check.That(stage.AreBowlsEmptied(), "emptied at once");
            FloorKit.Clear();
        }
    }
}
