using HalvoEngine;
using Func = System.Func<bool>;
using Object = HalvoEngine.Object;

namespace HalvoBench
{
    // Counts the bytes the main thread allocates in the floor's steady frames, past the title: six customers
    // (three waiting, three seated, every chair taken, so none comes) and three dirty plates standing idle;
    // a dirty plate held and moved back and forth; the view dragged back and forth by the scroller; then the
    // empty scene, whose frames hold what the player and this drive allocate themselves. Each phase counts
    // Frames frames after Settle frames; the first waits WarmFrames instead, past the host's first idle timer
    // (10 s in), and each of the host's idle clips is played once before, so the first calls' one-off costs
    // (code compiled, wrappers made) fall outside. Prints a line per phase before the drive's count, the bytes of each
    // frame: "FloorIdleBytes: N ...", "FloorPlateDragBytes: ...", "FloorScrollerDragBytes: ...",
    // "EmptySceneBytes: ...".
    public sealed class FloorAllocationDrive : HalvoDrives.FloorDrive
    {
        public const int Frames = 1000;
        const int Settle = 60;
        const int WarmFrames = 800;
        const int PlateChair = 4;

        readonly FrameMarks[] m_Marks = { new FrameMarks(Frames + 1), new FrameMarks(Frames + 1), new FrameMarks(Frames + 1),
                                          new FrameMarks(Frames + 1) };
        static readonly string[] Phases = { "FloorIdleBytes", "FloorPlateDragBytes", "FloorScrollerDragBytes", "EmptySceneBytes" };
        readonly System.Diagnostics.Stopwatch m_Clock = System.Diagnostics.Stopwatch.StartNew();
        Vector3 m_From;
        Vector3 m_To;

        protected override void Prepare()
        {
            FloorFrameDrive.SaveSixCustomers();
            Step("the floor's title is up", 300, () => Arrived(GameNames.Scenes.Floor), null);
            PassTheTitle();
            Step("the view is home", 300, Idle, () =>
            {
                var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                Equal(6, floor.customers.Count, "the six customers from the save");
            });
            // Each of the host's two idle clips played once with its events, whichever its timer picks later.
            foreach (string clip in new[] { GameNamesFloorExtras.Clips.HostIdle, GameNamesFloorExtras.Clips.HostGreeting })
            {
                string played = clip;
                Step("the host is still before " + played, 600, () => !Host().animation.isPlaying, () =>
                {
                    if (played == GameNamesFloorExtras.Clips.HostIdle)
                        Host().PlaySecondClip();
                    else
                        Host().PlayGreeting();
                });
            }
            Step("the host's clips have played", 600, () => !Host().animation.isPlaying, null);
            CountFrames(0, null);

            // The dirty plate before the empty chair held, moved a little up and down from its place.
            After("the plate is pressed", 1, () =>
            {
                DirtyPlateBehaviour plate = Plate(PlateChair);
                Count(plate != null && plate.IsDirty(), "the plate is there and dirty");
                Vector3 home = plate != null ? plate.transform.position : Vector3.zero;
                m_From = OnScreen(home + new Vector3(0.0f, 0.2f, 0.0f));
                m_To = OnScreen(home + new Vector3(0.0f, 0.4f, 0.0f));
                Press(OnScreen(home));
            });
            After("the plate is held", 2, () =>
            {
                Move(m_From);
                Count(Plate(PlateChair).held, "the plate is held");
            });
            CountFrames(1, () => Plate(PlateChair).held);
            After("the plate is let go", 1, () => Release(m_From));
            Step("the plate is back", 20, () => !Plate(PlateChair).held, () => Count(Plate(PlateChair).IsDirty(), "the plate stays dirty"));

            // The view dragged a unit down and back, past the press threshold each frame.
            Step("the view is home again", 300, Idle, () =>
            {
                m_From = Finger(0.8f, -1.0f, 1);
                m_To = Finger(0.8f, -1.0f, 2);
                Press(Finger(0.8f, -1.0f, 0));
            });
            After("the view is dragged", 2, () => Move(m_From));
            Step("the scroller drags", 20, () => Scroller().IsDragging(), null);
            CountFrames(2, () => Scroller().IsDragging());
            After("the view is let go", 1, () => Release(m_From));
            Step("the view settles", 300, Idle, () => Application.LoadLevel(GameNames.Scenes.Empty));

            Step("the empty scene is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Empty && !Application.isLoadingLevel, null);
            CountFrames(3, null);
            Step("printed", 1, () => true, Print);
        }

        static FloorHost Host()
        {
            return (FloorHost)Object.FindObjectOfType(typeof(FloorHost));
        }

        // Settle frames, then a mark a frame; the held pointer (if any) moves between its two points each frame.
        void CountFrames(int phase, Func holds)
        {
            int frame = 0;
            int settle = phase == 0 ? WarmFrames : Settle;
            FrameMarks marks = m_Marks[phase];
            bool moving = phase == 1 || phase == 2;
            Step("counting " + Phases[phase], settle + Frames + 2, () =>
            {
                if (moving)
                    Move(frame % 2 == 0 ? m_To : m_From);
                if (frame >= settle)
                    marks.Mark(m_Clock);
                ++frame;
                return marks.count > Frames;
            }, () =>
            {
                if (holds != null)
                    Count(holds(), "still held after " + Phases[phase]);
            });
        }

        void Print()
        {
            for (int phase = 0; phase < Phases.Length; ++phase)
                System.Console.WriteLine(m_Marks[phase].Bytes(Phases[phase] + ":", 1));
        }
    }
}
