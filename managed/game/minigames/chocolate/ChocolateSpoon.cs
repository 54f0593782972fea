using System.Collections.Generic;
using HalvoEngine;

// The spoon of the melting pot: held, it circles the mixture after the pointer; every frame it turns by
// more than a little melts the chocolate further, fading the mixture in and shrinking the chunks, until
// the melting is complete.
public class ChocolateSpoon : MonoBehaviour
{
    const float Radius = 3.0f;
    const float InFront = 1.5f;
    const float DegreesToRadians = 0.017453292f;
    // Turns of this many degrees or less since the last stirring frame do not melt anything.
    const float LeastTurn = 2.0f;

    public GameObject mixture;
    public MeltingStageDirector meltingDirector;
    public SpriteControl mixtureSprite;
    public MeltingChunk[] chunks;
    public SpriteRoot[] swirlSprites;
    public ChocolatePotBehavior pot;
    public bool stirring;
    public float progress;
    public float meltSpeed = 0.2f;
    public float lastAngle;
    public float angle;
    public bool melted;

    public void Start()
    {
        melted = false;
        chunks = (MeltingChunk[])Object.FindObjectsOfType(typeof(MeltingChunk));
        mixture = transform.parent.FindChild(GameNamesChocolate.Children.Mixture).gameObject;
        mixtureSprite = mixture.GetComponent<SpriteControl>();
        meltingDirector = (MeltingStageDirector)Object.FindObjectOfType(typeof(MeltingStageDirector));
        swirlSprites = mixture.transform.FindChild(GameNamesChocolate.Children.Swirls).GetComponentsInChildren<SpriteRoot>();
        var pots = new List<ChocolatePotBehavior>((ChocolatePotBehavior[])Object.FindObjectsOfType(typeof(ChocolatePotBehavior)));
        pot = pots.Find(IsMeltingPot);
        // Not pressable until a chunk is in a pot.
        collider.enabled = false;
    }

    public bool IsMeltingPot(ChocolatePotBehavior candidate)
    {
        return candidate.kind == 1;
    }

    public void EnableCollider()
    {
        collider.enabled = true;
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        stirring = true;
    }

    public void Update()
    {
        if (!stirring || melted)
            return;
        if (Input.GetMouseButton(0))
        {
            StirStep();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            stirring = false;
            pot.SetStirLoop(false);
        }
    }

    public void StirStep()
    {
        pot.SetStirLoop(true);
        pot.PlayStirSound();
        FollowPointer();
        MeltStep();
    }

    public void FollowPointer()
    {
        Vector3 m = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Vector3 c = mixture.transform.position;
        angle = AngleBetween(new Vector2(0.0f, 1.0f), new Vector2(m.x - c.x, m.y - c.y)) + 90.0f;
        float radians = angle * DegreesToRadians;
        transform.position = new Vector3(c.x + Radius * Mathf.Cos(radians), c.y + Radius * Mathf.Sin(radians), c.z - InFront);
        // The swirls keep their world orientation while the mixture turns.
        mixture.transform.localRotation = Quaternion.Euler(0.0f, 0.0f, angle - 90.0f);
        Quaternion swirl = Quaternion.Euler(0.0f, 0.0f, 90.0f - angle);
        for (int i = 0; i < swirlSprites.Length; ++i)
            swirlSprites[i].transform.localRotation = swirl;
    }

    // The counter-clockwise angle from a to b in degrees, 0 up to 360.
    public float AngleBetween(Vector2 a, Vector2 b)
    {
        return DragRotator.AngleBetween(a, b);
    }

    public void MeltStep()
    {
        if (Mathf.Abs(angle - lastAngle) > LeastTurn)
        {
            progress += Time.deltaTime * meltSpeed;
            if (progress < 1.0f)
            {
                Color faded = new Color(1.0f, 1.0f, 1.0f, progress);
                mixtureSprite.SetColor(faded);
                for (int i = 0; i < swirlSprites.Length; ++i)
                    swirlSprites[i].SetColor(faded);
            }
            if (progress > 0.7f)
                mixture.transform.localScale = new Vector3(progress, progress, 1.0f);
            for (int i = 0; i < chunks.Length; ++i)
                if (chunks[i] != null)
                    chunks[i].ShrinkStep();
        }
        if (progress > 0.9f)
        {
            pot.SetStirLoop(false);
            melted = true;
            meltingDirector.MeltingDone();
        }
        lastAngle = angle;
    }
}
