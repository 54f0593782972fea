using HalvoEngine;

// The dirty dish the rubbing tool cleans: it grows into view with foam while the pour runs; every rubbing
// contact counts, every fifth reveals a spot, and every cycle of 30 shrinks its capsule, bursts sparkles
// and steps its frames until it shows clean.
public class ScrubTarget : MonoBehaviour
{
    public const float GrowSeconds = 3.0f;
    public const int SpotEvery = 5;
    public const int ContactsPerCycle = 30;
    public const float RadiusStep = 0.5f;
    public const float HeightStep = 1.0f;
    public const int LastFrame = 5;

    public CapsuleCollider capsule;
    public ScrubSpot[] spots;
    public ParticleSwitch foam;
    public SparkleBurst sparkle;
    public int contactCount;
    public int nextSpot;
    public int frame;
    bool isActive;
    bool isClean;

    public bool active
    {
        get { return isActive; }
        set { isActive = value; }
    }

    public bool clean
    {
        get { return isClean; }
        set { isClean = value; }
    }

    public void Start()
    {
        active = false;
        clean = false;
        spots = (ScrubSpot[])Object.FindObjectsOfType(typeof(ScrubSpot));
        capsule = (CapsuleCollider)gameObject.collider;
        foam = (ParticleSwitch)Object.FindObjectOfType(typeof(ParticleSwitch));
        sparkle = (SparkleBurst)Object.FindObjectOfType(typeof(SparkleBurst));
        Debug.Log(GameNamesStirServe.Logs.ScrubSpots + spots.Length);
    }

    public void Update()
    {
    }

    // The rubbing tool's contacts: one per physics step while it is dragged over the capsule.
    public void OnTriggerStay(Collider other)
    {
        RubbingTool tool = other.GetComponent<RubbingTool>();
        if (tool != null && tool.dragging)
            Scrub(other);
    }

    public void Activate()
    {
        active = true;
        GetComponent<SpriteControl>().Hide(false);
        PropertyTween.StartScaleTweenSimple(gameObject, new Vector3(1.0f, 1.0f, 1.0f), GrowSeconds);
        capsule.enabled = true;
        foam.SwitchOn();
    }

    public void AdvanceFrame()
    {
        GetComponent<SpriteControl>().PlayAnimationAt(0, frame);
        frame = frame + 1;
    }

    public void NextFrame()
    {
        if (frame + 1 > LastFrame)
        {
            BecomeClean();
            return;
        }
        frame = frame + 1;
        GetComponent<SpriteControl>().PlayAnimationAt(0, frame);
    }

    public void BecomeClean()
    {
        clean = true;
        GetComponent<SpriteControl>().PlayAnimationAt(1, 0);
    }

    public void RevealNextSpot()
    {
        if (nextSpot < spots.Length)
        {
            spots[nextSpot].Reveal();
            nextSpot = nextSpot + 1;
        }
    }

    // One rubbing contact. The capsule stops shrinking at nothing: a negative size is no shape.
    public void Scrub(object contact)
    {
        if (contactCount % SpotEvery == 0)
            RevealNextSpot();
        if (contactCount >= ContactsPerCycle)
        {
            capsule.radius = Mathf.Max(0.0f, capsule.radius - RadiusStep);
            capsule.height = Mathf.Max(0.0f, capsule.height - HeightStep);
            RevealNextSpot();
            sparkle.Burst();
            NextFrame();
            contactCount = 0;
        }
        contactCount = contactCount + 1;
    }
}
