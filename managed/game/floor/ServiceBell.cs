using HalvoEngine;

// The floor's bell: three rings, each making the second page's seated customers react, then it rests
// after a while untouched and comes back with its count reset. Its timers count frames.
public class ServiceBell : MonoBehaviour
{
    public SpriteControl counterSprite;
    public GameObject effectObject;
    public HalvoEngine.Animation parentAnimation;
    public SpriteControl effectSprite;
    public AudioClip ringSound;
    public int uses;
    public int restFrames;
    public int idleFrames;
    public bool resting;

    const int Rings = 3;
    const int Page = 2;
    const int ReplayFrames = 150;
    const int IdleLimit = 450;
    const int RestLimit = 300;

    public void Start()
    {
        counterSprite = GetComponent<SpriteControl>();
        Transform parent = transform.parent;
        effectObject = parent.FindChild(GameNamesFloorExtras.Children.BellLight).gameObject;
        effectSprite = parent.FindChild(GameNamesFloorExtras.Children.BellEffect).GetComponent<SpriteControl>();
        parentAnimation = parent.animation;
    }

    public void OnPressBegan()
    {
        idleFrames = 0;
        Ring();
    }

    void Ring()
    {
        ++uses;
        if (!resting && uses <= Rings)
        {
            effectSprite.Hide(false);
            effectSprite.PlayAnimation(0);
            if (ringSound != null)
                audio.PlayOneShot(ringSound);
            FloorPageReaction.React(Page);
        }
        if (uses < Rings)
        {
            counterSprite.PlayAnimationAt(uses, 0);
        }
        else
        {
            counterSprite.Hide(true);
            effectObject.GetComponent<SpriteControl>().Hide(true);
        }
    }

    public void Update()
    {
        if (resting)
        {
            if (restFrames > RestLimit)
            {
                parentAnimation.Play(GameNamesFloorExtras.Clips.BellWake);
                counterSprite.Hide(false);
                effectObject.GetComponent<SpriteControl>().Hide(false);
                uses = 0;
                restFrames = 0;
                counterSprite.PlayAnimationAt(0, 0);
                resting = false;
            }
            else
            {
                ++restFrames;
            }
            return;
        }
        if (idleFrames % ReplayFrames == 0 && !counterSprite.Animating && uses < Rings)
            counterSprite.PlayAnimation(uses);
        if (idleFrames > IdleLimit)
        {
            parentAnimation.Play(GameNamesFloorExtras.Clips.BellRest);
            idleFrames = 0;
            resting = true;
        }
        ++idleFrames;
    }
}
