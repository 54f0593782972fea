using System;
using System.Collections.Generic;
using HalvoEngine;

// Allocates a megabyte a frame in small arrays, so the nursery fills and collects every few frames, and
// keeps the last few frames' arrays alive, so survivors are copied out of the nursery. At the end it
// checks what it kept and says how many collections ran.
public class GcAllocateMegabyte : MonoBehaviour
{
    const int ArrayBytes = 4096;
    const int ArraysPerFrame = 256;
    const int FramesKept = 4;

    readonly Queue<byte[][]> kept = new Queue<byte[][]>();
    int frames;
    int damaged;
    int startCollections;

    void Start()
    {
        startCollections = GC.CollectionCount(0);
    }

    void Update()
    {
        ++frames;
        var arrays = new byte[ArraysPerFrame][];
        for (int i = 0; i < ArraysPerFrame; ++i)
        {
            arrays[i] = new byte[ArrayBytes];
            arrays[i][0] = (byte)frames;
            arrays[i][ArrayBytes - 1] = (byte)i;
        }
        kept.Enqueue(arrays);
        if (kept.Count > FramesKept)
            Check(kept.Dequeue());
    }

    void Check(byte[][] arrays)
    {
        byte frame = arrays[0][0];
        for (int i = 0; i < ArraysPerFrame; ++i)
            if (arrays[i].Length != ArrayBytes || arrays[i][0] != frame || arrays[i][ArrayBytes - 1] != (byte)i)
                ++damaged;
    }

    void OnApplicationQuit()
    {
        while (kept.Count > 0)
            Check(kept.Dequeue());
        int collections = GC.CollectionCount(0) - startCollections;
        Debug.Log("GcAllocateMegabyte: " + frames + " megabytes in " + frames + " frames, " +
                  (collections > 0 ? "collected" : "never collected") + ", " + damaged + " damaged arrays");
    }
}
