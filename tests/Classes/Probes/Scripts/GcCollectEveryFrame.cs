using System;
using System.Collections;
using HalvoEngine;

// Collects every frame, from its first Update to the end, while the loading thread reloads the level in
// the background. Its state lives in statics: the reload makes a second instance, which steps aside.
public class GcCollectEveryFrame : MonoBehaviour
{
    const int ReloadFrame = 50;

    static GcCollectEveryFrame running;
    static int collections;
    static int reloadedInFrame = -1;

    void Awake()
    {
        if (running != null)
        {
            Destroy(gameObject);
            return;
        }
        running = this;
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        if (running != this)
            return;
        GC.Collect();
        ++collections;
        if (Time.frameCount == ReloadFrame)
            StartCoroutine(Reload());
    }

    IEnumerator Reload()
    {
        yield return Application.LoadLevelAsync(0);
        reloadedInFrame = Time.frameCount;
    }

    void OnApplicationQuit()
    {
        if (running != this)
            return;
        Debug.Log("GcCollectEveryFrame: " + collections + " collections, level reloaded in the background: " +
                  (reloadedInFrame > ReloadFrame ? "yes" : "no"));
    }
}
