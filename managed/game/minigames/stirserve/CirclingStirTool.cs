using HalvoEngine;

// The stirring tool: taken from the character's hand by a press, dragged until its tip enters the zone over
// the pot, then bound to the pot: a held pointer moving round it drives the tool round a circle and turns the
// pot, and every 51 held frames the contents show their next stage.
public class CirclingStirTool : MonoBehaviour
{
    const SoundBehavior.SoundEnum StirSound = SoundBehavior.SoundEnum.Sound42;
    const SoundBehavior.SoundEnum DoneSound = SoundBehavior.SoundEnum.Sound15;
    public const float FinishDelay = 2.0f;
    public const float DriftPerFrame = 0.2f;
    public const float Radius = 3.0f;
    public const float CentreLift = 2.0f;
    public const float InFront = 0.1f;
    const float DegreesToRadians = 0.017453292f;

    public SoundBehavior sound;
    public StirZone zone;
    public GameObject pot;
    public Transform tip;
    public int state;
    public bool grabbed;
    public bool detached;
    public int frame;
    public float halfWidthOffset;
    public int turnFrames;
    public int turnThreshold;
    public Vector3 pointer;
    public float angle;

    public CirclingStirTool()
    {
        turnThreshold = 50;
    }

    public void Start()
    {
        zone = (StirZone)Object.FindObjectOfType(typeof(StirZone));
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        tip = transform.FindChild(GameNamesStirServe.Children.Tip);
        pot = GameObject.Find(GameNamesStirServe.Objects.Pot);
        halfWidthOffset = renderer.bounds.size.x / 2.0f - 1.0f;
    }

    public void Update()
    {
        switch (state)
        {
            case 0:
                if (Input.GetMouseButton(0) && grabbed)
                    DragStep();
                break;
            case 1:
                StirStep();
                if (pot.GetComponent<StirredContents>().done)
                {
                    sound.Stop();
                    sound.Play(DoneSound);
                    Invoke(GameNamesStirServe.Messages.Finish, FinishDelay);
                    state = 2;
                }
                break;
        }
    }

    public void OnPressBegan()
    {
        Debug.Log(GameNamesStirServe.Logs.ToolPressed);
        grabbed = true;
        DetachFromCharacter();
    }

    // The character holding the tool hands it over, once; a press before any does only repeats the search.
    public void DetachFromCharacter()
    {
        if (detached)
            return;
        foreach (CharacterAnimator character in (CharacterAnimator[])Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            if (transform.parent == character.transform)
            {
                detached = true;
                transform.parent = character.transform.parent;
                character.ReactAndHoldIdle();
                transform.Rotate(new Vector3(0.0f, 0.0f, -270.0f));
                break;
            }
        }
    }

    // The zone is tested where the tip was before this frame's move, so the entering frame still moves.
    public void DragStep()
    {
        bool inZone = zone.Contains(tip.position);
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        transform.position = new Vector3(w.x, w.y, transform.position.z);
        if (inZone)
        {
            AdvanceFrame();
            state = 1;
        }
    }

    public void AdvanceFrame()
    {
        frame = frame + 1;
        GetComponent<SpriteControl>().PlayAnimationAt(0, frame);
    }

    public void StirStep()
    {
        if (Input.GetMouseButton(0))
        {
            pointer = Camera.main.ScreenToWorldPoint(Input.mousePosition);
            if (!sound.IsPlaying())
                sound.Play(StirSound);
        }
        else
        {
            sound.Stop();
            pointer = Vector3.zero;
            // Let go, the pot keeps turning away from angle 0.
            if (angle > 0.0f)
                angle = angle + DriftPerFrame;
            else
                angle = angle - DriftPerFrame;
        }
        if (pointer != Vector3.zero)
        {
            Vector3 c = pot.transform.position;
            angle = AngleBetween(new Vector2(0.0f, 1.0f), new Vector2(pointer.x - c.x, pointer.y - c.y)) + 90.0f;
            float r = angle * DegreesToRadians;
            transform.localPosition = new Vector3(c.x + Radius * Mathf.Cos(r) + halfWidthOffset,
                                                  c.y + Radius * Mathf.Sin(r) + CentreLift, c.z - InFront);
        }
        Debug.Log(GameNamesStirServe.Logs.StirAngle + angle.ToString());
        pot.transform.localRotation = Quaternion.Euler(0.0f, 0.0f, angle);
        if (pointer != Vector3.zero)
        {
            turnFrames = turnFrames + 1;
            if (turnFrames > turnThreshold)
            {
                pot.GetComponent<StirredContents>().Advance();
                AdvanceFrame();
                turnFrames = 0;
            }
        }
    }

    public void Finish()
    {
        collider.enabled = false;
        Object.Destroy(gameObject);
    }

    // Degrees from 0 up to 360, counter-clockwise from a to b.
    public float AngleBetween(Vector2 a, Vector2 b)
    {
        return DragRotator.AngleBetween(a, b);
    }
}
