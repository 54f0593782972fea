using HalvoEngine;

// The crank assembly's bag on its root: each squeeze shortens its mesh by a step, carries the two pieces
// along with the shrinking edge and stacks a layer; empty, it hands its layers to the receiving object and
// destroys the whole assembly, pieces included.
public class SqueezeBag : MonoBehaviour
{
    public MeshStretcher stretcher;
    public SecondMover secondMover;
    public FirstMover firstMover;
    public float squeezeStep;
    public float emptyExtent;
    public float extent;
    public bool reverseAtHalf;
    public float halfExtent;

    public SqueezeBag()
    {
        squeezeStep = 0.05f;
        emptyExtent = 0.15f;
        extent = 1.0f;
        halfExtent = 0.5f;
    }

    public void Start()
    {
        stretcher = GetComponent<MeshStretcher>();
        secondMover = (SecondMover)Object.FindObjectOfType(typeof(SecondMover));
        firstMover = (FirstMover)Object.FindObjectOfType(typeof(FirstMover));
        AttachMovers();
    }

    public void AttachMovers()
    {
        secondMover.transform.parent = transform;
        firstMover.transform.parent = transform;
    }

    public void Squeeze()
    {
        ShrinkStep();
        CheckEmpty();
        CheckHalf();
    }

    public void ShrinkStep()
    {
        extent = extent - squeezeStep;
        Mesh mesh = GetComponent<MeshFilter>().mesh;
        Vector3 e0 = mesh.bounds.extents;
        stretcher.SetExtent(extent);
        Vector3 e1 = mesh.bounds.extents;
        MoveMovers(e0 - e1);
        GetComponentInChildren<LayerStacker>().SpawnLayer();
    }

    public void MoveMovers(Vector3 d)
    {
        if (stretcher.stretchVertically)
        {
            secondMover.transform.localPosition = secondMover.transform.localPosition + 2.0f * d;
            firstMover.transform.localPosition = firstMover.transform.localPosition + 2.0f * d;
        }
        else
        {
            secondMover.transform.localPosition = secondMover.transform.localPosition - 2.0f * d;
            firstMover.transform.localPosition = firstMover.transform.localPosition - 2.0f * d;
        }
    }

    public void CheckEmpty()
    {
        if (extent > emptyExtent)
            return;
        renderer.enabled = false;
        Debug.Log(GameNamesSteps.Logs.BagEmpty);
        LayerStacker stacker = GetComponentInChildren<LayerStacker>();
        if (stacker != null)
            stacker.transform.parent = GameObject.Find(GameNamesSteps.Shared.LayerReceiver).transform;
        Object.Destroy(gameObject);
    }

    public void CheckHalf()
    {
        if (extent > halfExtent || !reverseAtHalf)
            return;
        // The squeeze that empties the bag has already handed the stacker to the receiving object.
        LayerStacker stacker = GetComponentInChildren<LayerStacker>();
        if (stacker != null)
            stacker.reverse = true;
    }
}
