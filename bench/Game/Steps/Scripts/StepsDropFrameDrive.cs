using System;
using System.Diagnostics;
using HalvoEngine;
using Object = HalvoEngine.Object;

namespace HalvoBench
{
    // A gravity drop game of 20 falling pieces in the step scene, timed frame by frame in the headless
    // player: the scene's six pieces and fourteen copies of them fall under the game's ten times gravity
    // and are then tapped away, one every other frame. Prints "StepsDropMicros: N ..." before the count.
    public sealed class StepsDropFrameDrive : HalvoDrives.SceneDrive
    {
        const int Pieces = 20;
        const int Most = 400;

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly FrameMarks m_Frames = new FrameMarks(Most);
        GravityDropGame m_Game;

        static bool Arrived(string scene)
        {
            return Application.loadedLevelName == scene && SceneLoader.IsIdle && !Application.isLoadingLevel;
        }

        void Mark()
        {
            m_Frames.Mark(m_Clock);
        }

        protected override void Prepare()
        {
            HalvoEngine.Random.seed = 20466;
            Step("the floor is up", 200, () => Arrived(GameNames.Scenes.Floor), () =>
            {
                SceneLoader.NextScene = GameNames.GameTypes.MiniSteps;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            Step("the step scene arrives", 400, () => Arrived(GameNames.GameTypes.MiniSteps) &&
                                                       Object.FindObjectOfType(typeof(StepSceneController)) != null, () =>
            {
                var scene = (StepSceneController)Object.FindObjectOfType(typeof(StepSceneController));
                Object[] found = Object.FindObjectsOfType(typeof(FallingPiece));
                for (int i = found.Length; i < Pieces; ++i)
                {
                    GameObject copy = Object.Instantiate(((FallingPiece)found[i % found.Length]).gameObject) as GameObject;
                    copy.transform.position = new Vector3(-2.5f + (i % 6), 7.0f + 0.6f * i, 0.0f);
                }
                var holder = new GameObject("DropBench");
                holder.SetActive(false);
                m_Game = holder.AddComponent<GravityDropGame>();
                m_Game.copyPrefab = scene.piecePrefabB;
                holder.SetActive(true);
            });
            Step("twenty pieces fall", 10, () => m_Game.targets != null && m_Game.targets.Count == Pieces, null);
            int frames = 0;
            Step("the pieces fall", 200, () =>
            {
                Mark();
                return ++frames >= 160;
            }, null);
            int phase = 0;
            Vector3 pressed = Vector3.zero;
            Step("the pieces are tapped away", 200, () =>
            {
                Mark();
                if (phase == 0 && m_Game.state != GravityDropState.Playing)
                    return true;
                if (phase == 0)
                {
                    pressed = Camera.main.WorldToScreenPoint(m_Game.targets[0].transform.position);
                    Press(pressed);
                    phase = 1;
                }
                else
                {
                    Release(pressed);
                    phase = 0;
                }
                return false;
            }, () =>
            {
                System.Console.WriteLine(m_Frames.Micros("StepsDropMicros:", 4));
                Count(Physics.gravity.y < -90.0f, "ten times gravity for the drop game");
                Physics.gravity = new Vector3(0.0f, -9.81f, 0.0f);
            });
        }
    }
}
