using System.Collections.Generic;
using HalvoEngine;

// The third stage: the filled skewers go to the holders, each holder in turn offers its skewer, and when
// the dipping hand has taken every one the game celebrates and ends.
public class DippingStageDirector : MonoBehaviour
{
    public SkewerStageDirector skewerDirector;
    public StationMover stationMover;
    public List<GameObject> holders;
    public List<GameObject> skewers;
    public List<GameObject> dippedSkewers;
    public ParticleSoundEmitter celebration;
    public int nextHolder;

    public DippingStageDirector()
    {
        dippedSkewers = new List<GameObject>();
    }

    public void Start()
    {
        skewerDirector = (SkewerStageDirector)Object.FindObjectOfType(typeof(SkewerStageDirector));
        stationMover = (StationMover)Object.FindObjectOfType(typeof(StationMover));
        celebration = GetComponent<ParticleSoundEmitter>();
    }

    public void HandOutSkewers()
    {
        PlaceSkewers();
        Invoke(GameNames.Messages.NextCharacter, 2.0f);
    }

    public void PlaceSkewers()
    {
        skewers = skewerDirector.GetFilledSkewers();
        for (int i = 0; i < skewers.Count; ++i)
        {
            Transform skewer = skewers[i].transform;
            Transform holder = holders[i].transform;
            skewer.localRotation = Quaternion.Euler(0.0f, 0.0f, 160.0f);
            skewer.position = holder.FindChild(GameNamesChocolate.Children.HoldingPoint).position;
            skewer.parent = holder;
        }
    }

    public void NextCharacter()
    {
        if (skewers != null && nextHolder < skewers.Count)
        {
            holders[nextHolder].GetComponent<CharacterAnimator>().ReactAndResumeIdle();
            skewers[nextHolder].GetComponent<InputDispatcher>().enabled = false;
            Invoke(GameNamesChocolate.Messages.UnlockSkewer, 1.01f);
        }
        else
        {
            celebration.StartEmitting();
            Invoke(GameNamesChocolate.Messages.Finish, 1.0f);
        }
    }

    public void UnlockSkewer()
    {
        skewers[nextHolder].GetComponent<InputDispatcher>().enabled = true;
        ++nextHolder;
    }

    public void AddDippedSkewer(GameObject skewer)
    {
        dippedSkewers.Add(skewer);
    }

    public void Finish()
    {
        stationMover.FinishGame();
    }
}
