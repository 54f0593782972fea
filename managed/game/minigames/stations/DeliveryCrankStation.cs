using HalvoEngine;

// The last station: once both items are in the container the crank wakes; the station is done when the
// crank is.
public class DeliveryCrankStation : MonoBehaviour
{
    public enum DeliveryCrankState
    {
        WaitDeliveries = 0,
        Cranking = 1,
        CrankDone = 2,
    }

    // Exactly this count starts the crank; a count that skips it never does.
    public const int ItemsToDeliver = 2;

    public TwoClipAnimator presenter;
    public DeliveryContainer container;
    public DragRotator crank;
    public ParticleSwitch particles;
    public DeliveryCrankState state;

    public void Start()
    {
        container = (DeliveryContainer)Object.FindObjectOfType(typeof(DeliveryContainer));
        crank = (DragRotator)Object.FindObjectOfType(typeof(DragRotator));
        particles = GetComponent<ParticleSwitch>();
        if (particles != null)
            particles.SwitchOn();
        Transform child = transform.FindChild(GameNamesStations.Children.Presenter);
        presenter = child != null ? child.gameObject.GetComponent<TwoClipAnimator>() : null;
        if (presenter != null)
            presenter.PlayFirstClip();
    }

    public void Update()
    {
        switch (state)
        {
            case DeliveryCrankState.WaitDeliveries:
                CheckDeliveries();
                break;
            case DeliveryCrankState.Cranking:
                CheckCrank();
                break;
        }
    }

    public void CheckDeliveries()
    {
        if (container == null || container.Delivered != ItemsToDeliver)
            return;
        if (presenter != null)
            presenter.PlaySecondClip();
        SetState(DeliveryCrankState.Cranking);
        if (crank != null)
            crank.enabled = true;
    }

    public void CheckCrank()
    {
        if (crank != null && crank.IsDone())
            SetState(DeliveryCrankState.CrankDone);
    }

    public void SetState(DeliveryCrankState next)
    {
        Debug.Log(GameNamesStations.Logs.FinalState + next);
        state = next;
    }

    public bool IsDone()
    {
        return state == DeliveryCrankState.CrankDone;
    }
}
