using System;
using System.IO;
using HalvoEngine;

// Runs in the window until the test takes the display away (after the file WINDOW_PROBE_READY appears);
// its quit message and its preferences must still be kept.
public class WindowDisplayLossProbe : MonoBehaviour
{
    void Start()
    {
        PlayerPrefs.SetString("WindowDisplayLossStart", "set in Start");
        File.WriteAllText(Environment.GetEnvironmentVariable("WINDOW_PROBE_READY"), "running");
    }

    void OnApplicationQuit()
    {
        PlayerPrefs.SetString("WindowDisplayLossQuit", "set in OnApplicationQuit");
        Debug.Log("WindowDisplayLossProbe: OnApplicationQuit");
    }
}
