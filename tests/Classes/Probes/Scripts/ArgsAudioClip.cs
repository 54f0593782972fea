using System;
using System.IO;
using HalvoEngine;

// Makes audio clips of hostile sizes, as a script may: each is refused (null) and allocates nothing, and a
// clip of a sane size is still made. Says what it got and whether the player's peak memory stayed small.
public class ArgsAudioClip : MonoBehaviour
{
    static string Describe(AudioClip clip)
    {
        if ((object)clip == null)
            return "null";
        return "clip of " + clip.samples + " frames and " + clip.channels + " channels";
    }

    static long PeakResidentKilobytes()
    {
        foreach (string line in File.ReadAllLines("/proc/self/status"))
            if (line.StartsWith("VmHWM:"))
                return long.Parse(line.Substring(6).Trim().Split(' ')[0]);
        return -1;
    }

    void Start()
    {
        Debug.Log("ArgsAudioClip: int.MaxValue frames, -1 channels: " +
                  Describe(AudioClip.Create("b", int.MaxValue, -1, 44100, false, false)));
        Debug.Log("ArgsAudioClip: 10^8 frames, 8 channels: " +
                  Describe(AudioClip.Create("big", 100000000, 8, 44100, false, false)));
        Debug.Log("ArgsAudioClip: 65537 channels: " +
                  Describe(AudioClip.Create("wide", 10, 65537, 44100, false, false)));
        Debug.Log("ArgsAudioClip: 44100 frames, 2 channels: " +
                  Describe(AudioClip.Create("fine", 44100, 2, 44100, false, false)));
        long peak = PeakResidentKilobytes();
        bool small = peak > 0 && peak < 1536 * 1024;
        Debug.Log("ArgsAudioClip: peak resident memory below 1.5 GB: " + (small ? "yes" : "no (" + peak + " kB)"));
    }
}
