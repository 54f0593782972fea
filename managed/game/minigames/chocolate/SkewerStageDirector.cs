using System.Collections.Generic;
using HalvoEngine;

// The first stage: the characters hold out empty skewers in turn, first-stage hands collect the filled
// ones, and after the last the view moves on to the melting pot.
public class SkewerStageDirector : MonoBehaviour
{
    public Transform meltingStation;
    public TwoClipAnimator[] clipAnimators;
    public StationMover stationMover;
    public List<GameObject> filledSkewers;
    public List<GameObject> characters;
    public float stageDelay = 2.0f;
    public int skewersLeft = 2;
    public int nextCharacter;

    public SkewerStageDirector()
    {
        filledSkewers = new List<GameObject>();
    }

    public void Start()
    {
        stationMover = (StationMover)Object.FindObjectOfType(typeof(StationMover));
        clipAnimators = (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator));
        Invoke(GameNames.Messages.NextCharacter, 1.0f);
    }

    public void NextCharacter()
    {
        if (characters == null || nextCharacter >= characters.Count)
            return;
        GameObject character = characters[nextCharacter];
        ++nextCharacter;
        character.GetComponent<CharacterAnimator>().ReactAndResumeIdle();
    }

    public void ScheduleMeltingStage()
    {
        Invoke(GameNamesChocolate.Messages.ScheduleMelting, stageDelay);
    }

    public void StartMeltingStage()
    {
        MeltingStageDirector melting = (MeltingStageDirector)Object.FindObjectOfType(typeof(MeltingStageDirector));
        melting.ScheduleAnimators();
        stationMover.MoveTo(meltingStation.position, true);
    }

    public void AddFilledSkewer(GameObject skewer)
    {
        filledSkewers.Add(skewer);
    }

    public List<GameObject> GetFilledSkewers()
    {
        return filledSkewers;
    }

    public bool CountSkewer()
    {
        --skewersLeft;
        return skewersLeft == 0;
    }

    public void PlayAnimatorsSecondClip()
    {
        foreach (TwoClipAnimator animator in clipAnimators)
            animator.PlaySecondClip();
    }

    public void PlayAnimatorsFirstClip()
    {
        foreach (TwoClipAnimator animator in clipAnimators)
            animator.PlayFirstClip();
    }
}
