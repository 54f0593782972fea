using HalvoEngine;

// The steps of the serving phase; their names go to the log.
public enum ServingStep
{
    WakeFirst = 0,
    FirstItem = 1,
    WakeSecond = 2,
    SecondItem = 3,
    WakeThird = 4,
    ThirdItem = 5,
    Celebrate = 6,
    Done = 7
}

// Wakes the three serving characters in turn, each once the item before has done its work and gone, and
// celebrates when the third is gone. Switched on by the director when the serving phase begins.
public class ServingSequencer : MonoBehaviour
{
    public GameObject firstCharacter;
    public GameObject secondCharacter;
    public GameObject thirdCharacter;
    public DragDropItem firstItem;
    public PouringItem secondItem;
    public RubbingTool thirdItem;
    public ParticleSoundEmitter celebration;
    public ServingStep step;

    public void Start()
    {
        celebration = GetComponent<ParticleSoundEmitter>();
        firstItem = (DragDropItem)Object.FindObjectOfType(typeof(DragDropItem));
        secondItem = (PouringItem)Object.FindObjectOfType(typeof(PouringItem));
        thirdItem = (RubbingTool)Object.FindObjectOfType(typeof(RubbingTool));
    }

    public void Update()
    {
        switch (step)
        {
            case ServingStep.WakeFirst:
                WakeFirstCharacter();
                SetStep((int)ServingStep.FirstItem);
                break;
            case ServingStep.FirstItem:
                if (IsFirstItemGone())
                    SetStep((int)ServingStep.WakeSecond);
                break;
            case ServingStep.WakeSecond:
                WakeSecondCharacter();
                SetStep((int)ServingStep.SecondItem);
                break;
            case ServingStep.SecondItem:
                if (IsSecondItemGone())
                    SetStep((int)ServingStep.WakeThird);
                break;
            case ServingStep.WakeThird:
                WakeThirdCharacter();
                SetStep((int)ServingStep.ThirdItem);
                break;
            case ServingStep.ThirdItem:
                if (IsThirdItemGone())
                    SetStep((int)ServingStep.Celebrate);
                break;
            case ServingStep.Celebrate:
                celebration.StartEmitting();
                SetStep((int)ServingStep.Done);
                break;
        }
    }

    public void OnDestroy()
    {
    }

    static void Wake(GameObject character)
    {
        CharacterAnimator a = character.GetComponent<CharacterAnimator>();
        a.enabled = true;
        a.ReactAndResumeIdle();
    }

    public void WakeFirstCharacter()
    {
        Wake(firstCharacter);
    }

    public void WakeSecondCharacter()
    {
        Wake(secondCharacter);
    }

    public void WakeThirdCharacter()
    {
        Wake(thirdCharacter);
    }

    public void SetStep(int n)
    {
        Debug.Log(GameNamesStirServe.Logs.SequencerStep + (ServingStep)n);
        step = (ServingStep)n;
    }

    public bool IsGone(Object item)
    {
        return item == null;
    }

    public bool IsFirstItemGone()
    {
        return IsGone(firstItem);
    }

    public bool IsSecondItemGone()
    {
        return IsGone(secondItem);
    }

    public bool IsThirdItemGone()
    {
        return IsGone(thirdItem);
    }

    public bool IsCelebrating()
    {
        return step == ServingStep.Celebrate;
    }
}
