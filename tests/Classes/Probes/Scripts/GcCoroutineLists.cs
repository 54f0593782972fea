using System;
using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

// Starts 300 coroutines that each build a list, make garbage and collect across many frames, then check
// their own list; one line says how they ended.
public class GcCoroutineLists : MonoBehaviour
{
    const int Count = 300;
    const int Items = 40;

    int finished;
    int intact;

    void Start()
    {
        for (int i = 0; i < Count; ++i)
            StartCoroutine(HoldList(i));
    }

    static string Item(int seed, int index)
    {
        return "list " + seed + " item " + index;
    }

    IEnumerator HoldList(int seed)
    {
        var list = new List<string>();
        for (int i = 0; i < Items; ++i)
            list.Add(Item(seed, i));
        int frames = 5 + seed % 40;
        for (int frame = 0; frame < frames; ++frame)
        {
            var garbage = new List<object>();
            for (int i = 0; i < 20; ++i)
                garbage.Add(new int[16 + i]);
            if ((seed + frame) % 97 == 0)
                GC.Collect();
            yield return null;
        }
        bool ok = list.Count == Items;
        for (int i = 0; ok && i < Items; ++i)
            ok = list[i] == Item(seed, i);
        if (ok)
            ++intact;
        if (++finished == Count)
            Debug.Log("GcCoroutineLists: " + finished + " coroutines finished, " + intact + " with their lists intact, in frame " +
                      Time.frameCount);
    }

    void OnApplicationQuit()
    {
        if (finished < Count)
            Debug.Log("GcCoroutineLists: only " + finished + " of " + Count + " coroutines finished");
    }
}
