using HalvoEngine;

// The second stage: the side characters greet the melting pot, and once the spoon has melted the
// chocolate a celebration plays before the view jumps to the dipping stage.
public class MeltingStageDirector : MonoBehaviour
{
    public TwoClipAnimator[] clipAnimators;
    public Transform servingStation;
    public StationMover stationMover;
    public ParticleSoundEmitter celebration;

    public void Start()
    {
        clipAnimators = (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator));
        stationMover = (StationMover)Object.FindObjectOfType(typeof(StationMover));
        celebration = GetComponent<ParticleSoundEmitter>();
    }

    public void ScheduleAnimators()
    {
        Invoke(GameNamesChocolate.Messages.PlayAnimatorsFirstClip, 1.0f);
    }

    public void MeltingDone()
    {
        celebration.StartEmitting();
        Invoke(GameNamesChocolate.Messages.StartDippingStage, 2.0f);
    }

    public void StartDippingStage()
    {
        stationMover.MoveTo(servingStation.position, false);
        DippingStageDirector dipping = (DippingStageDirector)Object.FindObjectOfType(typeof(DippingStageDirector));
        dipping.HandOutSkewers();
    }

    public void PlayAnimatorsFirstClip()
    {
        foreach (TwoClipAnimator animator in clipAnimators)
            animator.PlayFirstClip();
    }
}
