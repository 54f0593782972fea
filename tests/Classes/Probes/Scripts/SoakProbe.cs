using System;
using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

// A long run of everything a game does at once: garbage every frame, collections, coroutines that hold
// lists across frames, downloads from the test's server and level reloads. Its state lives in statics,
// since every reload makes a new instance. At the end it says what it did and the resident memory after
// warm-up and at the end.
public class SoakProbe : MonoBehaviour
{
    const int WarmFrame = 300;
    const int LastFrame = 590;

    static SoakProbe running;
    static int reloads;
    static int coroutinesStarted;
    static int coroutinesFinished;
    static int coroutinesBroken;
    static int downloadsStarted;
    static int downloadsFinished;
    static int downloadsFailed;
    static long warmResident;
    static long lastResident;
    static string url;

    byte[] garbage;

    void Awake()
    {
        if (running != null)
        {
            Destroy(gameObject);
            return;
        }
        running = this;
        DontDestroyOnLoad(gameObject);
        url = Environment.GetEnvironmentVariable("SOAK_URL");
        Debug.Log("SoakProbe: started, downloads from " + (url ?? "nowhere"));
    }

    void Update()
    {
        if (running != this)
            return;
        int frame = Time.frameCount;
        garbage = new byte[256 * 1024];
        garbage[frame % garbage.Length] = 1;
        if (frame % 10 == 0)
            GC.Collect();
        if (frame % 3 == 0)
            StartCoroutine(HoldList(frame));
        if (frame % 15 == 0 && !string.IsNullOrEmpty(url))
            StartCoroutine(Download(frame));
        if (frame == WarmFrame)
            warmResident = ResidentBytes();
        if (frame == LastFrame)
            lastResident = ResidentBytes();
        if (frame % 60 == 30)
        {
            ++reloads;
            Application.LoadLevel(0);
        }
    }

    IEnumerator HoldList(int seed)
    {
        ++coroutinesStarted;
        var list = new List<string>();
        for (int i = 0; i < 64; ++i)
            list.Add("item " + (seed + i));
        yield return null;
        yield return null;
        bool intact = list.Count == 64;
        for (int i = 0; intact && i < 64; ++i)
            intact = list[i] == "item " + (seed + i);
        if (intact)
            ++coroutinesFinished;
        else
            ++coroutinesBroken;
    }

    IEnumerator Download(int frame)
    {
        ++downloadsStarted;
        var www = new WWW(url + "?frame=" + frame);
        yield return www;
        if (string.IsNullOrEmpty(www.error) && www.text == "soak body")
            ++downloadsFinished;
        else
            ++downloadsFailed;
        www.Dispose();
    }

    // Resident set size from the process's own statm (pages).
    static long ResidentBytes()
    {
        string[] fields = System.IO.File.ReadAllText("/proc/self/statm").Split(' ');
        return long.Parse(fields[1]) * 4096;
    }

    void OnApplicationQuit()
    {
        if (running != this)
            return;
        Debug.Log("SoakProbe: reloads " + reloads + ", coroutines " + coroutinesStarted + " started " +
                  coroutinesFinished + " finished " + coroutinesBroken + " broken, downloads " + downloadsStarted +
                  " started " + downloadsFinished + " finished " + downloadsFailed + " failed, resident " +
                  warmResident + " " + lastResident);
    }
}
