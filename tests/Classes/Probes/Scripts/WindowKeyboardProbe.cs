using System;
using System.IO;
using HalvoEngine;

// The on-screen keyboard in the player's window: a single-line request the test types into and confirms
// with Return, then a multi-line one it types two lines into (Shift+Return between) and cancels with Escape. Each request, once open, is
// announced by a file (WINDOW_PROBE_READY with the step's number appended) that the test waits for.
public class WindowKeyboardProbe : MonoBehaviour
{
    TouchScreenKeyboard keyboard;
    int step;
    int quitFrame;

    void Announce()
    {
        string ready = Environment.GetEnvironmentVariable("WINDOW_PROBE_READY");
        if (!string.IsNullOrEmpty(ready))
            File.WriteAllText(ready + step, "open");
    }

    void Start()
    {
        keyboard = TouchScreenKeyboard.Open("ab", TouchScreenKeyboardType.Default, false, false, false, false, "");
        step = 1;
        Announce();
    }

    void Update()
    {
        if (keyboard == null || !keyboard.done)
            return;
        Debug.Log("WindowKeyboardProbe: request " + step + " done, text '" + keyboard.text.Replace("\n", "|") + "'");
        if (step == 1)
        {
            keyboard = TouchScreenKeyboard.Open("", TouchScreenKeyboardType.Default, false, true, false, false, "");
            step = 2;
            Announce();
            return;
        }
        keyboard = null;
        quitFrame = Time.frameCount + 60;
    }

    void LateUpdate()
    {
        // The player runs on a while after the last request, as a game would.
        if (quitFrame > 0 && Time.frameCount >= quitFrame)
            Application.Quit();
    }
}
