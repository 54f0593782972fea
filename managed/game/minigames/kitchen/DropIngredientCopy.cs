using HalvoEngine;

// The last ingredient: dragged and settled as the first, its landed drop ends the pot stage: the pieces'
// last animation, the splash's final look, and the item goes.
public class DropIngredientCopy : MonoBehaviour
{
    const SoundBehavior.SoundEnum FinalSound = SoundBehavior.SoundEnum.Sound18;

    public GameObject dropPrefab;
    public CookingPot pot;
    public Transform spout;
    public GameObject drop;
    public bool dragging;
    public bool detached;

    public void Start()
    {
        pot = (CookingPot)Object.FindObjectOfType(typeof(CookingPot));
        spout = transform.FindChild(GameNamesKitchen.Children.Spout);
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    public void OnPressBegan()
    {
        dragging = true;
        DetachFromCharacter();
    }

    public void DetachFromCharacter()
    {
        detached = HeldItem.Detach(transform, detached);
    }

    public void FollowPointer()
    {
        HeldItem.Follow(transform);
    }

    public void OnPressEnded()
    {
        if (!pot.ContainsPoint(spout.position))
            return;
        Vector3 p = pot.PourPoint();
        transform.position = new Vector3(p.x, p.y, transform.position.z) - spout.localPosition;
        Settle();
    }

    public void Settle()
    {
        collider.enabled = false;
        SpriteControl control = GetComponent<SpriteControl>();
        control.SetCompletionCallback(OnAnimationDone);
        control.PlayAnimation(0);
    }

    public void OnAnimationDone(SpriteBase control)
    {
        if (control.CurrentAnimIndex == 0)
            Pour();
    }

    public void Pour()
    {
        drop = HandHeld.Drop(dropPrefab, spout, gameObject, GameNamesKitchen.Messages.OnFinalPoured);
    }

    public void OnFinalPoured()
    {
        Object.Destroy(drop);
        AnimatePieces();
        FinishSplash();
        Object.Destroy(gameObject);
    }

    public void FinishSplash()
    {
        ((SplashEffect)Object.FindObjectOfType(typeof(SplashEffect))).ShowFinal();
    }

    public void AnimatePieces()
    {
        ((SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior))).PlayOneShot(FinalSound);
        foreach (PotPiece piece in (PotPiece[])Object.FindObjectsOfType(typeof(PotPiece)))
            piece.PlayFinalAnimation();
    }
}
