using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoCases;
using HalvoEngine;

namespace HalvoDrives
{
    // A scene drive: the player makes it on a kept object before the first level (--drive ASSEMBLY:CLASS) and
    // it plays the game through the pointer as a person would, in steps. A step waits until its condition
    // holds, then runs its checks; one still waiting past its frame limit fails under its own name and ends
    // the drive. The count goes to the player, whose exit status is 0 only with "0 failed".
    public abstract class SceneDrive : MonoBehaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Press(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Move(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Release(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Screenshot(string file);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Finish(int passed, int failed);

        sealed class DriveStep
        {
            public string name;
            public int frameLimit;
            public Func<bool> until;
            public Action then;
        }

        readonly List<DriveStep> m_Steps = new List<DriveStep>();
        int m_Current;
        int m_FramesWaited;
        int m_Passed;
        int m_Failed;
        bool m_Finished;
        // A drive lent to another as a part: its steps and checks go to the host's list and counts.
        SceneDrive m_Host;
        static bool s_MakingPart;

        // Before the first level: the seed, the saved state the drive needs, its steps.
        protected abstract void Prepare();

        // Another drive on the host's object whose steps the host plays in turn with its own: the part is
        // never prepared, and only the steps its caller asks of it are added.
        protected T Part<T>() where T : SceneDrive
        {
            s_MakingPart = true;
            try
            {
                T part = gameObject.AddComponent<T>();
                part.m_Host = this;
                part.enabled = false;
                return part;
            }
            finally
            {
                s_MakingPart = false;
            }
        }

        protected void Step(string name, int frameLimit, Func<bool> until, Action then)
        {
            if (m_Host != null)
            {
                m_Host.Step(name, frameLimit, until, then);
                return;
            }
            m_Steps.Add(new DriveStep { name = name, frameLimit = frameLimit, until = until, then = then });
        }

        // Waits the frames, then runs the action: a press held for a frame, a pause for a tween.
        protected void After(string name, int frames, Action then)
        {
            int left = frames;
            Step(name, frames + 1, () => left-- <= 0, then);
        }

        // Checks go through the case runner's checks; each counts once, a failure is logged with its label.
        protected bool Count(bool held, string label)
        {
            if (m_Host != null)
                return m_Host.Count(held, label);
            if (held)
                ++m_Passed;
            else
            {
                ++m_Failed;
                Debug.Log("Drive FAILED " + label);
            }
            return held;
        }

        protected bool Equal<T>(T expected, T actual, string label)
        {
            return Count(Check.Equal(expected, actual, label), label + ": expected " + expected + ", got " + actual);
        }

        protected bool Exists(string path, string label)
        {
            return Count(Check.NotNull(GameObject.Find(path), label), label + ": no object " + path);
        }

        protected static void Press(Vector3 screen)
        {
            Internal_Press(screen.x, screen.y);
        }

        protected static void Move(Vector3 screen)
        {
            Internal_Move(screen.x, screen.y);
        }

        protected static void Release(Vector3 screen)
        {
            Internal_Release(screen.x, screen.y);
        }

        protected static void Screenshot(string file)
        {
            Internal_Screenshot(file);
        }

        // Where the main camera shows a world point.
        protected static Vector3 OnScreen(Vector3 world)
        {
            return Camera.main.WorldToScreenPoint(world);
        }

        // Where the main camera shows a named object; null when the object or the camera is missing.
        protected static Vector3? ScreenPointOf(string path)
        {
            GameObject target = GameObject.Find(path);
            Camera camera = Camera.main;
            if (target == null || camera == null)
                return null;
            return camera.WorldToScreenPoint(target.transform.position);
        }

        protected void Finish()
        {
            if (m_Host != null)
            {
                m_Host.Finish();
                return;
            }
            if (m_Finished)
                return;
            m_Finished = true;
            Internal_Finish(m_Passed, m_Failed);
        }

        void Awake()
        {
            if (s_MakingPart || m_Host != null)
                return;
            try
            {
                Prepare();
            }
            catch (Exception e)
            {
                Count(false, "preparing the drive threw " + e.GetType().Name + ": " + e.Message);
                Finish();
            }
        }

        // The first level's start clears the kept list, so the drive is kept again once it is in.
        void Start()
        {
            if (m_Host != null)
                return;
            DontDestroyOnLoad(gameObject);
        }

        void Update()
        {
            if (m_Finished || m_Host != null)
                return;
            if (m_Current >= m_Steps.Count)
            {
                Finish();
                return;
            }
            DriveStep step = m_Steps[m_Current];
            try
            {
                if (!step.until())
                {
                    if (++m_FramesWaited > step.frameLimit)
                    {
                        Count(false, "step '" + step.name + "' did not finish within " + step.frameLimit + " frames");
                        Finish();
                    }
                    return;
                }
                Debug.Log("Drive step '" + step.name + "' done after " + m_FramesWaited + " frames");
                m_FramesWaited = 0;
                ++m_Current;
                if (step.then != null)
                    step.then();
            }
            catch (Exception e)
            {
                Count(false, "step '" + step.name + "' threw " + e.GetType().Name + ": " + e.Message);
                Finish();
            }
        }
    }
}
