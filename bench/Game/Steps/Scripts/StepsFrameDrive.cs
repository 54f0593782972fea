using System;
using System.Diagnostics;
using System.Text;
using HalvoEngine;

namespace HalvoBench
{
    // The step drive, timing whole player frames and counting the bytes each allocates, from one drive
    // update to the next: the delivering step's frames with both rings of 55 frozen pieces around the bowls
    // (a wait of 120 frames before the first bowl is carried, the poured ring settled in the pot), the
    // assembly's crank frames, the bowls' crank frames and the painting drag frames. Prints
    // "StepsDeliverMicros: N ...", "StepsCrankBytes: N ...", "StepsBowlCrankBytes: N ...",
    // "StepsPaintBytes: N ..." and "StepsPaintLogLineBytes: N" (the bytes of the painter's own log line
    // alone, made the way the painter makes it) before the drive's count. Beside each crank and drag frame's
    // bytes it prints what the painter's own per-frame work must allocate in that frame: its log line of the
    // frame's tilt vector ("...LogBytes:"); its block reads fill arrays it keeps, so they are no share of it.
    // After the game, the same player's frames in the empty scene ("StepsEmptyBytes:").
    public sealed class StepsFrameDrive : HalvoDrives.StepsDrive
    {
        const int Most = 1000;
        const int EmptyFrames = 120;

        sealed class Series
        {
            public readonly long[] ticks = new long[Most];
            public readonly long[] bytes = new long[Most];
            public readonly long[] after = new long[Most];
            // The painter's tilt vector after the frame.
            public readonly Vector3[] tilt = new Vector3[Most];
            public readonly bool[] painter = new bool[Most];
            public int count;
        }

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly Series m_Deliver = new Series();
        readonly Series m_Crank = new Series();
        readonly Series m_BowlCrank = new Series();
        readonly Series m_Paint = new Series();
        readonly Series m_Empty = new Series();
        TiltPainter m_Painter;

        void Mark(Series series)
        {
            if (series.count >= Most)
                return;
            long bytes = GC.GetAllocatedBytesForCurrentThread();
            long ticks = m_Clock.ElapsedTicks;
            int at = series.count;
            series.ticks[at] = ticks;
            series.bytes[at] = bytes;
            if (m_Painter == null)
                m_Painter = (TiltPainter)HalvoEngine.Object.FindObjectOfType(typeof(TiltPainter));
            series.painter[at] = m_Painter != null && m_Painter.enabled;
            if (series.painter[at])
                series.tilt[at] = m_Painter.tiltDir;
            // The drive's own lookups are not the next frame's: it counts from here.
            series.after[at] = GC.GetAllocatedBytesForCurrentThread();
            ++series.count;
        }

        protected override void CrankFrame()
        {
            Mark(m_Crank);
        }

        protected override void PaintFrame()
        {
            Mark(m_Paint);
        }

        protected override int DeliverWait
        {
            get { return 120; }
        }

        protected override void DeliverFrame()
        {
            Mark(m_Deliver);
        }

        protected override void BowlCrankFrame()
        {
            Mark(m_BowlCrank);
        }

        // Consecutive marks only, skipping the first few of a run (its step's entry frame and the press).
        static string Line(string title, Series series, bool micros)
        {
            var line = new StringBuilder(title);
            for (int i = 4; i < series.count; ++i)
            {
                long value = micros ? (series.ticks[i] - series.ticks[i - 1]) * 1000000L / Stopwatch.Frequency
                                    : series.bytes[i] - series.after[i - 1];
                line.Append(' ').Append(value);
            }
            return line.ToString();
        }

        // What the painter's own per-frame work allocates, made the way it makes it: its log line of the frame's
        // tilt vector; the same frames as Line's.
        static string PainterLine(string title, Series series)
        {
            var line = new StringBuilder(title);
            for (int i = 4; i < series.count; ++i)
            {
                long value = 0;
                if (series.painter[i])
                {
                    long before = GC.GetAllocatedBytesForCurrentThread();
                    string text = GameNamesSteps.Logs.Tilt + series.tilt[i];
                    value = GC.GetAllocatedBytesForCurrentThread() - before;
                    GC.KeepAlive(text);
                }
                line.Append(' ').Append(value);
            }
            return line.ToString();
        }

        // After the game, the same player in the empty scene: what a frame allocates with none of the game's
        // scripts (the player, the drive, the objects kept across loads), the same-run baseline.
        protected override void Prepare()
        {
            base.Prepare();
            After("the empty scene is loaded", 1, () => Application.LoadLevel(GameNames.Scenes.Empty));
            int frames = 0;
            bool loaded = false;
            Step("the empty scene's frames are counted", EmptyFrames + 200, () =>
            {
                // The level name is a new string each read: once loaded, the frames are counted without it.
                if (!loaded)
                {
                    loaded = Application.loadedLevelName == GameNames.Scenes.Empty && !Application.isLoadingLevel;
                    return false;
                }
                Mark(m_Empty);
                return ++frames >= EmptyFrames;
            }, () =>
            {
                long before = GC.GetAllocatedBytesForCurrentThread();
                string logLine = GameNamesSteps.Logs.Tilt + new Vector3(0.0f, 0.0f, 0.0f);
                long lineBytes = GC.GetAllocatedBytesForCurrentThread() - before;
                Console.WriteLine(Line("StepsDeliverMicros:", m_Deliver, true));
                Console.WriteLine(Line("StepsCrankBytes:", m_Crank, false));
                Console.WriteLine(PainterLine("StepsCrankLogBytes:", m_Crank));
                Console.WriteLine(Line("StepsBowlCrankBytes:", m_BowlCrank, false));
                Console.WriteLine(Line("StepsPaintBytes:", m_Paint, false));
                Console.WriteLine(PainterLine("StepsPaintLogBytes:", m_Paint));
                Console.WriteLine(Line("StepsEmptyBytes:", m_Empty, false));
                Console.WriteLine("StepsPaintLogLineBytes: " + lineBytes + " (" + logLine.Length + " characters)");
            });
        }
    }
}
