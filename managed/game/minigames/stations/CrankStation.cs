using HalvoEngine;

// The first station: puts the crank assembly in, waits for its crank to be turned to the end, sends the two
// pieces to the assembly's marks and waits until the squeezed-empty bag has taken the assembly away.
public class CrankStation : MonoBehaviour
{
    public SecondMover secondMover;
    public FirstMover firstMover;
    public GameObject crank;
    public ParticleSoundEmitter effect;
    public int state;
    public Vector3 secondHome;
    public Vector3 firstHome;
    // The spawned assembly's crank, looked up once.
    DragRotator rotator;
    bool missingReported;

    public int State
    {
        set { state = value; }
    }

    public void Start()
    {
        state = 0;
        secondMover = (SecondMover)Object.FindObjectOfType(typeof(SecondMover));
        firstMover = (FirstMover)Object.FindObjectOfType(typeof(FirstMover));
        if (secondMover != null)
            secondHome = secondMover.transform.position;
        if (firstMover != null)
            firstHome = firstMover.transform.position;
        effect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
    }

    public void Update()
    {
        switch (state)
        {
            case 0:
                // Without an assembly there is nothing to turn: one clear error, no copy of nothing each frame.
                if (crank == null)
                {
                    if (!missingReported)
                        Debug.LogError(GameNamesStations.Logs.NoAssembly + name);
                    missingReported = true;
                    break;
                }
                crank = (GameObject)Object.Instantiate(crank);
                rotator = null;
                state = 1;
                break;
            case 1:
                if (rotator == null)
                    rotator = Rotator();
                if (rotator != null && rotator.IsDone())
                {
                    SendMoversToMarks(crank);
                    state = 2;
                }
                break;
            case 2:
                if (IsGone(crank))
                {
                    if (effect != null)
                        effect.EmitBurst();
                    state = 3;
                }
                break;
        }
    }

    // The assembly's crank moves its own handle child, so it may sit on the instance or below it.
    public DragRotator Rotator()
    {
        if (crank == null)
            return null;
        if (rotator != null)
            return rotator;
        DragRotator found = crank.GetComponent<DragRotator>();
        return found != null ? found : crank.GetComponentInChildren<DragRotator>();
    }

    public bool IsDone()
    {
        return state == 3;
    }

    public void SendMoversToMarks(GameObject assembly)
    {
        Vector3 p1 = assembly.transform.FindChild(GameNamesSteps.Shared.FirstMark).position;
        Vector3 p2 = assembly.transform.FindChild(GameNamesSteps.Shared.SecondMark).position;
        firstMover.MoveTo(p1);
        secondMover.MoveTo(p2);
        secondMover.MakeReady();
    }

    public void SendMoversHome()
    {
        firstMover.MoveTo(firstHome);
        secondMover.ReturnHome(secondHome);
    }

    public bool IsGone(GameObject assembly)
    {
        return assembly == null;
    }
}
