using System.Collections.Generic;
using HalvoEngine;

// A tool dragged over the phase-two target that leaves copies of a prefab there, one a frame at most and
// never within 0.5 of another; after the 51st it falls silent, moves to its end point and tells the controller.
public class ScatterTool : MonoBehaviour
{
    public const float TargetRadius = 4.0f;
    public const float CopySpacing = 0.5f;
    public const int FullAbove = 50;
    public const float CopyDepth = -0.1f;
    public const float TurnSeconds = 2.5f;
    public const float MoveSeconds = 1.5f;
    public static readonly Vector3 TurnAngles = new Vector3(0.0f, 0.0f, 120.0f);

    public AudioClip scatterClip;
    public GameObject copyPrefab;
    public List<GameObject> copies;
    public TwoPhaseGameController controller;
    public bool dragging;
    public bool done;
    public Vector3 grabOffset;
    public bool detached;

    public ScatterTool()
    {
        copies = new List<GameObject>();
    }

    public void Start()
    {
        controller = (TwoPhaseGameController)Object.FindObjectOfType(typeof(TwoPhaseGameController));
    }

    public void OnPressBegan()
    {
        dragging = true;
        RememberGrabOffset();
        DetachFromCharacter();
    }

    public void Update()
    {
        if (dragging)
        {
            FollowPointer();
            if (IsNearTarget(gameObject) && !done && !IsNearExistingCopy())
            {
                PlaceCopy();
                if (IsFull())
                {
                    audio.Stop();
                    MoveToEndPoint();
                    NotifyFull();
                    done = true;
                }
            }
        }
        CheckRelease();
    }

    public void CheckRelease()
    {
        if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    public void RememberGrabOffset()
    {
        grabOffset = TwoPhaseDragging.GrabOffset(transform);
    }

    // The tool turns as it is first taken, whether or not a character held it.
    public void DetachFromCharacter()
    {
        if (detached)
            return;
        detached = TwoPhaseDragging.DetachFromCharacter(transform);
        PropertyTween.StartRotationTweenSimple(gameObject, TurnAngles, TurnSeconds);
    }

    public void FollowPointer()
    {
        TwoPhaseDragging.Follow(transform, grabOffset);
    }

    public bool IsNearTarget(GameObject g)
    {
        return TwoPhaseDragging.IsNear(g, GameNamesTwoPhase.Objects.PhaseTwoTarget, TargetRadius);
    }

    public bool IsNearExistingCopy()
    {
        Vector3 at = transform.position;
        for (int i = 0; i < copies.Count; ++i)
        {
            if (TwoPhaseDragging.PlanarDistance(at, CopyTransform(i).position) < CopySpacing)
                return true;
        }
        return false;
    }

    // The copies' transforms, kept beside the list by place (see KeptTransform).
    GameObject[] transformsFrom = new GameObject[FullAbove + 1];
    Transform[] copyTransforms = new Transform[FullAbove + 1];

    Transform CopyTransform(int i)
    {
        if (i >= copyTransforms.Length)
        {
            System.Array.Resize(ref transformsFrom, copies.Count);
            System.Array.Resize(ref copyTransforms, copies.Count);
        }
        return KeptTransform.Of(copies[i], ref transformsFrom[i], ref copyTransforms[i]);
    }

    public void PlaceCopy()
    {
        if (!audio.isPlaying)
        {
            audio.clip = scatterClip;
            audio.Play();
        }
        Vector3 at = transform.position;
        // A zero quaternion: the engine stands the copy unrotated.
        var copy = (GameObject)Object.Instantiate(copyPrefab, new Vector3(at.x, at.y, CopyDepth), new Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
        copies.Add(copy);
        // Its transform's first look belongs to the frame that made it.
        CopyTransform(copies.Count - 1);
    }

    public bool IsFull()
    {
        return copies.Count > FullAbove;
    }

    public void MoveToEndPoint()
    {
        Vector3 end = GameObject.Find(GameNamesTwoPhase.Objects.ScatterEndPoint).transform.position;
        PropertyTween.StartPositionTweenSimple(gameObject, end, MoveSeconds);
    }

    public void NotifyFull()
    {
        controller.PlayAllFirstClips();
    }
}
