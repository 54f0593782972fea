using HalvoEngine;

// The spoon of the painting station: taken from the character's hand and moved about at the pot's depth
// until five seconds of brisk stirring have added up; slow movement does not count.
public class StirringTool : MonoBehaviour
{
    const SoundBehavior.SoundEnum StirSound = SoundBehavior.SoundEnum.Sound20;
    public const float CountingDistance = 0.2f;

    public GameObject pot;
    public SoundBehavior sound;
    public bool dragging;
    public bool takenFromHand;
    public float requiredTime;
    public float stirTime;
    public Vector3 lastStirPoint;

    public StirringTool()
    {
        requiredTime = 5.0f;
        lastStirPoint = new Vector3(0.0f, 0.0f, 0.0f);
    }

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        pot = GameObject.Find(GameNamesStations.Objects.Pot);
    }

    public void OnPressBegan()
    {
        dragging = true;
        TakeFromHand();
    }

    // Only once: a second press neither moves the tool out of a hand again nor makes the character react.
    public void TakeFromHand()
    {
        if (takenFromHand)
            return;
        Transform holder = transform.parent;
        CharacterAnimator ca = holder != null ? holder.GetComponent<CharacterAnimator>() : null;
        takenFromHand = true;
        if (holder != null)
            transform.parent = holder.parent;
        float z = pot != null ? pot.transform.position.z : transform.position.z;
        transform.position = new Vector3(transform.position.x, transform.position.y, z);
        if (ca != null)
            ca.ReactAndHoldIdle();
    }

    // The measure runs on the release frame too, so a last movement before letting go still counts.
    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
        MeasureStirring();
    }

    public void FollowPointer()
    {
        Vector3 w = PointerWorld();
        transform.position = new Vector3(w.x, w.y, transform.position.z);
    }

    static Vector3 PointerWorld()
    {
        return Camera.main.ScreenToWorldPoint(Input.mousePosition);
    }

    public void MeasureStirring()
    {
        if (lastStirPoint == Vector3.zero)
            lastStirPoint = PointerWorld();
        Vector3 p = PointerWorld();
        if (Vector3.Distance(lastStirPoint, p) > CountingDistance)
        {
            lastStirPoint = p;
            stirTime = stirTime + Time.deltaTime;
            if (!sound.IsPlaying())
                sound.Play(StirSound);
            Debug.Log(GameNamesStations.Logs.Stirring + stirTime.ToString());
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
