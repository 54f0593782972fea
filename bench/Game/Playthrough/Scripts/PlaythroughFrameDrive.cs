using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Reflection;
using System.Text;
using HalvoEngine;

namespace HalvoBench
{
    // The whole-game playthrough, timing every frame and counting the bytes the main thread allocates in it,
    // then the empty scene's frames as the same run's baseline. A frame is the span from one drive update to
    // the next, filed under the scene loaded at its start. The drive's own work (its steps' waits and checks,
    // the screenshots' watch, this bookkeeping) is measured apart and taken out of the frame's time and
    // bytes: it is the harness, not the game.
    //
    // A frame is settled when the loader is idle and no level loads at both of its ends, the scene stays the
    // same, and at least SettleFrames frames of this visit went before it (the loader's last clip, the
    // scene's first Start calls and first-use caches); a frame whose present writes a screenshot is left out.
    //
    // Prints before the drive's count, one line per scene in the order first seen:
    //   "PlaythroughScene: NAME visits settled meanMicros worstMicros p99Micros unsettled unsettledWorstMicros
    //    bytes byteFrames worstBytes logFrames driveMicros shots loggedBytes unloggedByteFrames topStepBytes
    //    |worst step|first byte step|top step"
    // (bytes: all settled frames' together; byteFrames and logFrames: settled frames that allocated, or that
    // logged outside the drive; loggedBytes: the bytes of the frames that logged; the steps: the drive's last
    // finished step at the worst frame, at the first settled frame that allocated, and the one whose frames
    // allocated most, topStepBytes), and "PlaythroughBaseline: frames meanMicros worstMicros bytes".
    public sealed class PlaythroughFrameDrive : HalvoDrives.PlaythroughDrive
    {
        const int Most = 70000;
        const int SettleFrames = 30;
        const int BaselineFrames = 300;

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly long[] m_Ticks = new long[Most];
        readonly long[] m_Bytes = new long[Most];
        readonly long[] m_DriveTicks = new long[Most];
        readonly long[] m_DriveBytes = new long[Most];
        readonly int[] m_Scene = new int[Most];
        readonly int[] m_Since = new int[Most];
        readonly bool[] m_Idle = new bool[Most];
        readonly bool[] m_Shot = new bool[Most];
        readonly int[] m_Logs = new int[Most];
        readonly string[] m_StepAt = new string[Most];
        readonly List<string> m_Scenes = new List<string>();
        int m_Frames;
        bool m_InDrive;
        string m_LastStep = "";
        int m_PlayedTo = -1;
        int m_BaselineFrom = -1;
        int m_BaselineTo = -1;

        // The drive's own update and the screenshots' watch are private to their classes; this drive runs
        // them itself between two counts.
        Action m_DriveUpdate;
        Action m_ShotsUpdate;

        protected override void Prepare()
        {
            base.Prepare();
            m_DriveUpdate = PrivateUpdate(typeof(HalvoDrives.SceneDrive), this);
            var shots = (HalvoDrives.SceneShots)GetComponent(typeof(HalvoDrives.SceneShots));
            shots.enabled = false;
            m_ShotsUpdate = PrivateUpdate(typeof(HalvoDrives.SceneShots), shots);

            // The same player with none of the game's scenes: the objects kept across loads and the drive.
            After("the empty scene is loaded", 1, () =>
            {
                m_PlayedTo = m_Frames;
                Application.LoadLevel(GameNames.Scenes.Empty);
            });
            Step("the empty scene has stood", SettleFrames + 200, () => Application.loadedLevelName == GameNames.Scenes.Empty &&
                                                                         !Application.isLoadingLevel && m_Since[m_Frames - 1] >= SettleFrames,
                 () => m_BaselineFrom = m_Frames);
            After("the empty scene's frames", BaselineFrames, () =>
            {
                m_BaselineTo = m_Frames - 1;
                Print();
            });
        }

        static Action PrivateUpdate(Type type, object target)
        {
            MethodInfo update = type.GetMethod("Update", BindingFlags.Instance | BindingFlags.NonPublic);
            return (Action)Delegate.CreateDelegate(typeof(Action), target, update);
        }

        protected override void OnLog(string condition, string stackTrace, LogType type)
        {
            base.OnLog(condition, stackTrace, type);
            if (m_InDrive)
            {
                if (condition.StartsWith("Drive step '", StringComparison.Ordinal))
                    m_LastStep = condition;
                return;
            }
            if (m_Frames > 0)
                ++m_Logs[m_Frames - 1];
        }

        void Update()
        {
            long ticks = m_Clock.ElapsedTicks;
            long bytes = GC.GetAllocatedBytesForCurrentThread();
            m_InDrive = true;
            int frame = m_Frames;
            if (frame < Most)
            {
                m_Ticks[frame] = ticks;
                m_Bytes[frame] = bytes;
                string scene = Application.loadedLevelName;
                int index = m_Scenes.IndexOf(scene);
                if (index < 0)
                {
                    index = m_Scenes.Count;
                    m_Scenes.Add(scene);
                }
                bool idle = SceneLoader.IsIdle && !Application.isLoadingLevel;
                m_Scene[frame] = index;
                m_Idle[frame] = idle;
                m_Since[frame] = frame > 0 && idle && m_Idle[frame - 1] && m_Scene[frame - 1] == index ? m_Since[frame - 1] + 1 : 0;
                int shotsBefore = HalvoDrives.SceneShots.Taken.Count;
                m_DriveUpdate();
                m_ShotsUpdate();
                m_Shot[frame] = HalvoDrives.SceneShots.Taken.Count != shotsBefore;
                m_StepAt[frame] = m_LastStep;
                m_Frames = frame + 1;
            }
            else
                m_DriveUpdate();
            m_InDrive = false;
            if (frame < Most)
            {
                m_DriveBytes[frame] = GC.GetAllocatedBytesForCurrentThread() - bytes;
                m_DriveTicks[frame] = m_Clock.ElapsedTicks - ticks;
            }
        }

        static double Micros(long ticks)
        {
            return ticks * 1000000.0 / Stopwatch.Frequency;
        }

        // The game's share of frame i: from its mark to the next, the drive's part taken out.
        double GameMicros(int i)
        {
            return Micros(m_Ticks[i + 1] - m_Ticks[i] - m_DriveTicks[i]);
        }

        long GameBytes(int i)
        {
            return m_Bytes[i + 1] - m_Bytes[i] - m_DriveBytes[i];
        }

        bool Settled(int i)
        {
            return m_Idle[i] && m_Idle[i + 1] && m_Scene[i + 1] == m_Scene[i] && m_Since[i] >= SettleFrames && !m_Shot[i];
        }

        static string Step(string logged)
        {
            const string head = "Drive step '";
            if (logged.Length <= head.Length)
                return "-";
            int end = logged.IndexOf('\'', head.Length);
            return end < 0 ? logged.Substring(head.Length) : logged.Substring(head.Length, end - head.Length);
        }

        void Print()
        {
            // The frames the game played: up to the mark at which the empty scene was asked for.
            int played = m_PlayedTo;
            for (int scene = 0; scene < m_Scenes.Count; ++scene)
            {
                if (m_Scenes[scene] == GameNames.Scenes.Empty)
                    continue;
                var settled = new List<double>();
                int visits = 0, unsettled = 0, byteFrames = 0, logFrames = 0, shots = 0, worstAt = -1, firstBytesAt = -1;
                int unloggedByteFrames = 0;
                double unsettledWorst = 0, drive = 0;
                long total = 0, worstBytes = 0, loggedBytes = 0;
                var byStep = new Dictionary<string, long>();
                for (int i = 0; i + 1 < played; ++i)
                {
                    if (m_Scene[i] != scene)
                        continue;
                    if (i == 0 || m_Scene[i - 1] != scene)
                        ++visits;
                    if (m_Shot[i])
                        ++shots;
                    double micros = GameMicros(i);
                    if (!Settled(i))
                    {
                        ++unsettled;
                        unsettledWorst = Math.Max(unsettledWorst, micros);
                        continue;
                    }
                    if (worstAt < 0 || micros > GameMicros(worstAt))
                        worstAt = i;
                    settled.Add(micros);
                    drive += Micros(m_DriveTicks[i]);
                    long bytes = GameBytes(i);
                    total += bytes;
                    if (bytes != 0)
                    {
                        ++byteFrames;
                        if (firstBytesAt < 0)
                            firstBytesAt = i;
                    }
                    worstBytes = Math.Max(worstBytes, bytes);
                    if (m_Logs[i] > 0)
                    {
                        ++logFrames;
                        loggedBytes += bytes;
                    }
                    else if (bytes != 0)
                        ++unloggedByteFrames;
                    if (bytes != 0)
                    {
                        long had;
                        byStep.TryGetValue(m_StepAt[i], out had);
                        byStep[m_StepAt[i]] = had + bytes;
                    }
                }
                if (settled.Count == 0)
                {
                    Console.WriteLine("PlaythroughScene: " + m_Scenes[scene] + " " + visits + " 0 0 0 0 " + unsettled + " " +
                                      unsettledWorst.ToString("F0") + " 0 0 0 0 0 " + shots + " 0 0 0 |-|-|-");
                    continue;
                }
                double sum = 0;
                foreach (double micros in settled)
                    sum += micros;
                settled.Sort();
                double p99 = settled[Math.Min(settled.Count - 1, (int)(settled.Count * 0.99))];
                var line = new StringBuilder("PlaythroughScene: ");
                line.Append(m_Scenes[scene]).Append(' ').Append(visits).Append(' ').Append(settled.Count);
                line.Append(' ').Append((sum / settled.Count).ToString("F1")).Append(' ').Append(settled[settled.Count - 1].ToString("F0"));
                line.Append(' ').Append(p99.ToString("F0")).Append(' ').Append(unsettled).Append(' ').Append(unsettledWorst.ToString("F0"));
                line.Append(' ').Append(total).Append(' ').Append(byteFrames).Append(' ').Append(worstBytes).Append(' ').Append(logFrames);
                string topStep = "-";
                long topBytes = 0;
                foreach (KeyValuePair<string, long> step in byStep)
                    if (step.Value > topBytes)
                    {
                        topBytes = step.Value;
                        topStep = Step(step.Key);
                    }
                line.Append(' ').Append((drive / settled.Count).ToString("F1")).Append(' ').Append(shots);
                line.Append(' ').Append(loggedBytes).Append(' ').Append(unloggedByteFrames).Append(' ').Append(topBytes);
                line.Append(" |").Append(Step(m_StepAt[worstAt])).Append('|').Append(firstBytesAt < 0 ? "-" : Step(m_StepAt[firstBytesAt]));
                line.Append('|').Append(topStep);
                Console.WriteLine(line.ToString());
            }
            double baselineSum = 0, baselineWorst = 0;
            long baselineBytes = 0;
            int baselineCount = 0;
            for (int i = m_BaselineFrom; i < m_BaselineTo; ++i)
            {
                double micros = GameMicros(i);
                baselineSum += micros;
                baselineWorst = Math.Max(baselineWorst, micros);
                baselineBytes += GameBytes(i);
                ++baselineCount;
            }
            Console.WriteLine("PlaythroughBaseline: " + baselineCount + " " + (baselineCount > 0 ? baselineSum / baselineCount : 0).ToString("F1") +
                              " " + baselineWorst.ToString("F0") + " " + baselineBytes);
        }
    }
}
