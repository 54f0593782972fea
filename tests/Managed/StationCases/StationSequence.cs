using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.Stations
{
    // The sequence controller over the four real stations: each under its camera in turn, a second's wait
    // between them, the finale, the save and the way to the meal.
    public static class StationSequence
    {
        const int ServedId = 9;
        const int ServedChair = 1;
        const int Second = 64;

        static Camera StationCamera(int index)
        {
            GameObject holder = KitchenKit.Make(GameNamesStations.Objects.CameraPrefix + index, new Vector3(30F * index, 0F, -10F));
            var view = holder.AddComponent<Camera>();
            view.orthographic = true;
            view.orthographicSize = 5F;
            view.enabled = index == 0;
            holder.tag = "MainCamera";
            return view;
        }

        static int FramesUntil(System.Func<bool> until, int limit)
        {
            int frames = 0;
            while (!until() && frames < limit)
            {
                Stepper.Step(1);
                ++frames;
            }
            return frames;
        }

        static XmlNode Child(XmlDocument document, int index)
        {
            return document.DocumentElement.ChildNodes[index];
        }

        [Case]
        static void TheStationsComeInTurnUnderTheirCameras()
        {
            Camera main = StationKit.Clear();
            main.gameObject.tag = "Untagged";
            main.enabled = false;
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Fox, gameType = Game.MiniStations, id = ServedId, spot = -1,
                                                 chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniStations;
            SavedGameState.Instance.AnimalType = Animal.Fox;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToLandscapeRight = true;

            var cameras = new Camera[4];
            for (int i = 0; i < 4; ++i)
                cameras[i] = StationCamera(i);
            ParticleSoundEmitter effect = StationKit.Effect();
            // The crank station with an empty assembly: it never finishes by itself, the case says when.
            GameObject crankHolder = KitchenKit.Make(GameNamesStations.Objects.CrankStation, Vector3.zero);
            var crank = crankHolder.AddComponent<CrankStation>();
            crank.crank = KitchenKit.Prefab("EmptyAssembly");
            // No falling pieces: the drop game bursts and finishes a second after it wakes.
            GameObject gravityHolder = KitchenKit.Make(GameNamesStations.Objects.GravityGame, new Vector3(30F, 0F, 0F));
            var gravity = gravityHolder.AddComponent<GravityDropGame>();
            gravity.enabled = false;
            // The painting station with nothing to paint, pour or stir ends a second after it wakes.
            GameObject paintHolder = KitchenKit.Make(GameNamesStations.Objects.PaintStation, new Vector3(60F, 0F, 0F));
            var paint = paintHolder.AddComponent<TiltPaintStation>();
            paint.enabled = false;
            DeliveryContainer container = StationKit.Container();
            var rotator = KitchenKit.Make("Handle", new Vector3(90F, 3F, 0F)).AddComponent<DragRotator>();
            rotator.enabled = false;
            GameObject finalHolder = KitchenKit.Make(GameNamesStations.Objects.FinalStation, new Vector3(90F, 0F, 0F));
            finalHolder.AddComponent("EllipsoidParticleEmitter");
            finalHolder.AddComponent<ParticleSwitch>();
            var final = finalHolder.AddComponent<DeliveryCrankStation>();
            final.enabled = false;
            var controller = KitchenKit.Make(GameNamesStations.Objects.Controller, Vector3.zero).AddComponent<StationSequenceController>();
            controller.camera0 = cameras[0];
            controller.camera1 = cameras[1];
            controller.camera2 = cameras[2];
            controller.camera3 = cameras[3];
            Stepper.Step(2);
            Check.That(controller.crankStation == crank && controller.gravityGame == gravity && controller.paintStation == paint &&
                       controller.finalStation == final && controller.effect == effect, "the stations and the effect found");
            Check.Equal(StationSequenceController.StationStage.Crank, controller.stage, "the crank station first");
            Check.That(Camera.main == cameras[0], "under the first camera");
            FloorKit.TakeLog();

            // Done: a second's wait, the drop game's own end meanwhile changes nothing.
            crank.state = 3;
            Stepper.Step(1);
            Check.Equal(StationSequenceController.StationStage.Waiting, controller.stage, "waiting");
            gravity.state = GravityDropState.Done;
            int waited = FramesUntil(() => controller.stage != StationSequenceController.StationStage.Waiting, 2 * Second);
            Check.Near(Second, waited, 2, "a second's wait");
            Check.Equal(StationSequenceController.StationStage.GravityDrop, controller.stage, "the drop game's turn");
            Check.That(gravity.enabled && !cameras[0].enabled && cameras[1].enabled, "the drop game runs under its camera");
            Check.That(InputDispatcher.RayCamera == cameras[1] && Camera.main == cameras[1], "presses go through it");
            Check.That(!Screen.autorotateToLandscapeLeft && !Screen.autorotateToLandscapeRight, "no auto-rotation");
            Check.That(crank.enabled, "the crank station is never switched off");
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesStations.Logs.Stage + StationSequenceController.StationStage.GravityDrop), "one start");
            Check.Equal(1, FloorKit.Count(log, GameNamesStations.Logs.Stage + StationSequenceController.StationStage.Waiting), "one wait");

            waited = FramesUntil(() => controller.stage == StationSequenceController.StationStage.TiltPainting, 3 * Second);
            Check.Equal(StationSequenceController.StationStage.TiltPainting, controller.stage, "the painting station's turn");
            Check.That(!gravity.enabled && paint.enabled && !cameras[1].enabled && cameras[2].enabled, "it runs under its camera");
            Check.That(InputDispatcher.RayCamera == cameras[2], "presses go through it");
            Check.Equal(new Vector3(0F, -9.81F, 0F), Physics.gravity, "normal gravity again");

            waited = FramesUntil(() => controller.stage == StationSequenceController.StationStage.Final, 4 * Second);
            Check.Equal(StationSequenceController.StationStage.Final, controller.stage, "the final station's turn");
            Check.That(!paint.enabled && final.enabled && !cameras[2].enabled && cameras[3].enabled, "it runs under its camera");
            Check.That(InputDispatcher.RayCamera == cameras[3], "presses go through it");
            Check.That(Screen.autorotateToLandscapeLeft && Screen.autorotateToLandscapeRight, "auto-rotation back");
            Stepper.Step(2);
            container.Delivered = 2;
            Stepper.Step(2);
            rotator.SetDone(true);
            FloorKit.TakeLog();
            Stepper.Step(3);
            Check.Equal(StationSequenceController.StationStage.Waiting, controller.stage, "the finale started");
            Check.Equal(cameras[3].transform.position + new Vector3(0F, 0F, 10F), effect.transform.position, "the effect 10 along +z from the last camera");
            Check.That(ParticleHost.Emits(effect.particleEmitter), "emitting");
            Check.Equal(1, StationKit.Sounds(FloorKit.TakeLog(), 15), "with its sound");
            Check.Null(SceneLoader.NextScene, "not yet leaving");

            Stepper.Step(3 * Second + 2);
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, Child(document, 2).ChildNodes.Count, "the served customer left its chair");
            Check.Equal(1, Child(document, 4).ChildNodes.Count, "a plate on it");
            FloorKit.Clear();
        }
    }
}
