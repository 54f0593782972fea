using HalvoEngine;

// The character that takes the finished items and eats each a second later; idles every few seconds.
public class ReceivingCharacter : MonoBehaviour
{
    public const float EatDelay = 1.0f;

    public bool busy;
    public float lastIdleTime;
    public float idleInterval;

    public ReceivingCharacter()
    {
        idleInterval = 3.0f;
    }

    public void Start()
    {
        lastIdleTime = Time.time;
    }

    public void Update()
    {
        if (Time.time - lastIdleTime > idleInterval)
        {
            lastIdleTime = Time.time;
            animation.Play(GameNamesDecorate.Clips.ReceiverIdle);
        }
    }

    public void PlayReady()
    {
        animation.Play(GameNamesDecorate.Clips.ReceiverReady);
        busy = false;
    }

    public void Accept()
    {
        busy = true;
        animation.Play(GameNamesDecorate.Clips.ReceiverAccept);
        Invoke(GameNamesDecorate.Messages.EatFirstChild, EatDelay);
    }

    public void EatFirstChild()
    {
        Object.Destroy(transform.GetChild(0).gameObject);
    }

    public bool IsBusy()
    {
        return busy;
    }
}
