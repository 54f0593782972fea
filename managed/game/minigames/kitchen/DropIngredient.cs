using HalvoEngine;

// The first ingredient, taken from a character's hand and dragged until its spout is over the pot; there it
// settles at the pour point, pours one drop that splashes, and goes when its sprite's second animation ends.
public class DropIngredient : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound0;
    public const float DropFall = 3.0f;
    public const float DropSeconds = 0.5f;

    public GameObject dropPrefab;
    public CookingPot pot;
    public Transform spout;
    public SplashEffect splash;
    public SoundBehavior sound;
    public GameObject drop;
    public bool dragging;
    public bool pickedUp;
    public bool detached;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        pot = (CookingPot)Object.FindObjectOfType(typeof(CookingPot));
        splash = (SplashEffect)Object.FindObjectOfType(typeof(SplashEffect));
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
        if (!pickedUp)
        {
            sound.Play(PickSound);
            pickedUp = true;
        }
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
        int current = control.CurrentAnimIndex;
        if (current == 0)
            Pour();
        else if (current == 1)
            Object.Destroy(gameObject);
    }

    public void Pour()
    {
        drop = HandHeld.Drop(dropPrefab, spout, gameObject, GameNames.Messages.OnPoured);
    }

    public void OnPoured()
    {
        Object.Destroy(drop);
        splash.Show();
    }
}
