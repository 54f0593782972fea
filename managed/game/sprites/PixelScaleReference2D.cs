using HalvoEngine;

// How large one screen pixel is at a given depth for its camera; pixel-perfect sizing of the collection
// sprites and text meshes reads it. At most one a scene.
public class PixelScaleReference2D : MonoBehaviour
{
    const float DegreesToRadians = 0.0174532924f;

    public new Camera camera;
    public int targetHeight = 640;
    public float buildOrthoSize = 1.0f;
    public float buildHeight = 640.0f;
    // Scale growth per world unit of depth; 0 for an orthographic camera.
    public float scalePerDepth;
    // Scale at depth 0 (orthographic: at any depth).
    public float baseScale;

    static PixelScaleReference2D instance;

    // The scene's reference, found and set up on first need; none when the scene has none.
    public static PixelScaleReference2D Instance
    {
        get
        {
            if (instance == null)
            {
                var found = (PixelScaleReference2D)FindObjectOfType(typeof(PixelScaleReference2D));
                if (found == null)
                    return null;
                instance = found;
                found.Init();
            }
            return instance;
        }
    }

    public virtual void Awake()
    {
        Init();
        instance = this;
    }

    public virtual void Init()
    {
        float ratio = (float)targetHeight / buildHeight;
        Camera own = GetComponent<Camera>();
        if (own != null)
            camera = own;
        if (camera == null)
            camera = Camera.main;
        if (camera == null)
        {
            Debug.LogWarning(KitNames.NoScaleReferenceCamera + name);
            return;
        }
        if (camera.orthographic)
        {
            baseScale = ratio * camera.orthographicSize / buildOrthoSize;
            scalePerDepth = 0.0f;
        }
        else
        {
            float k = ratio * Mathf.Tan(DegreesToRadians * camera.fieldOfView * 0.5f) / buildOrthoSize;
            baseScale = k * -camera.transform.position.z;
            scalePerDepth = k;
        }
    }

    public bool IsOrthographic()
    {
        return camera != null && camera.orthographic;
    }

    public static float PerspectiveScale(float fieldOfView, float distance)
    {
        return Mathf.Abs(Mathf.Tan(fieldOfView * DegreesToRadians * 0.5f) * distance);
    }
}
