using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using System.Collections.Generic;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The four-station scene played to its end from a saved floor: the crank turned and the bag squeezed
    // empty; the falling pieces tapped; the shape painted by dragging the brush, the container poured into
    // the bowl, the spoon stirred; both items delivered and the final crank turned; then the serving scene,
    // with the save patched: the customer gone, a dirty plate on its chair.
    public class StationsDrive : GameDrive, IGameDrive
    {
        const int Seed = 20465;
        const int TransitionFrames = 400;
        const int CrankFrames = 400;
        const int SqueezeFrames = 300;
        const int StationChangeFrames = 200;
        const int TapFrames = 300;
        const int PaintFrames = 3000;
        const int StirFrames = 500;
        const int ServedId = 4;
        const int ServedChair = 2;
        const int OtherId = 8;
        const int OtherChair = 5;
        const Game ServedGame = Game.MiniStations;

        StationSequenceController m_Controller;
        int m_Moves;

        // Hooks for a timing drive: each frame of a crank held, of the falling pieces' taps, of the stirring;
        // the end of the drive.
        protected virtual void CrankFrame()
        {
        }

        protected virtual void DropFrame()
        {
        }

        protected virtual void StirFrame()
        {
        }

        protected virtual void Done()
        {
        }

        // The crank's handle pressed and held still until the crank is done, then let go: the finger stays down
        // between the calls, so nothing is sent while it is held.
        void Crank(string name, Func<DragRotator> crank)
        {
            Vector3 at = Vector3.zero;
            DragRotator held = null;
            Step(name + ": the handle is pressed", 60, () => crank() != null && crank().enabled && crank().pivot != null, () =>
            {
                held = crank();
                at = OnScreen(held.transform.position);
                Press(at);
            });
            After(name + ": the handle is held", 1, null);
            Step(name + ": turned to its end", CrankFrames, () =>
            {
                if (held.IsDone())
                    return true;
                CrankFrame();
                return false;
            }, () => Release(at));
        }

        // The brush's way over the painted disc: rows half a unit apart, swept in turn, a tenth of a unit a
        // frame, around the canvas.
        static Vector3 PaintPoint(Vector3 canvas, int move)
        {
            const int PerRow = 40;
            const int Rows = 9;
            int row = (move / PerRow) % Rows;
            int along = move % PerRow;
            float x = -2.0f + 0.1f * (row % 2 == 0 ? along : PerRow - along);
            float y = -2.0f + 0.5f * row;
            return canvas + new Vector3(x, y, 0.0f);
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Panda, ServedId, ServedChair, Animal.Pig, Game.MiniPizza, OtherId, OtherChair, Done);
        }

        // From the scene change a seated customer's tap starts to the serving scene.
        public void PlayGame()
        {
            Step("the stations arrive", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                             Object.FindObjectOfType(typeof(StationSequenceController)) != null, () =>
            {
                m_Controller = (StationSequenceController)Object.FindObjectOfType(typeof(StationSequenceController));
                Count(m_Controller.crankStation != null && m_Controller.gravityGame != null && m_Controller.paintStation != null &&
                      m_Controller.finalStation != null && m_Controller.effect != null, "the four stations and the effect are there");
                Count(Camera.main == m_Controller.camera0, "under the first station's camera");
            });

            // The crank station.
            Step("the assembly is put in", 20, () => m_Controller.crankStation.state == 1, () =>
            {
                DragRotator crank = m_Controller.crankStation.Rotator();
                Count(crank != null && crank.pivot != null && crank.pivot.transform.IsChildOf(m_Controller.crankStation.crank.transform),
                      "the assembly's crank turns its own pivot");
            });
            Crank("the assembly's crank", () => m_Controller.crankStation.Rotator());
            Step("the pieces reach the marks", SqueezeFrames, () =>
            {
                CrankStation station = m_Controller.crankStation;
                return station.state == 2 && station.firstMover.HasArrived() && station.secondMover.collider.enabled;
            }, null);
            int squeezes = 0;
            Step("the bag is squeezed empty", SqueezeFrames, () =>
            {
                CrankStation station = m_Controller.crankStation;
                if (TapIdle && station.IsGone(station.crank))
                    return true;
                if (Tapped(station.secondMover != null ? station.secondMover.collider : null))
                    ++squeezes;
                return false;
            }, () => Equal(17, squeezes, "seventeen squeezes"));
            Step("the crank station is done", 20, () => m_Controller.crankStation.IsDone(), () =>
                Count(GameObject.Find(GameNamesSteps.Shared.LayerReceiver).GetComponentsInChildren<LayerStacker>().Length == 1,
                      "the layers stay under their receiver"));

            // The gravity drop game.
            Step("the drop game's turn", StationChangeFrames, () => m_Controller.stage == StationSequenceController.StationStage.GravityDrop &&
                                                                  m_Controller.gravityGame.targets != null, () =>
            {
                Count(InputDispatcher.RayCamera == m_Controller.camera1 && Camera.main == m_Controller.camera1, "presses through its camera");
                Equal(new Vector3(0.0f, -98.1f, 0.0f), Physics.gravity, "strong gravity");
                Equal(MiniStationsScene.FallingPieces, m_Controller.gravityGame.targets.Count, "every piece to tap");
            });
            Step("the pieces are tapped", TapFrames, () =>
            {
                GravityDropGame game = m_Controller.gravityGame;
                if (TapIdle && game.targets.Count == 0)
                    return true;
                DropFrame();
                Tapped(game.targets.Count > 0 ? game.targets[0].GetComponent<Collider>() : null);
                return false;
            }, () => Equal(MiniStationsScene.FallingPieces, m_Controller.gravityGame.copies.Count, "a copy for each"));
            Step("the drop game is done", 100, () => m_Controller.gravityGame.IsDone(), null);

            // The tilt-painting station.
            TiltPainter painter = null;
            Step("the painting station's turn", StationChangeFrames, () => m_Controller.stage == StationSequenceController.StationStage.TiltPainting &&
                                                                        m_Controller.paintStation.painter != null &&
                                                                        m_Controller.paintStation.painter.paintableCount > 0, () =>
            {
                painter = m_Controller.paintStation.painter;
                Count(InputDispatcher.RayCamera == m_Controller.camera2 && Camera.main == m_Controller.camera2, "presses through its camera");
                Equal(new Vector3(0.0f, -9.81f, 0.0f), Physics.gravity, "normal gravity");
                m_Moves = 0;
                Press(OnScreen(PaintPoint(painter.canvas.transform.position, 0)));
            });
            After("the brush is held", 1, null);
            Step("the shape is painted", PaintFrames, () =>
            {
                if (painter.done)
                    return true;
                Move(OnScreen(PaintPoint(painter.canvas.transform.position, ++m_Moves)));
                return false;
            }, () => Release(OnScreen(PaintPoint(painter.canvas.transform.position, m_Moves))));
            Step("on to pouring", 20, () => m_Controller.paintStation.state == TiltPaintStation.TiltPaintStationState.Pouring, () =>
            {
                Count(GameObject.Find(GameNamesSteps.Shared.Brush) == null && painter != null && !painter.enabled, "the brush gone, the painter off");
                Count(m_Controller.paintStation.stirringTool != null && m_Controller.paintStation.stirringTool.stirTime == 0.0f &&
                      !m_Controller.paintStation.stirringTool.takenFromHand, "the spoon untouched while painting");
                PouringContainer container = m_Controller.paintStation.container;
                Count(container.stream != null && container.stream.name == GameNamesStations.Objects.Stream, "the container's stream is the bowl's");
            });
            Carry("the container", () => m_Controller.paintStation.container != null ? m_Controller.paintStation.container.gameObject : null,
                  () => ((DropBowl)Object.FindObjectOfType(typeof(DropBowl))).transform.position);
            Step("the container is poured", 20, () => m_Controller.paintStation.state == TiltPaintStation.TiltPaintStationState.Stirring, () =>
                Equal(MiniStationsScene.ContainerPieces, ((DropBowl)Object.FindObjectOfType(typeof(DropBowl))).GetComponentsInChildren<ContainerPiece>().Length,
                      "the pieces in the bowl"));
            Vector3 centre = Vector3.zero;
            int stirs = 0;
            Step("the spoon is taken", 20, () => m_Controller.paintStation.stirringTool != null, () =>
            {
                centre = GameObject.Find(GameNamesStations.Objects.Pot).transform.position;
                Press(OnScreen(m_Controller.paintStation.stirringTool.transform.position));
            });
            After("the spoon is held", 1, null);
            Step("the pot is stirred", StirFrames, () =>
            {
                if (m_Controller.paintStation.stirringTool == null)
                    return true;
                StirFrame();
                Move(OnScreen(centre + new Vector3(stirs++ % 2 == 0 ? 0.5f : -0.5f, 0.0f, 0.0f)));
                return false;
            }, () => Release(OnScreen(centre)));
            Step("the painting station is done", 100, () => m_Controller.paintStation.IsDone(), null);

            // The final station.
            Step("the final station's turn", StationChangeFrames, () => m_Controller.stage == StationSequenceController.StationStage.Final, () =>
                Count(InputDispatcher.RayCamera == m_Controller.camera3 && Camera.main == m_Controller.camera3, "presses through its camera"));
            foreach (string item in new[] { GameNamesStations.Objects.FirstItem, GameNamesStations.Objects.SecondItem })
            {
                string name = item;
                Carry(name, () => GameObject.Find(name),
                      () => ((DeliveryContainer)Object.FindObjectOfType(typeof(DeliveryContainer))).transform.position);
                Step(name + " is delivered", 20, () => GameObject.Find(name) == null, null);
            }
            Step("both are in", 20, () => m_Controller.finalStation.state == DeliveryCrankStation.DeliveryCrankState.Cranking, () =>
            {
                DeliveryContainer container = m_Controller.finalStation.container;
                Equal(2, container.Delivered, "two delivered");
                Count(!container.firstFilling.IsHidden() && !container.secondFilling.IsHidden(), "both fillings show");
            });
            Crank("the final crank", () => m_Controller.finalStation.crank);
            Step("the final station is done", 20, () => m_Controller.finalStation.IsDone(), null);
            Step("the finale", 20, () => m_Controller.stage == StationSequenceController.StationStage.Waiting, () =>
                Equal(m_Controller.camera3.transform.position + new Vector3(0.0f, 0.0f, 10.0f), m_Controller.effect.transform.position,
                      "the effect in front of the last camera"));
            Step("the serving scene", 300 + TransitionFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
