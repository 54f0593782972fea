using System.Collections.Generic;
using HalvoEngine;

// The spreading tool: a character holds it until its first press; dragged over the pizza's inner area it
// leaves a blob wherever its tip has moved far enough and no blob lies near, until it holds more than
// 150 blobs and is full.
public class PizzaDragItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickUpSound = SoundBehavior.SoundEnum.Sound0;
    const SoundBehavior.SoundEnum SpreadSound = SoundBehavior.SoundEnum.Sound2;
    public const int FullAbove = 150;
    public const float StepDistance = 0.1f;
    public const float BlobSpacing = 0.2f;

    public GameObject blobPrefab;
    public Transform tip;
    public PizzaBase pizza;
    public List<GameObject> blobs = new List<GameObject>();
    public SoundBehavior sound;
    public bool dragging;
    public bool full;
    public bool pickedUp;
    public bool detached;
    public Vector3 lastBlobPoint = new Vector3(0.0f, 0.0f, 0.0f);

    // Where each blob went down, in placing order: blobs never move once placed, so the nearness test
    // reads plain points instead of a transform per blob.
    readonly List<Vector3> blobPoints = new List<Vector3>();

    public void Start()
    {
        pizza = (PizzaBase)Object.FindObjectOfType(typeof(PizzaBase));
        tip = transform.FindChild(GameNamesPizza.Children.Tip);
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (dragging && !full)
        {
            if (Input.GetMouseButton(0))
            {
                FollowPointer();
                SpreadStep();
            }
            else if (Input.GetMouseButtonUp(0))
            {
                dragging = false;
                lastBlobPoint = new Vector3(0.0f, 0.0f, 0.0f);
            }
        }
        if (IsFull() && !full)
            full = true;
    }

    public void OnPressBegan()
    {
        if (!pickedUp)
        {
            sound.Play(PickUpSound);
            pickedUp = true;
        }
        dragging = true;
        DetachFromCharacter();
    }

    public void DetachFromCharacter()
    {
        if (detached)
            return;
        var character = (CharacterAnimator)Object.FindObjectOfType(typeof(CharacterAnimator));
        if (character == null || transform.parent != character.transform)
            return;
        detached = true;
        transform.parent = character.transform.parent;
        SetAnimating(true);
        character.ReactAndHoldIdle();
    }

    public void SetAnimating(bool on)
    {
        if (on)
            GetComponent<SpriteControl>().PlayAnimationUnlessPlaying(0);
    }

    public bool IsFull()
    {
        return blobs.Count > FullAbove;
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform own = transform;
        own.position = new Vector3(w.x, w.y, own.position.z);
    }

    public void SpreadStep()
    {
        if (lastBlobPoint == new Vector3(0.0f, 0.0f, 0.0f))
            lastBlobPoint = tip.position;
        Vector3 c = tip.position;
        if (!(Vector3.Distance(lastBlobPoint, c) > StepDistance))
            return;
        lastBlobPoint = c;
        Vector3 p = new Vector3(c.x, c.y, blobPrefab.transform.position.z);
        if (!CanPlaceBlob(p))
            return;
        var blob = (GameObject)Object.Instantiate(blobPrefab, p, blobPrefab.transform.rotation);
        blob.transform.parent = pizza.transform;
        blobs.Add(blob);
        blobPoints.Add(p);
        if (!sound.IsPlaying())
            sound.Play(SpreadSound);
    }

    public bool CanPlaceBlob(Vector3 p)
    {
        return pizza.InnerAreaContainsPoint(new Vector3(p.x, p.y, pizza.transform.position.z)) && !IsNearExistingBlob(p);
    }

    public bool IsNearExistingBlob(Vector3 p)
    {
        int count = blobPoints.Count;
        for (int i = 0; i < count; ++i)
            if (Vector3.Distance(blobPoints[i], p) < BlobSpacing)
                return true;
        return false;
    }
}
