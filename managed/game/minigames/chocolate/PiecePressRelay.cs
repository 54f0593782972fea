using HalvoEngine;

// Passes presses on a piece's child collider to the piece.
public class PiecePressRelay : MonoBehaviour
{
    public void OnPressBegan(TouchHitEvent hit)
    {
        transform.parent.GetComponent<ChocolateDropItem>().OnPressBegan(hit);
    }
}
