using HalvoEngine;

// Writes its camera's projection so that one camera unit is one screen pixel (or a profile's number of
// pixels), the screen's lower-left corner at the camera. The projection is rewritten every frame, so a
// new screen size takes effect on the next one.
public class PixelCamera2D : MonoBehaviour
{
    public ScreenProfile2D[] screenProfiles;
    public ScreenProfile2D activeProfile;
    public new Camera camera;
    public float halfHeight = 1.0f;
    public Vector2 viewExtent = new Vector2(1.0f, 1.0f);
    public Vector2 referenceResolution = new Vector2(960.0f, 640.0f);

    // The pixel camera that woke or updated last; a destroyed one reads as none through the engine's test.
    public static PixelCamera2D Instance { get; private set; }

    public virtual void Awake()
    {
        camera = GetComponent<Camera>();
        if (camera != null)
            UpdateProjection();
        Instance = this;
    }

    // Before the cameras draw.
    public virtual void LateUpdate()
    {
        UpdateProjection();
    }

    public void UpdateProjection()
    {
        Instance = this;
        if (camera == null)
            return;
        float w = camera.pixelWidth;
        float h = camera.pixelHeight;
        if (activeProfile == null || (float)activeProfile.width != w || (float)activeProfile.height != h)
        {
            activeProfile = null;
            if (screenProfiles != null)
            {
                int width = (int)w;
                int height = (int)h;
                for (int i = 0; i < screenProfiles.Length; ++i)
                {
                    ScreenProfile2D profile = screenProfiles[i];
                    if (profile != null && profile.Matches(width, height))
                    {
                        activeProfile = profile;
                        break;
                    }
                }
            }
        }
        float s = activeProfile != null ? activeProfile.scale : 1.0f;
        float far = camera.farClipPlane;
        float near = camera.nearClipPlane;
        halfHeight = h / 2.0f;
        viewExtent = new Vector2(w / s, h / s);
        camera.projectionMatrix = Projection(w, h, s, near, far, HalfPixelShift((int)Application.platform));
    }

    // Platforms whose rasterisers sample pixel corners, not centres, need the half-pixel shift.
    public static float HalfPixelShift(int platform)
    {
        return platform == 2 || platform == 5 || platform == 7 ? 1.0f : 0.0f;
    }

    public static Matrix4x4 Projection(float width, float height, float scale, float near, float far, float shift)
    {
        const float left = 0.0f;
        const float bottom = 0.0f;
        float right = width;
        float top = height;
        var p = new Matrix4x4();
        p[0, 0] = 2.0f / (right - left) * scale;
        p[0, 3] = -(right + left + shift) / (right - left);
        p[1, 1] = 2.0f / (top - bottom) * scale;
        p[1, 3] = -((top + bottom) - shift) / (top - bottom);
        p[2, 2] = -2.0f / (far - near);
        // The kit's own depth term, kept so depths match scenes laid out for it.
        p[2, 3] = -(2.0f * far * near) / (far - near);
        p[3, 3] = 1.0f;
        return p;
    }
}
