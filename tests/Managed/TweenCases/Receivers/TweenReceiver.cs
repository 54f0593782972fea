using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Tweens
{
    // Hears a tween's callbacks and notes each with its parameter and frame, in order.
    public class TweenReceiver : MonoBehaviour
    {
        public struct Heard
        {
            public string message;
            public object value;
            public int frame;
        }

        public static List<Heard> heard = new List<Heard>();

        void Note(string message, object value)
        {
            heard.Add(new Heard { message = message, value = value, frame = Time.frameCount });
        }

        void TweenBegan() { Note("begin", null); }
        void TweenStepped(object value) { Note("step", value); }
        void TweenEnded() { Note("end", null); }
    }
}
