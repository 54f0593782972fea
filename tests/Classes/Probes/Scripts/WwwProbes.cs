using System;
using System.Collections;
using HalvoEngine;

// The download probes share one end: the player quits once every one of them has logged its outcome.
public static class WwwProbeRun
{
    static int expected;
    static int finished;

    public static void Expect()
    {
        ++expected;
    }

    public static void Finished()
    {
        if (++finished == expected)
            Application.Quit();
    }

    public static string Url(string path)
    {
        return Environment.GetEnvironmentVariable("HALVO_PROBE_WWW_BASE") + path;
    }

    public static string Outcome(WWW www)
    {
        return "done=" + www.isDone + " error=" + (www.error == null ? "none" : www.error) + " size=" + www.size;
    }
}

// A server that takes the request and never answers: the download ends at the idle time-out.
public class WwwSilentProbe : MonoBehaviour
{
    void Awake()
    {
        WwwProbeRun.Expect();
    }

    void Start()
    {
        StartCoroutine(Run());
    }

    IEnumerator Run()
    {
        WWW www = new WWW(Environment.GetEnvironmentVariable("HALVO_PROBE_WWW_SILENT"));
        yield return www;
        Debug.Log("WwwSilentProbe: " + WwwProbeRun.Outcome(www));
        WwwProbeRun.Finished();
    }
}

// A chain of redirects, the last to another host: the body at its end arrives.
public class WwwRedirectProbe : MonoBehaviour
{
    void Awake()
    {
        WwwProbeRun.Expect();
    }

    void Start()
    {
        StartCoroutine(Run());
    }

    IEnumerator Run()
    {
        WWW www = new WWW(WwwProbeRun.Url("/redirect/1"));
        yield return www;
        Debug.Log("WwwRedirectProbe: " + WwwProbeRun.Outcome(www) + " text=" + www.text);
        WwwProbeRun.Finished();
    }
}

// A body without end: the download stops at the largest body with its error.
public class WwwEndlessProbe : MonoBehaviour
{
    void Awake()
    {
        WwwProbeRun.Expect();
    }

    void Start()
    {
        StartCoroutine(Run());
    }

    IEnumerator Run()
    {
        WWW www = new WWW(WwwProbeRun.Url("/endless"));
        yield return www;
        Debug.Log("WwwEndlessProbe: " + WwwProbeRun.Outcome(www));
        WwwProbeRun.Finished();
    }
}

// A body that trickles in with gaps shorter than the idle time-out: it finishes whole.
public class WwwSlowProbe : MonoBehaviour
{
    void Awake()
    {
        WwwProbeRun.Expect();
    }

    void Start()
    {
        StartCoroutine(Run());
    }

    IEnumerator Run()
    {
        WWW www = new WWW(WwwProbeRun.Url("/slow"));
        yield return www;
        Debug.Log("WwwSlowProbe: " + WwwProbeRun.Outcome(www) + " text=" + www.text);
        WwwProbeRun.Finished();
    }
}

// 300 downloads at once, each waited for by a coroutine of its own: every one finishes with its own body.
public class WwwManyProbe : MonoBehaviour
{
    const int Count = 300;
    int done;
    int right;
    int failed;

    void Awake()
    {
        WwwProbeRun.Expect();
    }

    void Start()
    {
        for (int i = 0; i < Count; ++i)
            StartCoroutine(One(i));
    }

    IEnumerator One(int index)
    {
        WWW www = new WWW(WwwProbeRun.Url("/item/" + index));
        yield return www;
        if (www.error != null)
            ++failed;
        else if (www.text == "item " + index)
            ++right;
        www.Dispose();
        if (++done == Count)
        {
            Debug.Log("WwwManyProbe: " + done + " finished, " + right + " right, " + failed + " failed");
            WwwProbeRun.Finished();
        }
    }
}
