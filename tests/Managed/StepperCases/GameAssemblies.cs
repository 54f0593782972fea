using System;
using Object = HalvoEngine.Object;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Stepping
{
    // An abstract behaviour is no script's class: no script asset names it.
    public abstract class AbstractBehaviour : MonoBehaviour
    {
    }

    public class FixtureBehaviour : AbstractBehaviour
    {
    }

    // The game assemblies in the case world: loaded before the fixture, and every behaviour class of
    // theirs addable by name.
    public static class GameAssemblies
    {
        [Case]
        static void AllThreeAreLoaded()
        {
            string[] expected = { "Assembly-CSharp-firstpass", "Assembly-CSharp", "Assembly-HalvoScript-firstpass" };
            foreach (string name in expected)
            {
                bool found = false;
                foreach (var assembly in AppDomain.CurrentDomain.GetAssemblies())
                    found = found || assembly.GetName().Name == name;
                Check.That(found, name + " is loaded");
            }
            Check.Equal("Assembly-CSharp", typeof(SampleSpinner).Assembly.GetName().Name,
                        "the sample scripts' assembly");
        }

        [Case]
        static void GameBehavioursAreAddableByName()
        {
            var holder = new GameObject("Game behaviours");
            Component added = holder.AddComponent("SampleSpinner");
            Check.NotNull(added, "AddComponent of a game behaviour's class name");
            Check.That(added is SampleSpinner, "the added component's class");
            Check.NotNull(holder.AddComponent(typeof(SampleCubeClick)), "AddComponent of a game behaviour's type");
            Check.NotNull(holder.AddComponent<FixtureBehaviour>(), "AddComponent of the fixture's own behaviour");
            Object.DestroyImmediate(holder);
        }

        [Case]
        static void OnlyRegisteredScriptsAreAddable()
        {
            var holder = new GameObject("Unlisted behaviour");
            Host.StartCapture();
            Check.Null(holder.AddComponent("AbstractBehaviour"), "an abstract class, by name");
            Check.Null(holder.AddComponent("NoSuchBehaviour"), "a class that does not exist");
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Length > 0, "the refused adds are logged: " + Check.Show(log));
            Object.DestroyImmediate(holder);
        }
    }
}
