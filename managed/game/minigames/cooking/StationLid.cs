using HalvoEngine;

// The station's lid: closes a moment after the station asks, once the contents are in; never opens again.
public class StationLid : MonoBehaviour
{
    public const float CloseDelay = 1.5f;
    const SoundBehavior.SoundEnum CloseSound = SoundBehavior.SoundEnum.Sound33;

    public TimedItemController station;
    public bool closed;

    public void Start()
    {
        station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
    }

    public void ScheduleClose()
    {
        Invoke(GameNamesCooking.Messages.Close, CloseDelay);
    }

    public void Close()
    {
        if (closed || !station.contentsIn)
            return;
        var sounds = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        sounds.PlayOneShot(CloseSound);
        closed = true;
        animation.Play();
    }

    public bool IsClosed()
    {
        return closed;
    }
}
