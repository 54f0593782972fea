using HalvoEngine;

// An item the player drags into the final station's container: delivered, it vanishes and reveals a
// filling; released elsewhere, it goes home.
public class DeliveryItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound4;
    public const float LiftedBy = 2.0f;

    public SoundBehavior sound;
    public DeliveryContainer container;
    public bool dragging;
    public Vector3 home;
    public bool done;

    public void Start()
    {
        dragging = false;
        home = transform.localPosition;
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        container = (DeliveryContainer)Object.FindObjectOfType(typeof(DeliveryContainer));
    }

    public void OnPressBegan()
    {
        sound.PlayOneShot(PickSound);
        dragging = true;
        transform.position = transform.position - new Vector3(0.0f, 0.0f, LiftedBy);
    }

    public void Update()
    {
        if (!dragging || done)
            return;
        if (Input.GetMouseButton(0))
        {
            FollowPointer();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            dragging = false;
            if (container != null && container.ContainsPoint(transform.position))
                Deliver();
            else
                transform.localPosition = home;
        }
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        transform.position = new Vector3(w.x, w.y, transform.position.z);
    }

    public void Deliver()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (sprite != null)
            sprite.Hide(true);
        collider.enabled = false;
        if (name == GameNamesStations.Objects.SecondItem)
            container.ShowSecondFilling();
        else
            container.ShowFirstFilling();
        done = true;
        Object.Destroy(gameObject);
    }
}
