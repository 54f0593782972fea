using HalvoEngine;

// A crank turned by dragging its handle around a pivot: the handle keeps to a circle of radius 4 in the
// finger's direction, the pivot and two followers turn with it, and the pivot's material value grows with
// the time held (not the angle turned) until it passes 1.
public class DragRotator : MonoBehaviour
{
    const SoundBehavior.SoundEnum TurnSound = SoundBehavior.SoundEnum.Sound27;
    const float HandleRadius = 4.0f;
    const float HandleFront = 0.5f;
    public const float ProgressPerSecond = 0.15f;
    public const float StartProgress = 0.35f;
    const float DegreesToRadians = 0.017453292f;

    public SoundBehavior soundPlayer;
    public GameObject pivot;
    public GameObject followerA;
    public GameObject followerB;
    public bool dragging;
    public float progress;
    public bool done;

    public DragRotator()
    {
        progress = StartProgress;
    }

    public void Start()
    {
        done = false;
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        pivot = GameObject.Find(GameNamesSteps.Shared.CrankPivot);
        followerA = GameObject.Find(GameNamesSteps.Shared.CrankFollowerA);
        followerB = GameObject.Find(GameNamesSteps.Shared.CrankFollowerB);
    }

    // Presses reach a sleeping crank too (a slot sequence's final piece before its turn): one then would
    // start a drag that the wake-up carries on with the next touch anywhere.
    public void OnPressBegan()
    {
        if (!enabled)
            return;
        dragging = true;
    }

    public void Update()
    {
        if (!dragging || done)
            return;
        if (Input.GetMouseButton(0))
        {
            Turn();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            dragging = false;
            soundPlayer.Stop();
        }
    }

    public void Turn()
    {
        if (!soundPlayer.IsPlaying())
            soundPlayer.Play(TurnSound);
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform centre = pivot.transform;
        Vector3 c = centre.position;
        float a = AngleBetween(new Vector2(0.0f, 1.0f), new Vector2(w.x - c.x, w.y - c.y)) + 90.0f;
        transform.position = new Vector3(c.x + HandleRadius * Mathf.Cos(a * DegreesToRadians),
                                         c.y + HandleRadius * Mathf.Sin(a * DegreesToRadians), c.z - HandleFront);
        centre.localRotation = Quaternion.Euler(0.0f, 0.0f, a);
        followerA.transform.localRotation = centre.localRotation;
        followerB.transform.localRotation = centre.localRotation;
        progress = progress + Time.deltaTime * ProgressPerSecond;
        pivot.renderer.material.SetFloat(GameNamesSteps.Properties.CrankProgress, progress);
        if (progress > 1.0f)
        {
            done = true;
            soundPlayer.Stop();
        }
    }

    // The counter-clockwise angle from u to v in degrees, from 0 up to 360; the exact up and down cases
    // are settled before Acos, which is imprecise there.
    public static float AngleBetween(Vector2 u, Vector2 v)
    {
        float pi = Mathf.Acos(-1.0f);
        u.Normalize();
        v.Normalize();
        float d = Vector2.Dot(u, v);
        float angle;
        if (Mathf.Abs(d - 1.0f) <= 1e-06f)
        {
            angle = 0.0f;
        }
        else if (Mathf.Abs(d + 1.0f) <= 1e-06f)
        {
            angle = pi;
        }
        else
        {
            angle = Mathf.Acos(d);
            if (u.x * v.y - v.x * u.y < 0.0f)
                angle = 2.0f * pi - angle;
        }
        return angle * 180.0f / pi;
    }

    public bool IsDone()
    {
        return done;
    }

    public void SetDone(bool value)
    {
        done = value;
    }
}
