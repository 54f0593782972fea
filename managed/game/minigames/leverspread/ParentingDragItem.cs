using System.Collections.Generic;
using HalvoEngine;

// The spreading tool: a character holds it until its first press; dragged over the spread area it leaves a
// blob wherever its tip has moved far enough and no blob lies near, each growing in and kept by the area,
// until it has placed more than 40 and is full.
public class ParentingDragItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum SpreadSound = SoundBehavior.SoundEnum.Sound2;
    public const int FullAbove = 40;
    public const float StepDistance = 0.03f;
    public const float BlobSpacing = 0.8f;
    public const float GrowSeconds = 0.5f;
    public static readonly Vector3 GrowFrom = new Vector3(0.1f, 0.1f, 1.0f);

    public GameObject prefab;
    public Transform tip;
    public SpreadArea area;
    public List<GameObject> blobs = new List<GameObject>();
    public SoundBehavior sound;
    public bool dragging;
    public bool full;
    public bool detached;
    // (0, 0, 0) stands for no point yet.
    public Vector3 lastTipPoint = new Vector3(0.0f, 0.0f, 0.0f);

    public void Start()
    {
        area = (SpreadArea)Object.FindObjectOfType(typeof(SpreadArea));
        tip = transform.FindChild(GameNamesLeverSpread.Children.Tip);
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
                lastTipPoint = new Vector3(0.0f, 0.0f, 0.0f);
                sound.Stop();
            }
        }
        if (IsFull() && !full)
        {
            sound.Stop();
            full = true;
        }
    }

    public void OnPressBegan()
    {
        dragging = true;
        DetachFromCharacter();
    }

    // Only the first character found can hand the tool over; a press that does not find the tool in its
    // hand leaves it for the next.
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
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (on)
            sprite.PlayAnimationUnlessPlaying(0);
        else
            sprite.Refresh();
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

    // The first frame of a drag only records the tip; then every move of more than the step distance is
    // a placement test.
    public void SpreadStep()
    {
        if (lastTipPoint == new Vector3(0.0f, 0.0f, 0.0f))
            lastTipPoint = tip.position;
        Vector3 t = tip.position;
        if (!(Vector3.Distance(lastTipPoint, t) > StepDistance))
            return;
        lastTipPoint = t;
        Vector3 q = new Vector3(t.x, t.y, prefab.transform.position.z);
        if (!CanPlaceBlob(q))
            return;
        var blob = (GameObject)Object.Instantiate(prefab, q, prefab.transform.rotation);
        blob.transform.parent = area.transform;
        PropertyTween.StartScaleFromTweenSimple(blob, GrowFrom, GrowSeconds);
        blobs.Add(blob);
        if (!sound.IsPlaying())
            sound.Play(SpreadSound);
    }

    public bool CanPlaceBlob(Vector3 q)
    {
        return area.Contains(new Vector3(q.x, q.y, area.transform.position.z)) && !IsNearExistingBlob(q);
    }

    // World positions, z included.
    public bool IsNearExistingBlob(Vector3 q)
    {
        int count = blobs.Count;
        for (int i = 0; i < count; ++i)
            if (Vector3.Distance(blobs[i].transform.position, q) < BlobSpacing)
                return true;
        return false;
    }
}
