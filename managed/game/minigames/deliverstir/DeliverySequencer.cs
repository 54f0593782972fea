using HalvoEngine;

// The delivery phase: mover and reacting character glide in, the character reacts to the mover's arrival,
// then the delivered object appears, both go home and a celebration runs; two seconds on it is finished.
public class DeliverySequencer : MonoBehaviour
{
    public enum DeliveryStep
    {
        MovingIn = 0,
        AwaitingReaction = 1,
        Delivering = 2,
        Celebrating = 3,
        Done = 4,
    }

    public const float FinishDelay = 2.0f;

    public GameObject prefab;
    public ArrivalReactor reactor;
    public ArrivalMover mover;
    public ParticleSoundEmitter celebration;
    public Vector3 reactorHome;
    public Vector3 moverHome;
    public DeliveryStep step;
    public bool finished;

    public void Start()
    {
        celebration = GetComponent<ParticleSoundEmitter>();
        reactor = (ArrivalReactor)Object.FindObjectOfType(typeof(ArrivalReactor));
        mover = (ArrivalMover)Object.FindObjectOfType(typeof(ArrivalMover));
        reactorHome = reactor.transform.position;
        moverHome = mover.transform.position;
    }

    public void Update()
    {
        switch (step)
        {
            case DeliveryStep.MovingIn:
                reactor.MoveTo(GameObject.Find(GameNamesDeliverStir.Objects.ReactorStop).transform.position);
                mover.MoveTo(GameObject.Find(GameNamesDeliverStir.Objects.MoverStop).transform.position);
                SetStep((int)DeliveryStep.AwaitingReaction);
                break;
            case DeliveryStep.AwaitingReaction:
                if (reactor.reacted)
                    SetStep((int)DeliveryStep.Delivering);
                break;
            case DeliveryStep.Delivering:
                GetComponent<SpriteRoot>().Hide(true);
                Object.Instantiate(prefab, prefab.transform.position, prefab.transform.rotation);
                reactor.ReturnTo(reactorHome);
                mover.MoveTo(moverHome);
                SetStep((int)DeliveryStep.Celebrating);
                break;
            case DeliveryStep.Celebrating:
                celebration.StartEmitting();
                Invoke(GameNamesDeliverStir.Messages.MarkFinished, FinishDelay);
                SetStep((int)DeliveryStep.Done);
                break;
        }
    }

    public void SetStep(int n)
    {
        Debug.Log(GameNamesDeliverStir.Logs.DeliveryStep + ((DeliveryStep)n).ToString());
        step = (DeliveryStep)n;
    }

    public void MarkFinished()
    {
        finished = true;
    }

    public bool Finished
    {
        get { return finished; }
        set { finished = value; }
    }
}
