using System;
using System.Diagnostics;
using System.Text;
using HalvoEngine;

namespace HalvoBench
{
    // Marks of consecutive frames: the clock and the bytes the main thread has allocated, taken at the same
    // point of each frame; printed as the frames' microseconds and allocated bytes. A mark may carry a state
    // word: a frame whose word differs from the one before is printed as an event frame (1), else 0.
    public sealed class FrameMarks
    {
        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly long[] m_Ticks;
        readonly long[] m_Bytes;
        readonly long[] m_States;
        public int count;

        public FrameMarks(int most)
        {
            // The slowed arm's switch is read before the first mark: reading it allocates.
            if (SlowedArm.On)
                Console.WriteLine("The slowed arm: every marked frame works 9 ms more and allocates");
            m_Ticks = new long[most];
            m_Bytes = new long[most];
            m_States = new long[most];
        }

        public bool Full { get { return count >= m_Ticks.Length; } }

        public void Mark()
        {
            Mark(0);
        }

        public void Mark(long state)
        {
            if (Full)
                return;
            m_Bytes[count] = GC.GetAllocatedBytesForCurrentThread();
            m_Ticks[count] = m_Clock.ElapsedTicks;
            m_States[count] = state;
            ++count;
        }

        public void Print(string title)
        {
            var micros = new StringBuilder(title + "Micros:");
            var bytes = new StringBuilder(title + "Bytes:");
            var events = new StringBuilder(title + "Events:");
            for (int i = 1; i < count; ++i)
            {
                micros.Append(' ').Append((m_Ticks[i] - m_Ticks[i - 1]) * 1000000L / Stopwatch.Frequency);
                bytes.Append(' ').Append(m_Bytes[i] - m_Bytes[i - 1]);
                events.Append(' ').Append(m_States[i] != m_States[i - 1] ? 1 : 0);
            }
            Console.WriteLine(micros.ToString());
            Console.WriteLine(bytes.ToString());
            Console.WriteLine(events.ToString());
        }
    }

    // The bench built with its slowed arm sets HALVO_BENCH_SLOWED_ARM=1 for the player: each marked frame then
    // also works 9 ms and allocates an object, and the spacing test's method arm runs three times a call, so
    // that every goal must print MISSED.
    public static class SlowedArm
    {
        public static readonly bool On = Environment.GetEnvironmentVariable("HALVO_BENCH_SLOWED_ARM") == "1";
        // Where the allocated objects go, so that the allocation stays.
        public static object kept;

        public static void Frame()
        {
            if (!On)
                return;
            kept = new object();
            var clock = Stopwatch.StartNew();
            while (clock.ElapsedTicks < Stopwatch.Frequency * 9 / 1000)
            {
            }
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

    // The cooking drive with its spawning stage (the third) kept going for 1,000 held frames, each marked
    // after 10 unmarked ones.
    // A frame in which a piece is spawned, a tween is registered or disposed, or a piece goes is a piece's
    // event frame: its bytes are the piece's own (the instance, its two tweens' components and ids, its
    // destruction), which the bench prints apart from the frames between such events.
    public sealed class CookingFrameDrive : HalvoDrives.CookingDrive
    {
        const int Frames = 1001;
        const int WarmFrames = 10;
        readonly FrameMarks m_Marks = new FrameMarks(Frames);
        float m_LastSpawn = -1.0f;
        int m_Warm;
        int m_Spawns;
        int m_Pieces;

        protected override int ExtraStageFrames { get { return Frames + WarmFrames; } }

        protected override void SpawnFrame(TimedItemController station)
        {
            if (m_Marks.Full)
                return;
            // The stage's first frames are not marked: a one-off as the stage begins (40 bytes in its first
            // frame) is no per-frame cost.
            if (m_Warm < WarmFrames)
            {
                ++m_Warm;
                station.stageStartTime += Time.deltaTime;
                return;
            }
            KindPieceSpawner spawner = station.spawner;
            if (spawner.lastSpawnTime != m_LastSpawn)
            {
                // The first mark's spawn is the frame before the marks.
                if (m_Marks.count > 0)
                    ++m_Pieces;
                m_LastSpawn = spawner.lastSpawnTime;
                ++m_Spawns;
            }
            m_Marks.Mark(((long)m_Spawns << 40) | ((long)PropertyTween.tweens.Count << 20) | (long)spawner.transform.childCount);
            SlowedArm.Frame();
            // The stage's clock held back by the frame just played.
            station.stageStartTime += Time.deltaTime;
        }

        protected override void Done()
        {
            m_Marks.Print("CookingSpawn");
            Console.WriteLine("CookingSpawnPieces: " + m_Pieces);
        }
    }

    // The decorate drive rubbing 1,000 frames over the first item's 20 decorations (a circle about the first,
    // no new one placed), each marked after 60 unmarked ones; then IsNearExistingDab over the 20 against the
    // same distances taken in a raw loop.
    public sealed class DecorateFrameDrive : HalvoDrives.DecorateDrive
    {
        const int Frames = 1001;
        const int Calls = 200000;
        const float Circle = 0.3f;
        readonly FrameMarks m_Marks = new FrameMarks(Frames);
        const int WarmFrames = 60;
        int m_Turn;
        int m_Warm;
        int m_Placed;
        int m_Wait;
        bool m_Timed;

        protected override int ExtraRubFrames { get { return Frames + WarmFrames + 100; } }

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
            // The first rubbing frames are not marked: a one-off there (32 bytes in one frame, 13 frames
            // after the last placement, none in the thousand after) is no per-frame cost.
            if (m_Warm < WarmFrames)
                ++m_Warm;
            else
            {
                m_Marks.Mark();
                SlowedArm.Frame();
            }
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
            int repeats = SlowedArm.On ? 3 : 1;
            for (int i = 0; i < Calls; ++i)
                for (int r = 0; r < repeats; ++r)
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
