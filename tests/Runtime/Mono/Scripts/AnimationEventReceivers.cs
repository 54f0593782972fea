using System;
using System.Collections;
using System.Reflection;
using HalvoEngine;

namespace HalvoTests
{
    public enum SpinDirection
    {
        Left = 0,
        Right = 7,
    }

    // Clip event functions of every parameter kind an event can pass, and some it cannot.
    public class AnimationEventReceiver : MonoBehaviour
    {
        static AnimationEvent s_Kept;

        void NoArguments() { Journal.Add("none"); }
        void TakesInt(int value) { Journal.Add("int " + value); }
        void TakesFloat(float value) { Journal.Add("float " + value); }
        void TakesEnum(SpinDirection value) { Journal.Add("enum " + value); }
        void TakesString(string value) { Journal.Add("string [" + value + "]"); }
        void TakesObject(HalvoEngine.Object value) { Journal.Add("object " + ((object)value == null ? "null" : "set")); }
        void TakesTwo(int a, int b) { Journal.Add("two"); }
        void TakesEvent(AnimationEvent value)
        {
            s_Kept = value;
            Journal.Add("event " + (RecordOf(value) != IntPtr.Zero));
        }

        IEnumerator Routine()
        {
            Journal.Add("routine start");
            yield return null;
            Journal.Add("routine resumed");
        }

        static IntPtr RecordOf(AnimationEvent value)
        {
            FieldInfo field = typeof(AnimationEvent).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
            return (IntPtr)field.GetValue(value);
        }

        // Whether the event handed to TakesEvent lost its record once the call returned.
        public static bool KeptEventIsEmpty()
        {
            return s_Kept != null && RecordOf(s_Kept) == IntPtr.Zero;
        }
    }

    // Fields a clip drives; OnValidate runs on each PostLoad(0), so the journal shows when and what it saw.
    public class AnimatedFieldsA : MonoBehaviour
    {
        public float x;
        public float y;
        public int count;
        public bool on;

        void OnValidate() { Journal.Add("A:" + x + ":" + y + ":" + count); }
    }

    public class AnimatedFieldsB : MonoBehaviour
    {
        public float x;

        void OnValidate() { Journal.Add("B:" + x); }
    }
}
