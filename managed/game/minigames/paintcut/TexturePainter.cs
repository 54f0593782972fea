using HalvoEngine;

// Lets the player colour an object in: while the button is held, the paintable pixels of the object's
// texture under a brush centred on a named object turn from the unpainted to the paint colour. It counts
// what is left and is done once less than 2 percent of the paintable area remains.
public class TexturePainter : MonoBehaviour
{
    const float DoneShare = 0.02f;
    const SoundBehavior.SoundEnum PaintSound = SoundBehavior.SoundEnum.Sound11;
    const SoundBehavior.SoundEnum DoneSound = SoundBehavior.SoundEnum.Sound15;

    public Texture2D paintTexture;
    public Texture2D maskTexture;
    public Texture2D brushTexture;
    public SoundBehavior sound;
    public Color[] brushPixels;
    public Color[] areaPixels;
    public GameObject brushObject;
    public string brushObjectName;
    public Bounds paintBounds;
    public int paintableCount;
    public int unpaintedCount;
    public float unpaintedShare = 1.0f;
    public Color unpaintedColor;
    public Color paintColor;
    public bool done;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        done = false;
        brushObject = GameObject.Find(brushObjectName);
        Material material = renderer.material;
        paintTexture = material.GetTexture(GameNamesPaintCut.Textures.Paint) as Texture2D;
        maskTexture = material.GetTexture(GameNamesPaintCut.Textures.Mask) as Texture2D;
        brushTexture = material.GetTexture(GameNamesPaintCut.Textures.Brush) as Texture2D;
        unpaintedColor = new Color(0.0f, 0.0f, 0.0f, 1.0f);
        paintColor = new Color(1.0f, 0.0f, 0.0f, 1.0f);
        // A painter over textures it cannot paint would throw on every held frame (or read a mask outside its
        // pixels): it says why once and stays off, never done.
        if (!TexturesUsable())
        {
            enabled = false;
            return;
        }
        MarkPaintableArea();
        paintBounds = renderer.bounds;
    }

    public void Update()
    {
        if (!Input.GetMouseButton(0) || brushObject == null)
            return;
        paintBounds = renderer.bounds;
        Vector3 b = brushObject.transform.position;
        Vector3 c = paintBounds.center;
        Vector3 s = paintBounds.size;
        if (Mathf.Abs(c.x - b.x) < s.x / 2.0f && Mathf.Abs(c.y - b.y) < s.y / 2.0f)
            PaintUnder(b, c, s);
        if (unpaintedShare < DoneShare)
        {
            sound.PlayOneShot(DoneSound);
            done = true;
        }
    }

    // Turns the texels outside the mask's area to the paint colour and those inside to the unpainted colour,
    // counts the area and applies the texture.
    public void MarkPaintableArea()
    {
        paintableCount = 0;
        int width = paintTexture.width;
        int height = paintTexture.height;
        for (int x = 0; x < width; ++x)
        {
            for (int y = 0; y < height; ++y)
            {
                // Outside the area counts as painted.
                if (maskTexture.GetPixel(x, y).a == 0.0f)
                {
                    paintTexture.SetPixel(x, y, paintColor);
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
        paintTexture.Apply();
    }

    // Paints the block of the texture under the brush centred at b, over bounds of centre c and size s.
    void PaintUnder(Vector3 b, Vector3 c, Vector3 s)
    {
        float u = Mathf.Abs((c.x - s.x / 2.0f) - b.x) / s.x;
        float v = 1.0f - Mathf.Abs((c.y + s.y / 2.0f) - b.y) / s.y;
        int px = (int)(paintTexture.width * u);
        int py = (int)(paintTexture.height * v);
        if (PaintBlock(px, py) > 0 && !sound.IsPlaying())
            sound.Play(PaintSound);
    }

    // Paints the unpainted texels under the brush's block centred at texel (px, py), clipped to the texture;
    // answers how many it painted (the texture is only written and applied when some were).
    public int PaintBlock(int px, int py)
    {
        int width = paintTexture.width;
        int height = paintTexture.height;
        int brushWidth = brushTexture.width;
        int brushHeight = brushTexture.height;
        int x0 = px - brushWidth / 2;
        int x1 = px + brushWidth / 2;
        int y0 = py - brushHeight / 2;
        int y1 = py + brushHeight / 2;
        if (x0 < 0)
            x0 = 0;
        if (y0 < 0)
            y0 = 0;
        if (x1 > width)
            x1 = width;
        if (y1 > height)
            y1 = height;
        int w = x1 - x0;
        int h = y1 - y0;
        if (w <= 0 || h <= 0)
            return 0;
        // Both blocks are read afresh into kept arrays: a paint allocates nothing.
        int count = w * h;
        areaPixels = KeptPixelBlock.Read(paintTexture, x0, y0, w, h, areaPixels);
        // A clipped block takes the brush's upper right part of its size.
        brushPixels = KeptPixelBlock.Read(brushTexture, brushWidth - w, brushHeight - h, w, h, brushPixels);
        int painted = 0;
        for (int i = 0; i < count; ++i)
        {
            if (brushPixels[i].b > 0.0f && areaPixels[i] == unpaintedColor)
            {
                areaPixels[i] = paintColor;
                ++painted;
            }
        }
        if (painted == 0)
            return 0;
        unpaintedCount -= painted;
        paintTexture.SetPixels(x0, y0, w, h, areaPixels);
        unpaintedShare = (float)unpaintedCount / (float)paintableCount;
        paintTexture.Apply();
        return painted;
    }

    bool TexturesUsable()
    {
        if (!Readable(paintTexture, GameNamesPaintCut.Textures.Paint) || !Readable(maskTexture, GameNamesPaintCut.Textures.Mask) ||
            !Readable(brushTexture, GameNamesPaintCut.Textures.Brush))
            return false;
        if (maskTexture.width < paintTexture.width || maskTexture.height < paintTexture.height)
        {
            Debug.LogError(GameNamesPaintCut.Logs.PainterSmallMask + name + GameNamesPaintCut.Logs.PainterSmallMaskEnd +
                           GameNamesPaintCut.Logs.PainterOff);
            return false;
        }
        return true;
    }

    bool Readable(Texture2D texture, string property)
    {
        bool readable = texture != null && texture.width > 0 && texture.height > 0;
        if (readable)
        {
            try
            {
                texture.GetPixel(0, 0);
            }
            catch (HalvoException)
            {
                readable = false;
            }
        }
        if (!readable)
            Debug.LogError(GameNamesPaintCut.Logs.PainterNoTexture + name + GameNamesPaintCut.Logs.PainterNoTextureEnd + property +
                           GameNamesPaintCut.Logs.PainterOff);
        return readable;
    }
}
