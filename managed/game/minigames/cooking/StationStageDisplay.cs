using HalvoEngine;

// Three stage pictures, one per dish kind, and the introductory picture, all frame-animated sprites.
public class StationStageDisplay : MonoBehaviour
{
    public const int IntroIndex = 3;

    public const int Kinds = 3;

    // One per dish kind, 0 to 2.
    public GameObject[] stageObjects;
    public GameObject introObject;
    public SpriteControl[] stageSprites;
    public TimedItemController station;

    public void Start()
    {
        stageSprites = new SpriteControl[Kinds + 1];
        for (int i = 0; i < Kinds; ++i)
            stageSprites[i] = stageObjects[i].GetComponent<SpriteControl>();
        stageSprites[IntroIndex] = introObject.GetComponent<SpriteControl>();
        station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
    }

    GameObject StageObject(int kind)
    {
        return kind >= 0 && kind < Kinds ? stageObjects[kind] : null;
    }

    public void PlayIntro()
    {
        SpriteControl intro = stageSprites[IntroIndex];
        intro.SetCompletionCallback(OnIntroDone);
        intro.PlayAnimation(0);
    }

    public void OnIntroDone(SpriteBase sprite)
    {
        station.introDone = true;
    }

    public void ShowIntroLoop()
    {
        stageSprites[IntroIndex].PlayAnimation(1);
    }

    public void ShowStage(int animationIndex, int kind)
    {
        introObject.renderer.enabled = false;
        GameObject shown = StageObject(kind);
        if (shown == null)
            return;
        shown.renderer.enabled = true;
        stageSprites[kind].PlayAnimation(animationIndex);
    }

    public void PauseStage(int kind)
    {
        if (StageObject(kind) != null)
            stageSprites[kind].PauseAnimation();
    }

    // From the first frame of the current animation.
    public void ResumeStage(int kind)
    {
        if (StageObject(kind) == null)
            return;
        SpriteControl sprite = stageSprites[kind];
        FrameAnimation current = sprite.CurrentAnimation;
        if (current != null)
            sprite.PlayAnimation(current.index);
    }
}
