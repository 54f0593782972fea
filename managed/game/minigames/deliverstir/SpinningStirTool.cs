using HalvoEngine;

// A stirring tool held by a character: pressed, it leaves the hand and follows the pointer until it snaps
// into the pot; then, while the pointer is held, it points at the pointer or spins when the pointer rests,
// and every so many turns the pot's contents grow. At the growth limit it is gone.
public class SpinningStirTool : MonoBehaviour
{
    const SoundBehavior.SoundEnum PlacedSound = SoundBehavior.SoundEnum.Sound55;
    const SoundBehavior.SoundEnum StirSound = SoundBehavior.SoundEnum.Sound56;
    public const float StirDelay = 1.0f;
    public const float PointingDistance = 0.15f;
    public const float SpinDegrees = 10.0f;
    public const float GrowthStep = 0.4f;
    public const float GrowthRoom = 12.0f;

    public GameObject pot;
    public GameObject growObject;
    public FloatingPiece[] floatingPieces;
    public DriftingPiece[] driftingPieces;
    public SoundBehavior sound;
    public int mode;
    public bool dragging;
    public bool detached;
    public bool inPlace;
    public int turnCount;
    public int turnThreshold;
    public float growHeight;
    public float growWidth;
    public float growLimit;
    public float angle;
    public float lastAngle;
    public Vector3 lastPointer;

    public void Start()
    {
        pot = GameObject.Find(GameNamesDeliverStir.Objects.Pot);
        growObject = GameObject.Find(GameNamesDeliverStir.Objects.GrowObject);
        floatingPieces = (FloatingPiece[])Object.FindObjectsOfType(typeof(FloatingPiece));
        driftingPieces = (DriftingPiece[])Object.FindObjectsOfType(typeof(DriftingPiece));
        growLimit = growObject.GetComponent<SpriteRoot>().width + GrowthRoom;
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (dragging && !inPlace)
        {
            if (Input.GetMouseButton(0))
                DragStep();
            else if (Input.GetMouseButtonUp(0))
                dragging = false;
        }
        else if (inPlace)
        {
            // Every frame in place schedules one step a second on; the steps run once a frame from then.
            Invoke(GameNamesDeliverStir.Messages.StirStep, StirDelay);
        }
    }

    // The dispatcher's messages reach a tool that waits for its turn too; taken from the hand then, it could
    // never be presented, so it keeps out of reach until the sequencer wakes it.
    public void OnPressBegan()
    {
        if (!enabled)
            return;
        dragging = true;
        DetachFromCharacter();
    }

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
                return;
            }
        }
    }

    public void Present()
    {
        CharacterAnimator character = transform.parent.GetComponent<CharacterAnimator>();
        character.enabled = true;
        character.ReactAndResumeIdle();
    }

    public void DragStep()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        transform.position = new Vector3(w.x, w.y, transform.position.z);
        TryPlace();
    }

    public void OnPressEnded()
    {
        if (!enabled)
            return;
        TryPlace();
    }

    public void TryPlace()
    {
        Vector3 at = transform.position;
        Vector3 potAt = pot.transform.position;
        if (pot.collider.bounds.Contains(new Vector3(at.x, at.y, potAt.z)) && !inPlace)
        {
            inPlace = true;
            sound.Play(PlacedSound);
            transform.position = new Vector3(potAt.x, potAt.y, at.z);
        }
    }

    public void StirStep()
    {
        if (!Input.GetMouseButton(0))
        {
            sound.Stop();
            return;
        }
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        if (!sound.IsPlaying())
            sound.Play(StirSound);
        Vector3 at = transform.position;
        if (Vector2.Distance(new Vector2(w.x, w.y), new Vector2(lastPointer.x, lastPointer.y)) > PointingDistance)
        {
            Debug.Log(GameNamesDeliverStir.Logs.PointedAngle + angle.ToString());
            angle = AngleBetween(new Vector2(0.0f, 1.0f), new Vector2(w.x - at.x, w.y - at.y));
            transform.localRotation = Quaternion.Euler(0.0f, 0.0f, angle);
        }
        else
        {
            angle = angle + SpinDegrees;
            Debug.Log(GameNamesDeliverStir.Logs.SpunAngle + angle.ToString());
            transform.rotation = Quaternion.Euler(0.0f, 0.0f, angle);
        }
        if (lastAngle != angle)
            turnCount = turnCount + 1;
        lastAngle = angle;
        if (turnCount > turnThreshold)
        {
            Debug.Log(GameNamesDeliverStir.Logs.Growth);
            Grow();
        }
        lastPointer = w;
    }

    public void Grow()
    {
        SpriteRoot grown = growObject.GetComponent<SpriteRoot>();
        if (mode == 1)
        {
            growHeight = grown.height + GrowthStep;
            growWidth = grown.width + GrowthStep;
        }
        else
        {
            growHeight = growHeight + GrowthStep;
            growWidth = growWidth + GrowthStep;
        }
        if (growWidth < growLimit)
        {
            if (mode == 1)
                grown.SetSize(growWidth, growHeight);
            else
                StartRandomPieces();
            turnCount = 0;
        }
        else
        {
            sound.Stop();
            // Pending steps end with the object.
            Object.Destroy(gameObject);
        }
    }

    // One random piece of each kind starts unless it is already moving; a kind the scene lacks is skipped.
    public void StartRandomPieces()
    {
        if (floatingPieces.Length > 0)
        {
            int i = Random.Range(0, floatingPieces.Length);
            if (!floatingPieces[i].active)
                floatingPieces[i].Activate();
        }
        if (driftingPieces.Length > 0)
        {
            int j = Random.Range(0, driftingPieces.Length);
            if (!driftingPieces[j].active)
                driftingPieces[j].Activate();
        }
    }

    // The counter-clockwise angle from a to b in degrees, from 0 up to 360.
    public float AngleBetween(Vector2 from, Vector2 to)
    {
        float pi = Mathf.Acos(-1.0f);
        from.Normalize();
        to.Normalize();
        float d = Vector2.Dot(from, to);
        float turned;
        if (Mathf.Abs(d - 1.0f) <= 0.000001f)
        {
            turned = 0.0f;
        }
        else if (Mathf.Abs(d + 1.0f) <= 0.000001f)
        {
            turned = pi;
        }
        else
        {
            turned = Mathf.Acos(d);
            if (from.x * to.y - to.x * from.y < 0.0f)
                turned = 2.0f * pi - turned;
        }
        return turned * (180.0f / pi);
    }
}
