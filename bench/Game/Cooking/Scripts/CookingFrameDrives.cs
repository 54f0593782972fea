using System;
using System.Diagnostics;
using System.Text;
using HalvoEngine;

namespace HalvoBench
{
    // Marks of consecutive frames: the clock and the bytes the main thread has allocated, taken at the same
    // point of each frame; printed as the frames' microseconds and allocated bytes.
    public sealed class FrameMarks
    {
        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly long[] m_Ticks;
        readonly long[] m_Bytes;
        public int count;

        public FrameMarks(int most)
        {
            m_Ticks = new long[most];
            m_Bytes = new long[most];
        }

        public bool Full { get { return count >= m_Ticks.Length; } }

        public void Mark()
        {
            if (Full)
                return;
            m_Bytes[count] = GC.GetAllocatedBytesForCurrentThread();
            m_Ticks[count] = m_Clock.ElapsedTicks;
            ++count;
        }

        public void Print(string title)
        {
            var micros = new StringBuilder(title + "Micros:");
            var bytes = new StringBuilder(title + "Bytes:");
            for (int i = 1; i < count; ++i)
            {
                micros.Append(' ').Append((m_Ticks[i] - m_Ticks[i - 1]) * 1000000L / Stopwatch.Frequency);
                bytes.Append(' ').Append(m_Bytes[i] - m_Bytes[i - 1]);
            }
            Console.WriteLine(micros.ToString());
            Console.WriteLine(bytes.ToString());
        }
    }

    // Frames of the first scene with no game playing, marked the same way: what the engine allocates a
    // frame by itself, which the games' frames are read against.
    public sealed class IdleFrameDrive : HalvoDrives.SceneDrive
    {
        const int Frames = 201;
        readonly FrameMarks m_Marks = new FrameMarks(Frames);

        protected override void Prepare()
        {
            After("the first frames", 10, null);
            Step("idle frames", Frames + 1, () =>
            {
                m_Marks.Mark();
                return m_Marks.Full;
            }, () => m_Marks.Print("Idle"));
        }
    }

    // The cooking drive with its spawning stage (the third) kept going for 1,000 held frames, each marked.
    public sealed class CookingFrameDrive : HalvoDrives.CookingDrive
    {
        const int Frames = 1001;
        readonly FrameMarks m_Marks = new FrameMarks(Frames);

        protected override int ExtraStageFrames { get { return Frames; } }

        protected override void SpawnFrame(TimedItemController station)
        {
            if (m_Marks.Full)
                return;
            m_Marks.Mark();
            // The stage's clock held back by the frame just played.
            station.stageStartTime += Time.deltaTime;
        }

        protected override void Done()
        {
            m_Marks.Print("CookingSpawn");
        }
    }

    // The decorate drive rubbing 1,000 frames over the first item's 20 decorations (a circle about the first,
    // no new one placed), each marked; then IsNearExistingDab over the 20 against the same distances taken in
    // a raw loop.
    public sealed class DecorateFrameDrive : HalvoDrives.DecorateDrive
    {
        const int Frames = 1001;
        const int Calls = 200000;
        const float Circle = 0.3f;
        readonly FrameMarks m_Marks = new FrameMarks(Frames);
        int m_Turn;
        int m_Placed;
        int m_Wait;
        bool m_Timed;

        protected override int ExtraRubFrames { get { return Frames + 100; } }

        protected override bool RubFrame(BoundsPlacementGame item)
        {
            if (m_Timed)
                return false;
            if (m_Wait > 0)
            {
                // A queued move reaches the game a frame later: the count is read once it has.
                --m_Wait;
                return true;
            }
            if (item.dabs.Count < BoundsPlacementGame.EnoughDabsAbove)
            {
                // Rows 0.92 apart: each point places one.
                int row = m_Placed / 5;
                int column = m_Placed % 5;
                ++m_Placed;
                Move(Camera.main.WorldToScreenPoint(item.transform.position + new Vector3(-1.84f + 0.92f * column, -1.84f + 0.92f * row, 0.0f)));
                m_Wait = 2;
                return true;
            }
            if (m_Marks.Full)
            {
                TimeNearTest(item);
                return false;
            }
            m_Marks.Mark();
            float angle = (m_Turn++ % 8) * (float)Math.PI * 0.25f;
            Vector3 at = item.dabs[0].transform.position + new Vector3(Mathf.Cos(angle) * Circle, Mathf.Sin(angle) * Circle, 0.0f);
            Move(Camera.main.WorldToScreenPoint(at));
            return true;
        }

        static bool RawNear(BoundsPlacementGame item, Vector3 p)
        {
            var dabs = item.dabs;
            for (int i = 0; i < dabs.Count; ++i)
                if (Vector3.Distance(dabs[i].transform.position, p) < BoundsPlacementGame.DabSpacing)
                    return true;
            return false;
        }

        void TimeNearTest(BoundsPlacementGame item)
        {
            m_Timed = true;
            // A point far from every decoration: both loops examine all 20.
            Vector3 p = item.transform.position + new Vector3(100.0f, 0.0f, 0.0f);
            int near = 0;
            var clock = Stopwatch.StartNew();
            for (int i = 0; i < Calls; ++i)
                if (item.IsNearExistingDab(p))
                    ++near;
            long method = clock.ElapsedTicks;
            clock = Stopwatch.StartNew();
            for (int i = 0; i < Calls; ++i)
                if (RawNear(item, p))
                    ++near;
            long raw = clock.ElapsedTicks;
            Console.WriteLine("DecorateNearNanos: " + method * 1000000000L / Stopwatch.Frequency / Calls + " " +
                              raw * 1000000000L / Stopwatch.Frequency / Calls + " " + item.dabs.Count + " " + near);
        }

        protected override void Done()
        {
            m_Marks.Print("DecorateRub");
        }
    }
}
