using HalvoEngine;

// Reads the preference a previous run left, then writes one for the next run (saved at quit).
public class PlatformPrefsProbe : MonoBehaviour
{
    void Start()
    {
        Debug.Log("PlatformPrefsProbe: started; kept is \"" + PlayerPrefs.GetString("kept", "none") + "\"");
        PlayerPrefs.SetString("kept", "from the probe");
    }
}
