using System;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Callers of the input, keyboard and device externs, as scripts call them.
    public static class InputCalls
    {
        public static int TouchCount()
        {
            return Input.touchCount;
        }

        public static Touch GetTouch(int index)
        {
            return Input.GetTouch(index);
        }

        // The message of what GetTouch raised, or "" when it answered.
        public static string GetTouchFailure(int index)
        {
            try
            {
                Input.GetTouch(index);
                return "";
            }
            catch (HalvoException e)
            {
                return e.Message;
            }
        }

        public static Touch[] Touches()
        {
            return Input.touches;
        }

        // Button, down and up of one button, as three flags.
        public static bool[] MouseButton(int button)
        {
            return new bool[] { Input.GetMouseButton(button), Input.GetMouseButtonDown(button),
                                Input.GetMouseButtonUp(button) };
        }

        public static Vector3 MousePosition()
        {
            return Input.mousePosition;
        }

        public static Vector3 Acceleration()
        {
            return Input.acceleration;
        }

        public static void SetMultiTouch(bool enabled)
        {
            Input.multiTouchEnabled = enabled;
        }

        public static bool MultiTouch()
        {
            return Input.multiTouchEnabled;
        }

        public static string Composition(float x, float y)
        {
            Input.compositionCursorPos = new Vector2(x, y);
            return Input.compositionString;
        }

        public static TouchScreenKeyboard OpenFull(string text, int type, bool autocorrection, bool multiline,
                                                   bool secure, bool alert, string placeholder)
        {
            return TouchScreenKeyboard.Open(text, (TouchScreenKeyboardType)type, autocorrection, multiline,
                                            secure, alert, placeholder);
        }

        public static TouchScreenKeyboard OpenShort(string text, int type)
        {
            return TouchScreenKeyboard.Open(text, (TouchScreenKeyboardType)type);
        }

        public static string Text(TouchScreenKeyboard keyboard)
        {
            return keyboard.text;
        }

        public static bool Done(TouchScreenKeyboard keyboard)
        {
            return keyboard.done;
        }

        public static bool Visible()
        {
            return TouchScreenKeyboard.visible;
        }

        public static void Destroy(TouchScreenKeyboard keyboard)
        {
            typeof(TouchScreenKeyboard).GetMethod("Destroy", System.Reflection.BindingFlags.Instance |
                                                  System.Reflection.BindingFlags.NonPublic)
                .Invoke(keyboard, null);
        }

        // Opens a keyboard and drops it, so that only the finaliser destroys it.
        public static void OpenAndDrop(string text)
        {
            TouchScreenKeyboard.Open(text, TouchScreenKeyboardType.Default);
        }

        public static void CollectAndFinalize()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        public static int Generation()
        {
            return (int)iPhoneSettings.generation;
        }
    }
}
