using HalvoEngine;

// One ingredient piece: its dish kind, the key of the bowl it starts in, physics and a looping clip.
public class IngredientPiece : MonoBehaviour
{
    public int kind;
    public int bowlKey;

    public void StartLoopAnimation()
    {
        animation.wrapMode = (WrapMode)2;
        animation.Play();
    }

    public void SetPhysics(bool on)
    {
        collider.enabled = on;
        rigidbody.useGravity = on;
    }
}
