using HalvoEngine;

// Wakes the jukebox while it is idle.
public class JukeboxButton : MonoBehaviour
{
    public Jukebox jukebox;

    public void Start()
    {
        jukebox = (Jukebox)Object.FindObjectOfType(typeof(Jukebox));
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        if (jukebox.idle)
            jukebox.Wake();
    }
}
