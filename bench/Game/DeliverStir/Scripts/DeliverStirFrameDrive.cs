using System.Diagnostics;
using System.Text;
using HalvoEngine;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;

namespace HalvoBench
{
    // The tool with its steps scheduled for the next frame: one pending call at a time instead of a second's
    // worth, and otherwise the same frame.
    public class OnePendingStirTool : SpinningStirTool
    {
        public int updates;

        public new void Update()
        {
            ++updates;
            if (dragging && !inPlace)
            {
                if (Input.GetMouseButton(0))
                    DragStep();
                else if (Input.GetMouseButtonUp(0))
                    dragging = false;
            }
            else if (inPlace)
            {
                Invoke(GameNamesDeliverStir.Messages.StirStep, Time.deltaTime * 0.5f);
            }
        }
    }

    // The deliver-and-stir game in the player, timing its stirring frames: the first tool held still in the
    // pot, first as a tool that keeps a single step pending, then as the game's own with a second of steps
    // pending. Growth is held off while the frames are timed, so both arms spin alike. Prints
    // "DeliverStirManyMicros: N ..." and "DeliverStirOneMicros: N ..." before the drive's count.
    public sealed class DeliverStirFrameDrive : HalvoDrives.SceneDrive
    {
        const int Settle = 80;
        const int Timed = 300;
        const int Never = int.MaxValue - 1;

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        DeliverAndStirDirector m_Director;

        static bool Arrived(string scene)
        {
            return Application.loadedLevelName == scene && SceneLoader.IsIdle && !Application.isLoadingLevel;
        }

        static Vector3 OnScreen(Vector3 world)
        {
            return Camera.main.WorldToScreenPoint(world);
        }

        static Vector3 PotAt()
        {
            return GameObject.Find(GameNamesDeliverStir.Objects.Pot).transform.position;
        }

        // Marks at consecutive frames give the frames' lengths.
        static string Line(string title, long[] marks)
        {
            var line = new StringBuilder(title);
            for (int i = 1; i < marks.Length; ++i)
                line.Append(' ').Append((marks[i] - marks[i - 1]) * 1000000L / Stopwatch.Frequency);
            return line.ToString();
        }

        // The tool in play carried into the pot and held still; with a title, its frames timed first with one
        // step pending, then, swapped back to the game's own tool, with a second's worth pending.
        void Stir(string name, int turn, bool timed)
        {
            SpinningStirTool tool = null;
            Vector3 from = Vector3.zero;
            int threshold = 0;
            Step(name + " is presented", 40, () => m_Director.tools.current == turn &&
                                                  m_Director.tools.step == ToolSequencer.ToolStep.AwaitingPlacement, () =>
            {
                tool = m_Director.tools.CurrentTool();
                threshold = tool.turnThreshold;
                if (timed)
                    tool.turnThreshold = Never;
                from = tool.transform.position;
                Press(OnScreen(from));
            });
            for (int i = 1; i <= 4; ++i)
            {
                float t = i / 4.0f;
                After(name + ": carried " + i, 1, () => Move(OnScreen(from + (PotAt() - from) * t)));
            }
            Step(name + " sits in the pot", 10, () => tool.inPlace, null);
            if (timed)
            {
                Time(name + ", one step pending", "DeliverStirOneMicros:");
                Step(name + " is the game's own again", 2, () => true, () =>
                {
                    var own = tool as OnePendingStirTool;
                    Count(own != null && own.updates > Timed, "the one-pending tool ran its own update");
                    tool = Swap<SpinningStirTool>(tool);
                    tool.turnThreshold = Never;
                });
                Time(name + ", a second of steps pending", "DeliverStirManyMicros:");
                Step(name + " grows again", 2, () => true, () => tool.turnThreshold = threshold);
            }
            Step(name + " spins until it is gone", 600, () => tool == null, () => Release(OnScreen(PotAt())));
        }

        void Time(string name, string title)
        {
            After(name + ": settling", Settle, null);
            var marks = new long[Timed + 1];
            int frame = 0;
            Step(name + ": timed", Timed + 2, () =>
            {
                marks[frame++] = m_Clock.ElapsedTicks;
                return frame > Timed;
            }, () => System.Console.WriteLine(Line(title, marks)));
        }

        // The first tool's behaviour replaced by one of the kind, its state carried over.
        T Swap<T>(SpinningStirTool old) where T : SpinningStirTool
        {
            T made = old.gameObject.AddComponent<T>();
            made.mode = old.mode;
            made.turnThreshold = old.turnThreshold;
            made.dragging = old.dragging;
            made.detached = old.detached;
            made.inPlace = old.inPlace;
            made.turnCount = old.turnCount;
            made.growHeight = old.growHeight;
            made.growWidth = old.growWidth;
            made.angle = old.angle;
            made.lastAngle = old.lastAngle;
            made.lastPointer = old.lastPointer;
            m_Director.tools.firstTool = made;
            Object.Destroy(old);
            return made;
        }

        protected override void Prepare()
        {
            Random.seed = 20467;
            HalvoDrives.MiniGameDriveSave.Write((int)GastrovellClientBehaviour.GameType.MiniDeliverStir, 8, 2);
            Step("the floor is up", 200, () => Arrived(GameNames.Scenes.Floor), () =>
            {
                SceneLoader.NextScene = GameNames.GameTypes.MiniDeliverStir;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            Step("the game arrives", 400, () => Arrived(GameNames.GameTypes.MiniDeliverStir) &&
                                                Object.FindObjectOfType(typeof(DeliverAndStirDirector)) != null, () =>
            {
                m_Director = (DeliverAndStirDirector)Object.FindObjectOfType(typeof(DeliverAndStirDirector));
                // The first tool, still in its character's hand, keeps one step pending to begin with.
                Swap<OnePendingStirTool>(m_Director.tools.firstTool);
            });
            Step("the stirring shows", 600, () => m_Director.step == DeliverAndStirDirector.DeliverAndStirStep.Stirring, null);
            Stir("the first tool", 1, true);
            Stir("the second tool", 2, false);
            Step("both tools are done", 20, () => m_Director.tools.done, () => Count(true, "the tools are done"));
        }
    }
}
