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

    public CharacterAnimator()
    {
        idleInterval = 3.0f;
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
            animation.Play(GameNamesFoundations.Clips.CharacterIdle);
        }
    }

    public void ReactAndResumeIdle()
    {
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        soundPlayer.PlayOneShot(FirstReactionSound);
        animation.Play(GameNamesFoundations.Clips.CharacterFirstReaction);
        idleHeld = false;
    }

    public void ReactAndHoldIdle()
    {
        // A character still asleep (its turn not come) has not found the sound player yet.
        if (soundPlayer == null)
            soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        soundPlayer.PlayOneShot(SecondReactionSound);
        idleHeld = true;
        animation.Play(GameNamesFoundations.Clips.CharacterSecondReaction);
    }

    // Reached by name, from an animation event or a message.
    public void DestroySelf()
    {
        Object.Destroy(gameObject);
    }
}
