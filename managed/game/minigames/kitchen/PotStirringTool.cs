using HalvoEngine;

// The spoon: taken from a character's hand and moved about until five seconds of brisk stirring have added
// up; slow movement does not count.
public class PotStirringTool : MonoBehaviour
{
    const SoundBehavior.SoundEnum StirSound = SoundBehavior.SoundEnum.Sound20;
    public const float CountingDistance = 0.2f;

    public SoundBehavior sound;
    public bool dragging;
    public bool detached;
    public float requiredTime;
    public float stirTime;
    public Vector3 lastPointer;

    public PotStirringTool()
    {
        requiredTime = 5.0f;
        lastPointer = new Vector3(0.0f, 0.0f, 0.0f);
    }

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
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

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
        {
            FollowPointer();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            dragging = false;
        }
        MeasureStirring();
    }

    public void FollowPointer()
    {
        HeldItem.Follow(transform);
    }

    public void MeasureStirring()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        if (lastPointer == Vector3.zero)
            lastPointer = w;
        if (Vector3.Distance(lastPointer, w) > CountingDistance)
        {
            lastPointer = w;
            stirTime = stirTime + Time.deltaTime;
            if (!sound.IsPlaying())
                sound.Play(StirSound);
            Debug.Log(GameNamesKitchen.Logs.Stirring + stirTime.ToString());
        }
    }

    public bool IsDone()
    {
        return stirTime >= requiredTime;
    }

    public void LateUpdate()
    {
        if (IsDone())
        {
            collider.enabled = false;
            Object.Destroy(gameObject);
        }
    }
}
