using HalvoEngine;

// The catching part of a taking hand: while its collider is on, the first skewer to enter is taken.
public class TakingHandTrigger : MonoBehaviour
{
    public void OnTriggerEnter(Collider other)
    {
        if (other.GetComponent<ChocolateSkewer>() != null)
            Take(other.gameObject);
    }

    public void Take(GameObject skewerObject)
    {
        skewerObject.GetComponent<ChocolateSkewer>().StopDragging();
        PimboTakingHand hand = transform.parent.GetComponent<PimboTakingHand>();
        skewerObject.transform.parent = transform;
        hand.Accept();
        SetColliderEnabled(false);
    }

    public void SetColliderEnabled(bool on)
    {
        collider.enabled = on;
    }
}
