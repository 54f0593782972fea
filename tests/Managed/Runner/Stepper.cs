using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // One entry logged during a stepped frame.
    public struct SteppedLogEntry
    {
        public string text;
        public LogType type;

        public override string ToString()
        {
            return type + ": " + text;
        }
    }

    // Whole player frames at a fixed step (tests/Managed/FrameStepper.cpp): every stepped frame runs the
    // player loop (fixed steps, Update, coroutines, LateUpdate, end of frame; nothing is drawn) with game
    // and real time moved by exactly the step. Touches and tilt fed between frames reach the next one.
    // Everything here is refused (logged, answering false) from inside a frame.
    public static class Stepper
    {
        // 1/64 s: exact in binary, so a run of steps adds up without rounding.
        public const float DefaultStep = 1f / 64f;

        // Runs that many frames; false when refused.
        public static bool Step(int frames)
        {
            return Internal_Step(frames);
        }

        // Seconds per stepped frame (DefaultStep until set).
        public static float step
        {
            get { return (float)Internal_GetStep(); }
            set { Internal_SetStep(value); }
        }

        // Seconds per fixed step: the step until a case sets it; 0 gives it back to the step.
        public static float fixedTimestep
        {
            get { return (float)Internal_GetFixedTimestep(); }
            set { Internal_SetFixedTimestep(value); }
        }

        // Real time passes without a frame (a stall, the application away): realtimeSinceStartup moves,
        // the game time does not, and the next stepped frame still has the step as its delta.
        public static bool AdvanceRealTime(double seconds)
        {
            return Internal_AdvanceRealTime(seconds);
        }

        // The entries logged during stepped frames since the last take, in their order.
        public static SteppedLogEntry[] TakeLog()
        {
            int count = Internal_LoggedCount();
            var entries = new SteppedLogEntry[count];
            for (int i = 0; i < count; ++i)
            {
                entries[i].text = Internal_LoggedText(i);
                entries[i].type = (LogType)Internal_LoggedType(i);
            }
            Internal_ClearLogged();
            return entries;
        }

        // How many of the entries have that text (and that type, when given).
        public static int Count(SteppedLogEntry[] entries, string text, LogType? type = null)
        {
            int found = 0;
            foreach (var entry in entries)
            {
                if (entry.text == text && (type == null || entry.type == type.Value))
                    ++found;
            }
            return found;
        }

        // A finger for the next stepped frame, as the platform reports it: id names the finger (scripts see
        // the touch table's slot as fingerId), position is in screen pixels with the origin bottom-left, as
        // scripts read it. A finger begins once, then moves, stays or ends. Without an open screen the
        // stepper opens one of 768 x 1024.
        public static bool Touch(int id, TouchPhase phase, Vector2 position, int tapCount = 1)
        {
            return Internal_Touch(id, (int)phase, position.x, position.y, tapCount);
        }

        // An accelerometer sample (device axes, in g) for the next stepped frame.
        public static bool Tilt(Vector3 acceleration)
        {
            return Internal_Tilt(acceleration.x, acceleration.y, acceleration.z);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_Step(int frames);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_SetStep(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern double Internal_GetStep();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_SetFixedTimestep(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern double Internal_GetFixedTimestep();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_AdvanceRealTime(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_LoggedCount();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_LoggedText(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_LoggedType(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ClearLogged();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_Touch(int id, int phase, float x, float y, int tapCount);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_Tilt(float x, float y, float z);
    }
}
