using HalvoEngine;

// Pins its object to one of nine points of the pixel camera's view plus an offset, every frame.
public class CameraAnchor2D : MonoBehaviour
{
    public PixelCamera2D pixelCamera;
    // The anchor acts only while this is set and alive.
    public Object requiredLink;
    public Transform cachedTransform;
    public ScreenAnchor2D anchor = ScreenAnchor2D.TopLeft;
    public Vector2 offset = new Vector2(0.0f, 0.0f);

    public virtual void Awake()
    {
        cachedTransform = transform;
    }

    public virtual void Start()
    {
        UpdateAnchor();
    }

    public virtual void Update()
    {
        UpdateAnchor();
    }

    public void UpdateAnchor()
    {
        if (pixelCamera == null || requiredLink == null || cachedTransform == null)
            return;
        float z = cachedTransform.localPosition.z;
        Vector2 e = pixelCamera.viewExtent;
        Vector3 point;
        switch (anchor)
        {
            case ScreenAnchor2D.TopLeft: point = new Vector3(0.0f, e.y, z); break;
            case ScreenAnchor2D.TopCenter: point = new Vector3(e.x / 2.0f, e.y, z); break;
            case ScreenAnchor2D.TopRight: point = new Vector3(e.x, e.y, z); break;
            case ScreenAnchor2D.CenterLeft: point = new Vector3(0.0f, e.y / 2.0f, z); break;
            case ScreenAnchor2D.Center: point = new Vector3(e.x / 2.0f, e.y / 2.0f, z); break;
            case ScreenAnchor2D.CenterRight: point = new Vector3(e.x, e.y / 2.0f, z); break;
            case ScreenAnchor2D.BottomLeft: point = new Vector3(0.0f, 0.0f, z); break;
            case ScreenAnchor2D.BottomCenter: point = new Vector3(e.x / 2.0f, 0.0f, z); break;
            case ScreenAnchor2D.BottomRight: point = new Vector3(e.x, 0.0f, z); break;
            // An unknown anchor drops the depth too.
            default: point = new Vector3(0.0f, 0.0f, 0.0f); break;
        }
        cachedTransform.localPosition = point + new Vector3(offset.x, offset.y, 0.0f);
    }
}
