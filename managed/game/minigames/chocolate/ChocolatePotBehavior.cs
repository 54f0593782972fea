using System.Collections.Generic;
using HalvoEngine;

// A chocolate pot: the melting pot (kind 1) takes the dropped chunks and loops its stirring sound; the
// dipping pot (kind 2) opens its hand for dipped skewers and throws splashes when one leaves.
public class ChocolatePotBehavior : MonoBehaviour
{
    // A held skewer only slides up and down: position x and z and every rotation frozen.
    const RigidbodyConstraints Upright = (RigidbodyConstraints)122;

    public Collider bodyCollider;
    public Transform heldSkewer;
    public List<MeltingChunk> chunks;
    public DippingStageDirector dippingDirector;
    public Transform dipPoint;
    public PimboTakingHand hand;
    public Transform ripple;
    public AudioSource stirSoundSource;
    public AudioSource stirLoopSource;
    public AudioSource fillSoundSource;
    public int kind;
    public Vector3 receivePoint;
    public Vector3 dipPointStart;

    public void Start()
    {
        ripple = transform.FindChild(GameNamesChocolate.Children.Ripple);
        if (ripple != null)
            ripple.renderer.enabled = false;
        bodyCollider = collider;
        chunks = new List<MeltingChunk>((MeltingChunk[])Object.FindObjectsOfType(typeof(MeltingChunk)));
        dippingDirector = (DippingStageDirector)Object.FindObjectOfType(typeof(DippingStageDirector));
        var hands = new List<PimboTakingHand>((PimboTakingHand[])Object.FindObjectsOfType(typeof(PimboTakingHand)));
        hand = hands.Find(IsDippingHand);
        dipPoint = transform.FindChild(GameNamesChocolate.Children.DipPoint);
        dipPointStart = dipPoint.position;
    }

    public bool IsDippingHand(PimboTakingHand candidate)
    {
        return candidate.kind == 2;
    }

    // Only x and y count: the point is put at the depth of the pot's box.
    public bool ContainsPoint(Vector3 p)
    {
        Bounds bounds = bodyCollider.bounds;
        return bounds.Contains(new Vector3(p.x, p.y, bounds.center.z));
    }

    public void Fill()
    {
        fillSoundSource = Source(fillSoundSource, GameNamesChocolate.Children.FillSound);
        fillSoundSource.Play();
        foreach (MeltingChunk chunk in chunks)
            chunk.renderer.enabled = true;
    }

    public void OpenHand()
    {
        hand.PlayReady();
    }

    public void SetStirLoop(bool on)
    {
        stirLoopSource = Source(stirLoopSource, GameNamesChocolate.Children.StirLoop);
        if (!on)
            stirLoopSource.Stop();
        else if (!stirLoopSource.isPlaying)
            stirLoopSource.Play();
    }

    public void PlayStirSound()
    {
        stirSoundSource = Source(stirSoundSource, GameNamesChocolate.Children.StirSound);
        if (!stirSoundSource.isPlaying)
            stirSoundSource.Play();
    }

    // Each splash of the scene jumps with even odds, 2 units left of the skewer.
    public void SplashAt(float x)
    {
        foreach (ChocolateSplash splash in (ChocolateSplash[])Object.FindObjectsOfType(typeof(ChocolateSplash)))
            if (Random.Range(0, 2) == 0)
                splash.Jump(x - 2.0f);
    }

    // The sound children's sources, found once and kept, so stirring frames look nothing up.
    AudioSource Source(AudioSource kept, string child)
    {
        if (kept != null)
            return kept;
        return transform.FindChild(child).audio;
    }

    // The dipping entry points below are reached by name only (clip events or configured messages); the
    // skewer's own dipping does not need them. Each works on the skewer it was given or holds, and does
    // nothing (but log) when there is none.

    public void ReceiveSkewer(GameObject skewer)
    {
        if (skewer == null)
        {
            Debug.Log(GameNamesChocolate.Logs.PotNoSkewer + "ReceiveSkewer");
            return;
        }
        skewer.collider.enabled = false;
        heldSkewer = skewer.transform;
        receivePoint = transform.FindChild(GameNamesChocolate.Children.ReceivePoint).position;
        PropertyTween.StartPositionTween(skewer, PropertyTween.MakeArgs(
            "position", receivePoint, "duration", 1.0f, "onend", GameNamesChocolate.Messages.AttachSkewer,
            "onendtarget", gameObject));
    }

    public void AttachSkewer()
    {
        if (!HasHeldSkewer("AttachSkewer"))
            return;
        heldSkewer.parent = dipPoint;
        animation.Stop();
        animation.Play();
    }

    public void RestoreSkewerPhysics()
    {
        if (!HasHeldSkewer("RestoreSkewerPhysics"))
            return;
        heldSkewer.collider.enabled = true;
        heldSkewer.rigidbody.constraints = Upright;
    }

    public void ReleaseSkewer()
    {
        ChocolateSkewer skewer = GetComponentInChildren<ChocolateSkewer>();
        if (skewer == null)
        {
            Debug.Log(GameNamesChocolate.Logs.PotNoSkewer + "ReleaseSkewer");
            return;
        }
        heldSkewer = skewer.transform;
        heldSkewer.parent = dippingDirector.transform;
        dipPoint.position = dipPointStart;
        PropertyTween.StartRotationTween(dipPoint.gameObject, PropertyTween.MakeArgs(
            "rotation", Vector3.zero, "duration", 0.0f));
        PropertyTween.StartRotationTween(heldSkewer.gameObject, PropertyTween.MakeArgs(
            "rotation", Vector3.zero, "duration", 1.0f));
    }

    public void CoatHeldSkewer()
    {
        if (!HasHeldSkewer("CoatHeldSkewer"))
            return;
        Debug.Log(GameNamesChocolate.Logs.SkewerCoated);
        heldSkewer.FindChild(GameNamesChocolate.Children.Coating).renderer.enabled = false;
        heldSkewer.FindChild(GameNamesChocolate.Children.CoatedSkewer).renderer.enabled = true;
        foreach (ChocolateDropItem piece in heldSkewer.GetComponentsInChildren<ChocolateDropItem>())
            piece.ShowCoated();
    }

    public void ShowRippleAt(float x)
    {
        Vector3 at = ripple.position;
        ripple.position = new Vector3(x, at.y, at.z);
        ripple.renderer.enabled = true;
        ripple.GetComponent<SpriteControl>().PlayAnimation(0);
    }

    bool HasHeldSkewer(string entry)
    {
        if (heldSkewer != null)
            return true;
        Debug.Log(GameNamesChocolate.Logs.PotNoSkewer + entry);
        return false;
    }
}
