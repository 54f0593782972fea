using HalvoEngine;

// A chunk of chocolate the player drags into the melting pot: dropped over a pot it fills it and loses its
// sprite; wherever it is released it goes back to where it was pressed.
public class ChocolateChunk : MonoBehaviour
{
    public ChocolatePotBehavior[] pots;
    public TwoClipAnimator[] clipAnimators;
    public ChocolateSpoon spoon;
    public bool dragging;
    public Vector3 startPosition;

    public void Start()
    {
        pots = (ChocolatePotBehavior[])Object.FindObjectsOfType(typeof(ChocolatePotBehavior));
        clipAnimators = (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator));
        spoon = (ChocolateSpoon)Object.FindObjectOfType(typeof(ChocolateSpoon));
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        startPosition = transform.position;
        dragging = true;
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            Drop();
    }

    public void FollowPointer()
    {
        Vector3 m = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        transform.position = new Vector3(m.x, m.y, transform.position.z);
    }

    public void Drop()
    {
        Vector3 at = transform.position;
        foreach (ChocolatePotBehavior pot in pots)
        {
            if (!pot.ContainsPoint(at))
                continue;
            pot.Fill();
            spoon.EnableCollider();
            if (transform.GetChildCount() > 0)
                Object.Destroy(transform.GetChild(0).gameObject);
            foreach (TwoClipAnimator animator in clipAnimators)
                animator.PlaySecondClip();
        }
        ReturnToStart();
        dragging = false;
    }

    public void ReturnToStart()
    {
        transform.position = startPosition;
    }
}
