using HalvoEngine;

// Presents the two stirring tools one after the other and tells when both are finished.
public class ToolSequencer : MonoBehaviour
{
    public enum ToolStep
    {
        Presenting = 0,
        AwaitingPlacement = 1,
        Stirring = 2,
        Done = 3,
    }

    public SpinningStirTool firstTool;
    public SpinningStirTool secondTool;
    public byte current;
    public ToolStep step;
    public bool done;

    public ToolSequencer()
    {
        current = 1;
    }

    public void Start()
    {
        done = false;
    }

    public void Update()
    {
        switch (step)
        {
            case ToolStep.Presenting:
                CurrentTool().Present();
                SetStep((int)ToolStep.AwaitingPlacement);
                break;
            case ToolStep.AwaitingPlacement:
                if (CurrentTool().inPlace)
                    SetStep((int)ToolStep.Stirring);
                break;
            case ToolStep.Stirring:
                // A finished tool destroys itself.
                if (CurrentTool() == null)
                    NextTool();
                break;
            case ToolStep.Done:
                if (!done)
                    done = true;
                break;
        }
    }

    public SpinningStirTool CurrentTool()
    {
        return current == 1 ? firstTool : secondTool;
    }

    public void NextTool()
    {
        if (current == 1)
        {
            current = 2;
            CurrentTool().enabled = true;
            SetStep((int)ToolStep.Presenting);
        }
        else
        {
            SetStep((int)ToolStep.Done);
        }
    }

    public void SetStep(int n)
    {
        Debug.Log(GameNamesDeliverStir.Logs.ToolStep + ((ToolStep)n).ToString());
        step = (ToolStep)n;
    }

    public bool Done
    {
        get { return done; }
        set { done = value; }
    }
}
