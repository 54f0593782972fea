using System.Collections.Generic;
using HalvoEngine;

// A skewer: a character holds it out, the first press brings it to the filling point, four pieces fill it,
// then it is dragged by its body to a hand or into the dipping pot's chocolate, where the part below the
// surface gets coated.
public class ChocolateSkewer : MonoBehaviour
{
    // Drag speed limit, units per second.
    const float MaxSpeed = 25.0f;
    const int FullCount = 4;

    public Transform bottomMarker;
    public Transform snapPoint;
    public PimboTakingHand[] hands;
    public SkewerStageDirector director;
    public ChocolatePotBehavior dippingPot;
    public bool pickedUp;
    public bool full;
    public bool dragging;
    public Vector3 dipDepthPoint;
    public Vector3 liftDepthPoint;
    public float coatHeight;
    public float dipRatio;
    public bool handOpened;

    // What every step in the chocolate would otherwise look up anew: the coating's stretcher, found again
    // once it is gone or moved off the skewer, and the pieces, gathered again when the skewer's children
    // change or a kept piece is gone or no longer its child. Inactive pieces are kept and skipped, as a
    // lookup of the active ones would leave them out.
    MeshStretcher coatingStretcher;
    ChocolateDropItem[] dipPieces;
    int dipChildCount = -1;

    public void Start()
    {
        snapPoint = transform.FindChild(GameNamesChocolate.Children.SnapPoint);
        bottomMarker = transform.FindChild(GameNamesChocolate.Children.BottomMarker);
        dipDepthPoint = GameObject.Find(GameNamesChocolate.Points.DipDepth).transform.position;
        liftDepthPoint = GameObject.Find(GameNamesChocolate.Points.LiftDepth).transform.position;
        hands = (PimboTakingHand[])Object.FindObjectsOfType(typeof(PimboTakingHand));
        director = (SkewerStageDirector)Object.FindObjectOfType(typeof(SkewerStageDirector));
        var pots = new List<ChocolatePotBehavior>((ChocolatePotBehavior[])Object.FindObjectsOfType(typeof(ChocolatePotBehavior)));
        dippingPot = pots.Find(IsDippingPot);
        coatHeight = transform.FindChild(GameNamesChocolate.Children.Coating).GetComponent<SpriteControl>().height;
    }

    public bool IsDippingPot(ChocolatePotBehavior pot)
    {
        return pot.kind == 2;
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        rigidbody.isKinematic = false;
        Transform holder = transform.parent;
        CharacterAnimator character = holder != null ? holder.GetComponent<CharacterAnimator>() : null;
        if (character != null)
        {
            character.ReactAndHoldIdle();
            transform.parent = holder.parent;
        }
        if (!pickedUp)
        {
            MoveToFillPoint();
            director.PlayAnimatorsFirstClip();
            collider.enabled = false;
            rigidbody.isKinematic = true;
            pickedUp = true;
        }
        else
        {
            dragging = true;
        }
    }

    public void MoveToFillPoint()
    {
        Vector3 target = Camera.main.ScreenToWorldPoint(new Vector3(Screen.width / 2, Screen.height / 2 - 200, 0.0f));
        target.z = transform.position.z;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", target, "duration", 1.0f, "onend", GameNamesChocolate.Messages.OnArrivedAtFillPoint,
            "onendtarget", gameObject));
    }

    public void OnArrivedAtFillPoint()
    {
        GetComponentInChildren<SkewerCatchZone>().Activate();
    }

    // The dispatcher reports a release only over the skewer; a release anywhere else ends the drag too,
    // or the skewer would follow the pointer with no finger down.
    public void FixedUpdate()
    {
        if (!dragging)
            return;
        if (!Input.GetMouseButton(0))
        {
            OnPressEnded(null);
            return;
        }
        DragStep();
    }

    public void DragStep()
    {
        Vector3 p = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        p.z = 0.0f;
        Vector3 c = collider.bounds.center;
        c.z = 0.0f;
        Vector3 v = (p - c) * (1.0f / Time.deltaTime);
        float s = v.magnitude;
        v.Normalize();
        v = v * Mathf.Min(s, MaxSpeed);
        Rigidbody body = rigidbody;
        body.MovePosition(body.position + v * Time.fixedDeltaTime);
    }

    public void OnPressEnded(TouchHitEvent hit)
    {
        rigidbody.isKinematic = true;
        dragging = false;
    }

    public void StopDragging()
    {
        dragging = false;
        rigidbody.isKinematic = true;
    }

    public bool CanTakePieces()
    {
        return pickedUp && !full;
    }

    public Transform GetSnapPoint()
    {
        return snapPoint;
    }

    public void CheckFull()
    {
        if (GetComponentsInChildren<ChocolateDropItem>().Length != FullCount)
            return;
        transform.FindChild(GameNamesChocolate.Children.SnapPoint).collider.enabled = false;
        director.PlayAnimatorsSecondClip();
        collider.enabled = true;
        FreezePieces();
        foreach (PimboTakingHand hand in hands)
            if (hand.kind == 1)
                hand.PlayReady();
        full = true;
        Debug.Log(GameNamesChocolate.Logs.SkewerFull);
    }

    public void FreezePieces()
    {
        foreach (ChocolateDropItem piece in GetComponentsInChildren<ChocolateDropItem>())
        {
            piece.rigidbody.isKinematic = true;
            piece.collider.enabled = false;
        }
    }

    public void OnTriggerEnter(Collider other)
    {
    }

    public void OnTriggerStay(Collider other)
    {
        if (other.name == GameNamesChocolate.Points.Surface)
            Dip(other.gameObject);
    }

    public void OnTriggerExit(Collider other)
    {
        if (other.name != GameNamesChocolate.Points.Surface || !(other.transform.position.y < bottomMarker.position.y))
            return;
        Vector3 at = transform.position;
        transform.position = new Vector3(at.x, at.y, liftDepthPoint.z);
        dippingPot.SplashAt(at.x);
        if (!handOpened)
        {
            dippingPot.OpenHand();
            handOpened = true;
        }
    }

    public void Dip(GameObject surface)
    {
        Vector3 at = transform.position;
        transform.position = new Vector3(at.x, at.y, dipDepthPoint.z);
        float surfaceY = surface.transform.position.y;
        float bottomY = bottomMarker.position.y;
        float r = (surfaceY - bottomY) / coatHeight;
        // Deeper than the coatable part is all of it: the stretcher never goes below nothing.
        if (r > 1.0f)
            r = 1.0f;
        if (bottomY < surfaceY && dipRatio < r)
        {
            CoatingStretcher().SetExtent(1.0f - r);
            dipRatio = r;
        }
        ChocolateDropItem[] pieces = DipPieces();
        for (int i = 0; i < pieces.Length; ++i)
        {
            ChocolateDropItem piece = pieces[i];
            if (piece != null && piece.gameObject.activeInHierarchy && piece.transform.position.y < surfaceY)
                piece.ShowCoated();
        }
    }

    MeshStretcher CoatingStretcher()
    {
        if (coatingStretcher == null || coatingStretcher.transform.parent != transform)
            coatingStretcher = transform.FindChild(GameNamesChocolate.Children.Coating).GetComponent<MeshStretcher>();
        return coatingStretcher;
    }

    ChocolateDropItem[] DipPieces()
    {
        Transform self = transform;
        int children = self.childCount;
        bool stale = dipPieces == null || children != dipChildCount;
        // A piece gone or moved elsewhere; with one put on in the same step the count alone would not tell.
        for (int i = 0; !stale && i < dipPieces.Length; ++i)
        {
            ChocolateDropItem piece = dipPieces[i];
            stale = piece == null || piece.transform.parent != self;
        }
        if (stale)
        {
            dipPieces = GetComponentsInChildren<ChocolateDropItem>(true);
            dipChildCount = children;
        }
        return dipPieces;
    }
}
