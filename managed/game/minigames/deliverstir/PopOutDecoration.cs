using HalvoEngine;

// A decoration that jumps out to the pop target and glides back when pressed; back home it plays its look
// again, the special one its second animation.
public class PopOutDecoration : MonoBehaviour
{
    public const float PopSeconds = 0.4f;

    public Vector3 popTarget;
    public bool busy;

    public void Start()
    {
        popTarget = GameObject.Find(GameNamesDeliverStir.Objects.PopTarget).transform.position;
    }

    public void Update()
    {
    }

    // A press pops it out; one while it is on its way back would make the glide's start its new home.
    public void OnPressBegan()
    {
        if (!busy)
            PopOut();
    }

    public void PopOut()
    {
        busy = true;
        GetComponent<SpriteRoot>().Hide(false);
        PropertyTween.StartPositionFromTween(gameObject, PropertyTween.MakeArgs(
            "position", popTarget, "duration", PopSeconds, "easing", PropertyTween.EaseKind.Linear,
            "onend", GameNamesDeliverStir.Messages.OnPoppedBack));
    }

    public void OnPoppedBack()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (gameObject.name == GameNamesDeliverStir.Objects.SpecialDecoration)
            sprite.PlayAnimation(1);
        else
            sprite.PlayAnimationAt(0, 0);
        busy = false;
    }

    public bool Busy
    {
        get { return busy; }
        set { busy = value; }
    }
}
