using System.Collections.Generic;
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
    // pot, in turns a tool that keeps a single step pending and the game's own with a second of steps
    // pending. Growth is held off while the frames are timed, so both arms spin alike. Prints
    // "DeliverStirManyMicros: N ..." and "DeliverStirOneMicros: N ..." before the drive's count.
    public sealed class DeliverStirFrameDrive : HalvoDrives.GameDrive
    {
        const int Rounds = 3;
        const int Timed = 100;
        // A second and a bit for the game's own tool to build up its pending steps; a few frames for one.
        const int ManySettle = 80;
        const int OneSettle = 4;
        const int Never = int.MaxValue - 1;
        const string BytesLine = "DeliverStirBytesPerFrame:";

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly List<long> m_One = new List<long>();
        readonly List<long> m_Many = new List<long>();
        long m_OneBytes;
        long m_ManyBytes;
        DeliverAndStirDirector m_Director;

        static Vector3 PotAt()
        {
            return GameObject.Find(GameNamesDeliverStir.Objects.Pot).transform.position;
        }

        static string Line(string title, List<long> frames)
        {
            var line = new StringBuilder(title);
            foreach (long micros in frames)
                line.Append(' ').Append(micros);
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
                // The arms take turns, so that a change of the machine's load falls on both.
                for (int round = 0; round < Rounds; ++round)
                {
                    Step(name + " keeps one step pending, round " + round, 2, () => true, () =>
                    {
                        var own = tool as OnePendingStirTool;
                        tool = own != null ? tool : Swap<OnePendingStirTool>(tool);
                        tool.turnThreshold = Never;
                    });
                    Time(name + ", one step pending, round " + round, OneSettle, m_One);
                    Step(name + " is the game's own again, round " + round, 2, () => true, () =>
                    {
                        var own = tool as OnePendingStirTool;
                        Count(own != null && own.updates > Timed, "the one-pending tool ran its own update");
                        tool = Swap<SpinningStirTool>(tool);
                        tool.turnThreshold = Never;
                    });
                    Time(name + ", a second of steps pending, round " + round, ManySettle, m_Many);
                }
                Step(name + " grows again", 2, () => true, () =>
                {
                    System.Console.WriteLine(Line("DeliverStirOneMicros:", m_One));
                    System.Console.WriteLine(Line("DeliverStirManyMicros:", m_Many));
                    // The steps log the angle every frame: those lines are most of what a frame allocates.
                    System.Console.WriteLine(BytesLine + " one step pending: " + m_OneBytes / (Rounds * Timed));
                    System.Console.WriteLine(BytesLine + " a second of steps pending: " + m_ManyBytes / (Rounds * Timed));
                    tool.turnThreshold = threshold;
                });
            }
            Step(name + " spins until it is gone", 600, () => tool == null, () => Release(OnScreen(PotAt())));
        }

        // The frames' lengths after the settling frames, added to the arm's list with the bytes they allocated.
        void Time(string name, int settle, List<long> into)
        {
            After(name + ": settling", settle, null);
            long last = 0;
            long bytes = 0;
            int frame = 0;
            Step(name + ": timed", Timed + 2, () =>
            {
                long now = m_Clock.ElapsedTicks;
                if (frame == 0)
                    bytes = System.GC.GetAllocatedBytesForCurrentThread();
                else
                    into.Add((now - last) * 1000000L / Stopwatch.Frequency);
                last = now;
                return ++frame > Timed;
            }, () =>
            {
                bytes = System.GC.GetAllocatedBytesForCurrentThread() - bytes;
                if (into == m_One)
                    m_OneBytes += bytes;
                else
                    m_ManyBytes += bytes;
            });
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
            const GastrovellClientBehaviour.GameType game = GastrovellClientBehaviour.GameType.MiniDeliverStir;
            HalvoDrives.MiniGameDriveSave.Write(HalvoDrives.MiniGameDriveSave.Seated(0, MiniGameAnimalType.Fox, game, 8, 2));
            Step("the floor is up", 200, () => Arrived(GameNames.Scenes.Floor), () =>
                HalvoDrives.MiniGameDriveSave.Serve(game, MiniGameAnimalType.Fox, 8, 2));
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
