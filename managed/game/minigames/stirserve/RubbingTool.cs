using HalvoEngine;

// The third serving item: taken from its character's hand and rubbed over the scrub target. In mode 0 it is
// done when the target is clean, in mode 1 when the frames it moved far enough add up to a second; then it
// goes, which ends the serving.
public class RubbingTool : MonoBehaviour
{
    const SoundBehavior.SoundEnum RubSound = SoundBehavior.SoundEnum.Sound45;
    public const float CountingDistance = 0.2f;
    public const float CleanTime = 2.0f;

    public SoundBehavior sound;
    public ScrubTarget scrubTarget;
    public int mode;
    public bool dragging;
    public float requiredTime;
    public float rubTime;
    public Vector3 lastPoint;
    public bool detached;

    public RubbingTool()
    {
        requiredTime = 1.0f;
        lastPoint = new Vector3(0.0f, 0.0f, 0.0f);
    }

    public void Start()
    {
        scrubTarget = (ScrubTarget)Object.FindObjectOfType(typeof(ScrubTarget));
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (mode == 0)
        {
            if (Input.GetMouseButton(0))
            {
                if (scrubTarget.clean)
                    rubTime = CleanTime;
                if (!sound.IsPlaying())
                    sound.Play(RubSound);
                FollowPointer();
            }
            else if (Input.GetMouseButtonUp(0))
            {
                dragging = false;
                sound.Stop();
            }
        }
        else if (mode == 1)
        {
            if (Input.GetMouseButton(0))
            {
                FollowPointer();
                if (!sound.IsPlaying())
                    sound.Play(RubSound);
            }
            else if (Input.GetMouseButtonUp(0))
            {
                dragging = false;
                sound.Stop();
            }
            MeasureRub();
        }
    }

    public void LateUpdate()
    {
        if (IsDone())
        {
            collider.enabled = false;
            Object.Destroy(gameObject);
        }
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

    // Only frames in which the pointer has gone more than 0.2 from the last counted point add their time.
    public void MeasureRub()
    {
        Debug.Log(GameNamesStirServe.Logs.MeasuringRub);
        if (lastPoint == Vector3.zero)
            lastPoint = HeldItem.PointerInWorld();
        Vector3 c = HeldItem.PointerInWorld();
        if (Vector3.Distance(lastPoint, c) > CountingDistance)
        {
            lastPoint = c;
            rubTime = rubTime + Time.deltaTime;
            Debug.Log(GameNamesStirServe.Logs.RubTime + rubTime);
        }
    }

    public bool IsDone()
    {
        return rubTime >= requiredTime;
    }
}
