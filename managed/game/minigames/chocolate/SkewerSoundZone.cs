using HalvoEngine;

// Sounds while a skewer passes through; any skewer leaving stops it, another still inside or not.
public class SkewerSoundZone : MonoBehaviour
{
    public void OnTriggerEnter(Collider other)
    {
        if (other.GetComponent<ChocolateSkewer>() != null && !audio.isPlaying)
            audio.Play();
    }

    public void OnTriggerExit(Collider other)
    {
        if (other.GetComponent<ChocolateSkewer>() != null)
            audio.Stop();
    }
}
