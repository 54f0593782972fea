using System.Collections.Generic;
using HalvoEngine;

namespace HalvoDrives
{
    // The one transition the game's scenes change by: from the floor to a mini-game, which gets the overlay,
    // and back to the floor, which does not. Each goes by the calling convention (the target in NextScene,
    // the loader scene added on top), and the loader's states are sampled every frame.
    public sealed class LoaderTransitionDrive : SceneDrive
    {
        const int Seed = 20263;
        const int FloorFrames = 200;
        // Closing and opening are half a second each (32 frames), with three level loads between.
        const int TransitionFrames = 160;

        readonly List<int> m_States = new List<int>();

        void Sample()
        {
            SceneLoader loader = SceneLoader.Instance;
            if (loader != null && (m_States.Count == 0 || m_States[m_States.Count - 1] != loader.state))
                m_States.Add(loader.state);
        }

        void Transition(string target, bool overlay)
        {
            string name = "to " + target;
            After(name + ": start", 0, () =>
            {
                m_States.Clear();
                Count(SceneLoader.IsIdle, name + ": no transition runs before");
                SceneLoader.NextScene = target;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            Step(name + ": the loader arrives", 4, () => !SceneLoader.IsIdle, Sample);
            Step(name + ": the loader finishes", TransitionFrames, () =>
            {
                Sample();
                return SceneLoader.IsIdle;
            }, () =>
            {
                Equal(target, Application.loadedLevelName, name + ": the scene loaded");
                Exists(target, name + ": the scene's root");
                Equal("0,4,1,3", string.Join(",", m_States.ConvertAll(state => state.ToString()).ToArray()),
                      name + ": the loader's states");
                Count((GameObject.Find(GameNames.Scenes.Overlay) != null) == overlay,
                      name + (overlay ? ": the overlay was added" : ": no overlay was added"));
                Count(GameObject.Find(GameNames.Scenes.Loader) == null, name + ": the loader is gone");
            });
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, null);
            Transition(GameNames.GameTypes.MiniPizza, true);
            Transition(GameNames.Scenes.Floor, false);
            After("the floor again", 1, () => Exists(GameNames.Scenes.Floor, "the floor's root after coming back"));
        }
    }
}
