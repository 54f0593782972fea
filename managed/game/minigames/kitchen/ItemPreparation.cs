using HalvoEngine;

// The third item's preparation: its cover tapped away, then its steps offered one by one in their order,
// then a quarter turn, after which its slicing parts are switched on.
public class ItemPreparation : MonoBehaviour
{
    public const float TurnSeconds = 1.0f;
    public const float TurnDelay = 0.5f;

    public Transform cover;
    public Transform sliceable;
    public PrepTapStep[] steps;
    public PrepTapStep currentStep;
    public int state;
    public int stepIndex;
    public bool done;

    // A gap in the orders stops the item, logged once.
    bool stopped;

    public void Start()
    {
        cover = transform.FindChild(GameNamesKitchen.Children.Cover);
        sliceable = transform.FindChild(GameNamesKitchen.Children.Sliceable);
        steps = GetComponentsInChildren<PrepTapStep>();
    }

    public void Update()
    {
        if (stopped)
            return;
        switch (state)
        {
            case 0:
                if (IsCoverGone())
                    state = 1;
                break;
            case 1:
                currentStep = StepWithOrder(stepIndex);
                if (currentStep == null)
                {
                    stopped = true;
                    Debug.LogError(GameNamesKitchen.Logs.StepMissing + stepIndex + GameNamesKitchen.Logs.StepMissingOf + name);
                    return;
                }
                currentStep.SetAvailable(true);
                state = 2;
                break;
            case 2:
                if (IsCurrentStepDone())
                {
                    stepIndex = stepIndex + 1;
                    if (stepIndex < steps.Length)
                    {
                        state = 1;
                    }
                    else
                    {
                        state = 3;
                        Finish();
                    }
                }
                break;
            case 3:
                if (IsSliceableGone())
                    Object.Destroy(gameObject);
                break;
        }
    }

    public void Finish()
    {
        sliceable.gameObject.GetComponent<SpriteControl>().PlayAnimation(0);
        PropertyTween.StartAmountTweenB(gameObject, PropertyTween.MakeArgs(
            "amount", new Vector3(0.0f, 0.0f, 0.25f), "duration", TurnSeconds, "delay", TurnDelay,
            "easing", PropertyTween.EaseKind.QuadraticInOut, "onend", GameNames.Messages.OnTurned));
    }

    public void OnTurned()
    {
        foreach (PrepTapStep step in steps)
            if (step != null)
                Object.Destroy(step.gameObject);
        sliceable.gameObject.GetComponent<SliceableItem>().enabled = true;
        // The pile sits on a child of the sliceable part, below the stretcher it reads.
        sliceable.gameObject.GetComponentInChildren<SlicePile>().enabled = true;
        done = true;
    }

    public bool IsDone()
    {
        return done;
    }

    public PrepTapStep StepWithOrder(int order)
    {
        foreach (PrepTapStep step in steps)
            if (step.order == order)
                return step;
        return null;
    }

    public bool IsCoverGone()
    {
        return cover == null;
    }

    public bool IsSliceableGone()
    {
        return sliceable == null;
    }

    public bool IsCurrentStepDone()
    {
        return currentStep.IsDone();
    }
}
