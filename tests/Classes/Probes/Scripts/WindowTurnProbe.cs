using System;
using System.IO;
using HalvoEngine;

// The player's window after the layer turned: a camera of its own clears the whole screen to one colour
// over everything else; once the screen is the portrait 768 x 1024 again, a file (WINDOW_PROBE_READY)
// tells the test to read the window back and press on it. The first touch is logged where it landed and
// announced (WINDOW_PROBE_TOUCHED); the player quits when the test's file (WINDOW_PROBE_CHECKED) appears
// and the touch came, or a while after that file without one.
public class WindowTurnProbe : MonoBehaviour
{
    Camera cover;
    bool announced;
    bool touched;
    int checkedFrames;
    int lastWidth;
    int lastHeight;

    void Start()
    {
        cover = (Camera)gameObject.AddComponent(typeof(Camera));
        cover.clearFlags = CameraClearFlags.SolidColor;
        cover.backgroundColor = new Color(0.8f, 0.2f, 0.4f, 1.0f);
        cover.cullingMask = 0;
        cover.depth = 100.0f;
    }

    void Update()
    {
        // The camera covers the whole screen: its pixel size is the screen's.
        int width = (int)cover.pixelWidth;
        int height = (int)cover.pixelHeight;
        if (width != lastWidth || height != lastHeight)
        {
            Debug.Log("WindowTurnProbe: screen " + width + " x " + height + " in frame " + Time.frameCount);
            lastWidth = width;
            lastHeight = height;
        }
        if (!announced && Time.frameCount >= 5 && width == 768 && height == 1024)
        {
            announced = true;
            File.WriteAllText(Environment.GetEnvironmentVariable("WINDOW_PROBE_READY"), "turned");
        }
        if (announced && !touched && Input.touchCount > 0)
        {
            touched = true;
            Touch touch = Input.GetTouch(0);
            Debug.Log("WindowTurnProbe: touch at " + (int)touch.position.x + ", " + (int)touch.position.y);
            File.WriteAllText(Environment.GetEnvironmentVariable("WINDOW_PROBE_TOUCHED"), "touched");
        }
        if (announced && File.Exists(Environment.GetEnvironmentVariable("WINDOW_PROBE_CHECKED")) &&
            (touched || ++checkedFrames > 300))
            Application.Quit();
    }
}
