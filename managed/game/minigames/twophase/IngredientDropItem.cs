using HalvoEngine;

// An ingredient dragged over the container: any release of the button while it lies near the container
// drops it in, its pieces fall, and the second one in starts the button's reveal.
public class IngredientDropItem : MonoBehaviour
{
    public const int IngredientsNeeded = 2;
    const SoundBehavior.SoundEnum BothInSound = SoundBehavior.SoundEnum.Sound3;

    public PourDragItem pourItem;
    public ReleasedPiece[] pieces;
    public PhaseOneController phaseOne;
    public SoundBehavior sound;
    public int id;
    public bool dragging;
    public static int droppedCount;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        pourItem = (PourDragItem)Object.FindObjectOfType(typeof(PourDragItem));
        pieces = (ReleasedPiece[])Object.FindObjectsOfType(typeof(ReleasedPiece));
        phaseOne = (PhaseOneController)Object.FindObjectOfType(typeof(PhaseOneController));
        droppedCount = 0;
    }

    public void OnPressBegan()
    {
        dragging = true;
    }

    public void Update()
    {
        if (dragging)
            FollowPointer();
        CheckRelease();
    }

    // Any release counts, not only the one that ends this ingredient's drag.
    public void CheckRelease()
    {
        if (!Input.GetMouseButtonUp(0))
            return;
        dragging = false;
        if (!pourItem.IsNearTarget(gameObject))
            return;
        // The pieces move up out of the ingredient before it goes.
        Transform grandparent = TwoPhaseDragging.Ancestor(transform, 2);
        foreach (ReleasedPiece piece in pieces)
        {
            if (piece == null)
                continue;
            piece.Launch(id);
            piece.Release(id);
            piece.Reparent(grandparent, id);
        }
        droppedCount = droppedCount + 1;
        if (droppedCount == IngredientsNeeded)
        {
            sound.Play(BothInSound);
            foreach (TwoClipAnimator animator in (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator)))
                animator.PlaySecondClip();
            phaseOne.OnIngredientsIn();
        }
        Object.Destroy(gameObject);
    }

    public void FollowPointer()
    {
        TwoPhaseDragging.Follow(transform, Vector3.zero);
    }
}
