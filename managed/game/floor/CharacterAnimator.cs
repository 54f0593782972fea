using HalvoEngine;

// A character that plays its idle clip every few seconds and two reactions on request; the second
// reaction holds the idle clip back until the first is asked for again.
public class CharacterAnimator : MonoBehaviour
{
    const SoundBehavior.SoundEnum FirstReactionSound = SoundBehavior.SoundEnum.Sound0;
    const SoundBehavior.SoundEnum SecondReactionSound = SoundBehavior.SoundEnum.Sound1;

    public SoundBehavior soundPlayer;
    public bool idleHeld;
    public float lastIdleTime;
    public float idleInterval;
    Animation played;

    public CharacterAnimator()
    {
        idleInterval = 3.0f;
    }

    // The animation, kept while it lives: looked up afresh between plays seconds apart, it would be a new
    // wrapper whenever the collector took the last one.
    Animation Played()
    {
        if (played == null)
            played = animation;
        return played;
    }

    public void Start()
    {
        lastIdleTime = Time.time;
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (idleHeld)
            return;
        float now = Time.time;
        if (now - lastIdleTime > idleInterval)
        {
            lastIdleTime = now;
            Played().Play(GameNamesFoundations.Clips.CharacterIdle);
        }
    }

    public void ReactAndResumeIdle()
    {
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        soundPlayer.PlayOneShot(FirstReactionSound);
        Played().Play(GameNamesFoundations.Clips.CharacterFirstReaction);
        idleHeld = false;
    }

    public void ReactAndHoldIdle()
    {
        // A character still asleep (its turn not come) has not found the sound player yet.
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        soundPlayer.PlayOneShot(SecondReactionSound);
        idleHeld = true;
        Played().Play(GameNamesFoundations.Clips.CharacterSecondReaction);
    }

    // Reached by name, from an animation event or a message.
    public void DestroySelf()
    {
        Object.Destroy(gameObject);
    }
}
