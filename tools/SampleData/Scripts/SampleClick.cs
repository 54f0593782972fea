using HalvoEngine;

// Plays its object's clip once, as a one-shot, when the level starts.
public class SampleClick : MonoBehaviour
{
    void Start()
    {
        AudioSource source = audio;
        source.PlayOneShot(source.clip);
        Debug.Log("SampleClick: played " + source.clip.name);
    }
}
