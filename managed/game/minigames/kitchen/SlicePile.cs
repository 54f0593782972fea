using HalvoEngine;
using Random = HalvoEngine.Random;

// The slices cut off an item, laid one beside the other, each a little bigger than the one before (or
// smaller again once the pile counts down).
public class SlicePile : MonoBehaviour
{
    public GameObject slicePrefab;
    public GameObject lastSlice;
    public float spacing = 0.8f;
    public bool vertical;
    public int sliceIndex;
    public float jitterRange = 0.35f;
    public float scaleStep = 0.05f;
    public float baseScale = 0.35f;
    public float maxScale = 1.0f;
    public bool reverse;

    public void Start()
    {
        vertical = transform.parent.gameObject.GetComponent<MeshStretcher>().stretchVertically;
    }

    public void SetReverse(bool on)
    {
        reverse = on;
    }

    public void AddSlice()
    {
        sliceIndex = reverse ? sliceIndex - 1 : sliceIndex + 1;
        var s = (GameObject)Object.Instantiate(slicePrefab);
        Transform placed = s.transform;
        placed.parent = transform;
        placed.localPosition = NextSliceOffset() + RandomJitter();
        placed.localScale = placed.localScale * ScaleForSlice();
        lastSlice = s;
    }

    public Vector3 NextSliceOffset()
    {
        float k = 1.1f * spacing * ScaleForSlice();
        Vector3 v = vertical ? new Vector3(0.0f, -k, 0.0f) : new Vector3(k, 0.0f, 0.0f);
        Vector3 result = -v;
        if (lastSlice != null)
            result = result + lastSlice.transform.localPosition;
        return result;
    }

    public Vector3 RandomJitter()
    {
        float j = Random.Range(-jitterRange, jitterRange);
        return vertical ? new Vector3(j, 0.0f, 0.0f) : new Vector3(0.0f, j, 0.0f);
    }

    public float ScaleForSlice()
    {
        return Mathf.Min(baseScale + sliceIndex * scaleStep, maxScale);
    }
}
