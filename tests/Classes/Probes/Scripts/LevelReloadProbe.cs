using HalvoEngine;

// Reloads the level it sits in once, from its first Start, and says what each of its instances sees: the
// first level's instance wakes, starts, asks for the reload and goes with the old scene; the reloaded
// level's instance wakes, hears the level message and starts. The count lives in statics, which the
// reload keeps.
public class LevelReloadProbe : MonoBehaviour
{
    static int instances;
    static bool reloaded;

    int instance;

    void Awake()
    {
        instance = ++instances;
        Debug.Log("LevelReloadProbe: Awake " + instance + " in level " + Application.loadedLevel);
    }

    void Start()
    {
        Debug.Log("LevelReloadProbe: Start " + instance + " in frame " + Time.frameCount);
        if (reloaded)
            return;
        reloaded = true;
        Debug.Log("LevelReloadProbe: reloading level 0");
        Application.LoadLevel(0);
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("LevelReloadProbe: OnLevelWasLoaded " + level + " on " + instance);
    }

    void OnDestroy()
    {
        Debug.Log("LevelReloadProbe: OnDestroy " + instance);
    }
}
