using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The paint, cut and serve game played to its end from a saved floor: the seated customer's game comes
    // through the loader; the tool is taken from the hand and rubbed over the target in rows until the painter
    // is done; five swipes along the guides; the ten pieces dragged onto the plate; the overlay's countdown
    // started; then the serving scene, with the save patched: the customer gone, a dirty plate on its chair.
    public sealed class PaintCutDrive : GameDrive, IGameDrive
    {
        const int Seed = 20363;
        const int TransitionFrames = 400;
        const int PaintFrames = 600;
        // Each phase's change waits 3 s (192 frames).
        const int PhaseFrames = 260;
        const int CutFrames = 60;
        const int CountdownFrames = 900;
        const int ServedId = 5;
        const int ServedChair = 3;
        const int OtherId = 6;
        const int OtherChair = 4;
        const Game ServedGame = Game.MiniPaintCut;

        DragToTargetGame m_Game;
        readonly List<Vector3> m_Strokes = new List<Vector3>();
        int m_Stroke;

        // Rows across the paint target, alternately left to right and back, a fifth of a unit apart.
        void PlanStrokes(Bounds target)
        {
            m_Strokes.Clear();
            bool leftward = false;
            for (float y = target.min.y + 0.1f; y <= target.max.y - 0.1f; y += 0.25f)
            {
                for (float step = 0.0f; step <= target.size.x - 0.2f; step += 0.2f)
                {
                    float x = leftward ? target.max.x - 0.1f - step : target.min.x + 0.1f + step;
                    m_Strokes.Add(new Vector3(x, y, 0.0f));
                }
                leftward = !leftward;
            }
            m_Stroke = 0;
        }

        // One stroke point a frame until the tool is gone; false while it is there and points are left.
        bool Rubbed()
        {
            if (m_Game.tool == null)
                return true;
            if (m_Stroke < m_Strokes.Count)
                Move(OnScreen(m_Strokes[m_Stroke++]));
            return false;
        }

        void Cut(int step)
        {
            string name = "cut " + step;
            Vector3 left = Vector3.zero;
            Vector3 right = Vector3.zero;
            Step(name + ": its guide shows", CutFrames, () => m_Game.cutStep == step && m_Game.cutGuide.transform.position.z < 50.0f, () =>
            {
                Bounds guide = m_Game.cutGuide.GetComponent<Renderer>().bounds;
                left = OnScreen(new Vector3(guide.min.x + 0.1f, guide.center.y, 0.0f));
                right = OnScreen(new Vector3(guide.max.x - 0.1f, guide.center.y, 0.0f));
                // The even cuts go right to left.
                if (step % 2 == 0)
                {
                    Vector3 swap = left;
                    left = right;
                    right = swap;
                }
                Press(left);
            });
            After(name + ": across", 1, () => Move((left + right) * 0.5f));
            After(name + ": to the other edge", 1, () => Move(right));
            After(name + ": lifted", 1, () => Release(right));
            Step(name + ": counted", CutFrames, () => m_Game.cutStep == step + 1 || m_Game.cutStep == DragToTargetGame.StepsWaiting, null);
        }

        void Serve(int piece)
        {
            string name = "piece " + piece;
            Vector3 drop = Vector3.zero;
            After(name + ": picked", 1, () =>
            {
                Transform spawn = m_Game.transform.root.Find(GameNamesPaintCut.Children.PieceSpawn);
                Press(OnScreen(spawn.position));
            });
            // The finger reaches the game a frame after the drive's call.
            Step(name + ": held", 5, () => m_Game.heldPiece >= 0, () =>
            {
                Bounds plate = GameObject.Find(GameNamesPaintCut.Children.DropTarget).GetComponent<Collider>().bounds;
                drop = OnScreen(plate.center + new Vector3(0.5f + 0.05f * (piece % 4), 0.4f - 0.08f * piece, 0.0f));
                Move(drop);
            });
            After(name + ": on the plate", 1, () => Move(drop));
            After(name + ": let go", 1, () => Release(drop));
            Step(name + ": landed", 5, () => m_Game.piecesLeft == DragToTargetGame.Pieces - 1 - piece ||
                                                (piece == DragToTargetGame.Pieces - 1 && m_Game.piecesLeft == -1), null);
        }


        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Fox, ServedId, ServedChair, Animal.Pig, Game.MiniPizza, OtherId, OtherChair, null);
        }

        public void PlayGame()
        {
            Step("the game arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                          Object.FindObjectOfType(typeof(DragToTargetGame)) != null, () =>
            {
                m_Game = (DragToTargetGame)Object.FindObjectOfType(typeof(DragToTargetGame));
                Equal(1, Object.FindObjectsOfType(typeof(ResultOverlay)).Length, "one overlay over the game");
            });
            Step("the tool is in the hand", 10, () => m_Game.state == (int)DragToTargetGame.State.WaitingForTool, () =>
                Press(OnScreen(m_Game.tool.transform.position)));
            Step("the tool is taken", 5, () => m_Game.state == (int)DragToTargetGame.State.Painting, () =>
                PlanStrokes(m_Game.paintTarget.GetComponent<Renderer>().bounds));
            Step("the target is painted", PaintFrames, Rubbed, () =>
            {
                Count(m_Game.painter.done, "the painter is done");
                Release(OnScreen(m_Strokes[m_Stroke > 0 ? m_Stroke - 1 : 0]));
            });
            Step("the cutting begins", PhaseFrames, () => m_Game.state == (int)DragToTargetGame.State.Cutting, null);
            for (int step = 1; step <= 5; ++step)
                Cut(step);
            Step("the pieces come", PhaseFrames, () => m_Game.state == (int)DragToTargetGame.State.Serving, () =>
                Equal(DragToTargetGame.StepsWaiting, m_Game.cutStep, "past the fifth cut"));
            for (int piece = 0; piece < DragToTargetGame.Pieces; ++piece)
                Serve(piece);
            Step("the game finishes", 10, () => m_Game.state == (int)DragToTargetGame.State.Finished, null);
            Vector3 start = Vector3.zero;
            Step("the overlay shows", PhaseFrames, () => InputDispatcher.RayCamera != null && InputDispatcher.RayCamera != Camera.main &&
                                                         InputDispatcher.RayCamera.enabled, () =>
            {
                Equal(1, Object.FindObjectsOfType(typeof(ResultOverlay)).Length, "one overlay when it shows");
                GameObject button = GameObject.Find(GameNames.Children.StartButton);
                start = InputDispatcher.RayCamera.WorldToScreenPoint(button.transform.position);
                Press(start);
            });
            After("the countdown is started", 1, () => Release(start));
            Step("the serving scene", CountdownFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
