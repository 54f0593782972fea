using HalvoEngine;

// A hand that opens for one skewer at a time and hands what it caught to its stage: kind 1 to the first
// stage, any other kind to the dipping stage.
public class PimboTakingHand : MonoBehaviour
{
    public SkewerStageDirector skewerDirector;
    public DippingStageDirector dippingDirector;
    public int kind;
    public float lastIdleTime;
    public float idleInterval = 3.0f;
    Animation played;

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
        skewerDirector = (SkewerStageDirector)Object.FindObjectOfType(typeof(SkewerStageDirector));
        dippingDirector = (DippingStageDirector)Object.FindObjectOfType(typeof(DippingStageDirector));
    }

    // The idle clip comes in every state, a skewer held or not.
    public void Update()
    {
        float now = Time.time;
        if (now - lastIdleTime > idleInterval)
        {
            lastIdleTime = now;
            Played().Play(GameNamesChocolate.Clips.HandIdle);
        }
    }

    public void PlayReady()
    {
        GetComponentInChildren<TakingHandTrigger>().SetColliderEnabled(true);
        Played().Play(GameNamesChocolate.Clips.HandReady);
    }

    public void Accept()
    {
        Played().Play(GameNamesChocolate.Clips.HandAccept);
        Invoke(kind == 1 ? GameNamesChocolate.Messages.HandOverToSkewerStage
                         : GameNamesChocolate.Messages.HandOverToDippingStage, 1.0f);
    }

    public void HandOverToSkewerStage()
    {
        ChocolateSkewer skewer = GetComponentInChildren<ChocolateSkewer>();
        if (skewer == null)
            return;
        skewerDirector.AddFilledSkewer(skewer.gameObject);
        skewer.transform.parent = skewerDirector.transform;
        AdvanceSkewerStage();
    }

    public void AdvanceSkewerStage()
    {
        if (skewerDirector.CountSkewer())
            skewerDirector.ScheduleMeltingStage();
        else
            skewerDirector.NextCharacter();
    }

    public void HandOverToDippingStage()
    {
        ChocolateSkewer skewer = GetComponentInChildren<ChocolateSkewer>();
        if (skewer == null)
            return;
        dippingDirector.AddDippedSkewer(skewer.gameObject);
        skewer.transform.parent = dippingDirector.transform;
        dippingDirector.NextCharacter();
    }
}
