using HalvoEngine;

// Paints a shape by moving a brush body over a sprite: dragged while the button is held, pushed by the
// device's tilt after a release. The paint texture's colours are the painting state (red outside the
// shape, black unpainted, green painted); every further tenth painted spawns a prefab at the brush, and
// below a tenth left unpainted the material's finish value is set and `done` rises.
public class TiltPainter : MonoBehaviour
{
    // The editor platforms, where the mouse stands in for the tilt.
    const int PlatformEditorA = 0;
    const int PlatformEditorB = 7;
    const float HalfFrame = 4.0f;
    const float TiltForce = 50.0f;
    const float SpawnShareStep = 0.1f;
    const float DoneShare = 0.1f;

    public Texture2D paintTexture;
    public Texture2D maskTexture;
    public Texture2D brushTexture;
    public Color[] brushPixels;
    public Color[] areaPixels;
    public GameObject canvas;
    public GameObject spawnPrefab;
    public GameObject brushObject;
    public int paintableCount;
    public int unpaintedCount;
    public float unpaintedShare;
    public float lastSpawnShare;
    public Color unpaintedColor;
    public Color outsideColor;
    public Color paintColor;
    public bool done;
    public int brushRadius;
    public float spriteWidth;
    public float spriteHeight;
    public bool useTilt;
    public float maxSpeed;
    public Vector3 tiltDir;
    GameObject gauge;

    // The platform the tilt rule reads; a case sets an editor's to take the mouse branch (-1: the engine's).
    internal static int platformOverride = -1;

    public TiltPainter()
    {
        brushRadius = 32;
        useTilt = true;
        maxSpeed = 20.0f;
        tiltDir = new Vector3(0.0f, 0.0f, 0.0f);
    }

    static int Platform
    {
        get { return platformOverride >= 0 ? platformOverride : (int)Application.platform; }
    }

    public void Start()
    {
        brushObject = GameObject.Find(GameNamesSteps.Shared.Brush);
        done = false;
        paintableCount = 0;
        Material material = renderer.material;
        paintTexture = material.GetTexture(GameNamesSteps.Properties.PaintTexture) as Texture2D;
        brushTexture = material.GetTexture(GameNamesSteps.Properties.BrushTexture) as Texture2D;
        maskTexture = material.GetTexture(GameNamesSteps.Properties.MaskTexture) as Texture2D;
        canvas = GameObject.Find(GameNamesSteps.Shared.Canvas);
        brushRadius = brushTexture.height / 2;
        SpriteControl sprite = GetComponent<SpriteControl>();
        spriteWidth = sprite.width;
        spriteHeight = sprite.height;
        unpaintedColor = new Color(0.0f, 0.0f, 0.0f, 1.0f);
        outsideColor = new Color(1.0f, 0.0f, 0.0f, 1.0f);
        paintColor = new Color(0.0f, 1.0f, 0.0f, 1.0f);
        int width = paintTexture.width;
        int height = paintTexture.height;
        for (int x = 0; x < width; ++x)
        {
            for (int y = 0; y < height; ++y)
            {
                if (maskTexture.GetPixel(x, y).a == 0.0f)
                {
                    paintTexture.SetPixel(x, y, outsideColor);
                }
                else
                {
                    paintTexture.SetPixel(x, y, unpaintedColor);
                    ++paintableCount;
                }
            }
        }
        unpaintedCount = paintableCount;
        unpaintedShare = 1.0f;
        lastSpawnShare = 1.0f;
        paintTexture.Apply();
        gameObject.AddComponent<AudioSource>();
    }

    public void Update()
    {
        if (canvas != null && !done)
            Move();
    }

    public void Move()
    {
        Vector3 prev = tiltDir;
        if (Input.GetMouseButton(0))
        {
            useTilt = false;
            Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
            w.z = 0.0f;
            Vector3 p = brushObject.transform.position;
            p.z = 0.0f;
            Vector3 v = (w - p) * (1.0f / Time.deltaTime);
            float speed = v.magnitude;
            Vector3 direction = v;
            direction.Normalize();
            brushObject.rigidbody.velocity = direction * Mathf.Min(speed, maxSpeed);
        }
        else if (Input.GetMouseButtonUp(0))
        {
            useTilt = true;
        }
        else if (useTilt)
        {
            int platform = Platform;
            if (platform == PlatformEditorA || platform == PlatformEditorB)
            {
                Vector3 vp = Camera.main.ScreenToViewportPoint(Input.mousePosition);
                tiltDir = new Vector3(vp.x - 0.5f, vp.y - 0.5f, 0.0f);
            }
            else
            {
                Vector3 a = Input.acceleration;
                if (Screen.orientation == ScreenOrientation.LandscapeLeft)
                    tiltDir = new Vector3(-a.y, a.x, 0.0f);
                else
                    tiltDir = new Vector3(a.y, -a.x, 0.0f);
            }
        }
        else
        {
            tiltDir = new Vector3(0.0f, 0.0f, 0.0f);
            return;
        }
        if (tiltDir.magnitude > 1.0f)
            tiltDir.Normalize();
        tiltDir = tiltDir - prev;
        Debug.Log(GameNamesSteps.Logs.Tilt + tiltDir);
        if (brushObject != null)
            PaintAtBrush();
    }

    public void FixedUpdate()
    {
        // The brush may be gone (destroyed by a station) while the component still runs.
        if (brushObject != null)
            brushObject.rigidbody.AddForce(tiltDir * TiltForce);
    }

    public void PaintAtBrush()
    {
        Vector3 at = brushObject.transform.position;
        Vector3 centre = canvas.transform.position;
        float dx = at.x - centre.x;
        float dy = at.y - centre.y;
        float x = HalfFrame * dx / (spriteWidth / 2.0f);
        float y = HalfFrame * dy / (spriteHeight / 2.0f);
        Paint(x, y);
        // Looked up on first paint: the gauge may be placed after this painter starts.
        if (gauge == null)
            gauge = GameObject.Find(GameNamesSteps.Shared.Gauge);
        gauge.transform.localScale = new Vector3(unpaintedShare, unpaintedShare, 1.0f);
    }

    public void Paint(float x, float y)
    {
        float u = (x + HalfFrame) / (2.0f * HalfFrame);
        float v = (y + HalfFrame) / (2.0f * HalfFrame);
        int textureWidth = paintTexture.width;
        int textureHeight = paintTexture.height;
        int px = (int)(textureWidth * u);
        int py = (int)(textureHeight * v);
        int x0 = px - brushRadius;
        int x1 = px + brushRadius;
        int y0 = py - brushRadius;
        int y1 = py + brushRadius;
        if (x0 < 0)
            x0 = 0;
        if (x1 > textureWidth)
            x1 = textureWidth;
        if (y0 < 0)
            y0 = 0;
        if (y1 > textureHeight)
            y1 = textureHeight;
        int w = x1 - x0;
        int h = y1 - y0;
        // A brush wholly off the texture (pushed away by the tilt) has no square to paint; its block would
        // have a negative size.
        if (w > 0 && h > 0 && w <= brushTexture.width && h <= brushTexture.height)
        {
            // Both blocks are read afresh into kept arrays: a frame's paint allocates nothing.
            int count = w * h;
            areaPixels = KeptPixelBlock.Read(paintTexture, x0, y0, w, h, areaPixels);
            brushPixels = KeptPixelBlock.Read(brushTexture, brushTexture.width - w, brushTexture.height - h, w, h,
                                              brushPixels);
            bool changed = false;
            for (int i = 0; i < count; ++i)
            {
                if (brushPixels[i].b > 0.0f && areaPixels[i] == unpaintedColor)
                {
                    areaPixels[i] = paintColor;
                    --unpaintedCount;
                    changed = true;
                }
            }
            if (changed)
            {
                paintTexture.SetPixels(x0, y0, w, h, areaPixels);
                unpaintedShare = (float)unpaintedCount / (float)paintableCount;
                paintTexture.Apply();
            }
        }
        if (lastSpawnShare - unpaintedShare > SpawnShareStep)
        {
            lastSpawnShare = unpaintedShare;
            GameObject spawned = Object.Instantiate(spawnPrefab) as GameObject;
            spawned.transform.parent = transform;
            spawned.transform.position = brushObject.transform.position;
        }
        if (unpaintedShare < DoneShare)
        {
            renderer.material.SetFloat(GameNamesSteps.Properties.Finish, 1.0f);
            done = true;
        }
    }

    public void DestroyBrush()
    {
        Object.Destroy(brushObject);
    }
}
