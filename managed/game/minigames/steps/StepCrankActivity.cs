using HalvoEngine;

// The step scene's first step: puts its prefab in (the crank assembly, or a slot sequence whose final piece
// it is), waits for the crank, sends the two pieces to the assembly's marks and waits until the copy is gone
// (the emptied bag takes the assembly away, and a sequence goes with its final piece); then the scene goes
// on to its second step.
public class StepCrankActivity : MonoBehaviour
{
    const int SceneStep = 1;
    const int NextSceneStep = 2;

    public SecondMover secondMover;
    public FirstMover firstMover;
    public GameObject crank;
    public StepSceneController stepScene;
    public ParticleSoundEmitter effect;
    public int state;
    public Vector3 secondHome;
    public Vector3 firstHome;
    // The instance's crank, looked up once it is there (a search below the instance allocates).
    DragRotator rotator;

    public int State
    {
        set { state = value; }
    }

    public void Start()
    {
        state = 0;
        secondMover = (SecondMover)Object.FindObjectOfType(typeof(SecondMover));
        firstMover = (FirstMover)Object.FindObjectOfType(typeof(FirstMover));
        secondHome = secondMover.transform.position;
        firstHome = firstMover.transform.position;
        stepScene = (StepSceneController)Object.FindObjectOfType(typeof(StepSceneController));
        effect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
    }

    public void Update()
    {
        if (stepScene.Step != SceneStep)
            return;
        if (state == 0)
        {
            crank = Object.Instantiate(crank) as GameObject;
            crank.transform.parent = transform;
            state = 1;
        }
        if (state == 1)
        {
            // The crank moves its own handle, so it sits on the handle below the assembly's root.
            if (rotator == null)
                rotator = crank.GetComponentInChildren<DragRotator>();
            if (rotator != null && rotator.done)
            {
                SendMoversToMarks(Assembly());
                state = 2;
            }
        }
        if (state == 2)
        {
            if (IsGone())
            {
                effect.EmitBurst();
                state = 3;
                // Nothing else moves the scene past its first step.
                stepScene.Step = NextSceneStep;
            }
        }
    }

    // The marks lie on the assembly: the copy itself, or the final piece of the sequence the copy is.
    GameObject Assembly()
    {
        Transform final = crank.transform.FindChild(GameNamesSlots.Children.FinalPiece);
        return final != null ? final.gameObject : crank;
    }

    public void SendMoversToMarks(GameObject c)
    {
        Vector3 p1 = c.transform.FindChild(GameNamesSteps.Shared.FirstMark).position;
        Vector3 p2 = c.transform.FindChild(GameNamesSteps.Shared.SecondMark).position;
        firstMover.MoveTo(p1);
        secondMover.MoveTo(p2);
        secondMover.MakeReady();
    }

    public void SendMoversHome()
    {
        firstMover.MoveTo(firstHome);
        secondMover.ReturnHome(secondHome);
    }

    public bool IsGone()
    {
        return crank == null;
    }

    public bool IsDone()
    {
        return state == 3;
    }
}
