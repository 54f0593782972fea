using HalvoEngine;

// Below the squeeze bag: each new layer goes next to the last one with a size that follows the layer
// count, growing to a cap, or shrinking again once reversed.
public class LayerStacker : MonoBehaviour
{
    public GameObject layerPrefab;
    public GameObject lastLayer;
    public float spacing;
    public bool vertical;
    public int layerIndex;
    public float jitterRange;
    public float scaleStep;
    public float baseScale;
    public float maxScale;
    public bool reverse;

    public LayerStacker()
    {
        spacing = 0.8f;
        jitterRange = 0.35f;
        scaleStep = 0.05f;
        baseScale = 0.35f;
        maxScale = 1.0f;
    }

    public void Start()
    {
        vertical = transform.parent.GetComponent<MeshStretcher>().stretchVertically;
    }

    public void SetReverse(bool b)
    {
        reverse = b;
    }

    public void SpawnLayer()
    {
        layerIndex = reverse ? layerIndex - 1 : layerIndex + 1;
        GameObject l = Object.Instantiate(layerPrefab) as GameObject;
        l.transform.parent = transform;
        l.transform.localPosition = NextLayerOffset() + RandomJitter();
        l.transform.localScale = l.transform.localScale * ScaleForLayer();
        lastLayer = l;
    }

    public float ScaleForLayer()
    {
        float s = baseScale + layerIndex * scaleStep;
        if (s > maxScale)
            s = maxScale;
        return s;
    }

    public Vector3 NextLayerOffset()
    {
        float k = 1.1f * spacing * ScaleForLayer();
        Vector3 v = vertical ? new Vector3(0.0f, -k, 0.0f) : new Vector3(k, 0.0f, 0.0f);
        Vector3 r = -v;
        if (lastLayer != null)
            r = r + lastLayer.transform.localPosition;
        return r;
    }

    public Vector3 RandomJitter()
    {
        float j = Random.Range(-jitterRange, jitterRange);
        return vertical ? new Vector3(j, 0.0f, 0.0f) : new Vector3(0.0f, j, 0.0f);
    }
}
