using System.Collections.Generic;
using HalvoEngine;

// The collection-sprite family in the sample level, built at start far from the 3D scene and drawn by a
// pixel camera of its own over a dark panel low on the right of the screen: a two-definition sprite sheet
// over the sample checker with a mesh sprite showing definition 1, a bitmap text whose font is filled from
// the built-in font's character info, a stretched bar, and a quad whose texture the byte loader decodes.
// Every object is made inactive and woken once its fields are set. tools/SampleData/SampleSprites2D.h holds
// the same layout for the screenshot check.
public class SampleSprites2D : MonoBehaviour
{
    // Far from everything the scene's own cameras see.
    static readonly Vector3 Origin = new Vector3(10000.0f, 0.0f, 0.0f);
    const float CameraDistance = 1500.0f;
    // The panel, in screen pixels from the bottom left; everything else from the panel's corner.
    const float PanelLeft = 440.0f;
    const float PanelBottom = 8.0f;
    const float PanelWidth = 320.0f;
    const float PanelHeight = 148.0f;
    static readonly Color32 PanelColor = new Color32(40, 20, 60, 255);
    // Definition 1: texels 24 to 56 by 8 to 40 of the 64-texel checker, three pixels a texel.
    const float SpriteLeft = 8.0f;
    const float SpriteBottom = 8.0f;
    const float SpriteSize = 96.0f;
    const float CheckerSize = 64.0f;
    static readonly Rect DefinitionTexels = new Rect(24.0f, 8.0f, 32.0f, 32.0f);
    // The bar: 200 pixels long as authored, shown at half its extent.
    const float BarLeft = 116.0f;
    const float BarBottom = 8.0f;
    const float BarLength = 200.0f;
    const float BarThickness = 16.0f;
    const float BarExtent = 0.5f;
    static readonly Color32 BarColor = new Color32(240, 120, 20, 255);
    // The text's pen on the panel and its glyph scale.
    const string Text = "HALVO 42";
    const float TextLeft = 116.0f;
    // The font's quads hang below the pen (its line's top), so the pen sits above them.
    const float TextBaseline = 76.0f;
    const float TextScale = 2.0f;
    // The decoded picture's quad.
    const string PictureMaterialName = "Sprites2DPicture";
    const float PictureLeft = 116.0f;
    const float PictureBottom = 92.0f;
    const float PictureWidth = 120.0f;
    const float PictureHeight = 48.0f;
    const string LogPrefix = "SampleSprites2D: ";

    Font builtinFont;
    FontData2D fontData;
    TextMesh2D textMesh;

    void Start()
    {
        var cameraObject = new GameObject("Sprites 2D Camera");
        cameraObject.SetActive(false);
        // Far back, so the transparent queue's back-to-front order follows depth, not the distance across
        // the screen: the panel draws first.
        cameraObject.transform.position = Origin + new Vector3(0.0f, 0.0f, -CameraDistance);
        Camera view = cameraObject.AddComponent<Camera>();
        view.clearFlags = CameraClearFlags.Depth;
        view.depth = 10.0f;
        // The pixel projection keeps depths within its range from near x far - (far - near) / 2 on.
        view.nearClipPlane = 1.0f;
        view.farClipPlane = 2000.0f;
        cameraObject.AddComponent<PixelCamera2D>();
        cameraObject.SetActive(true);

        Quad("Sprites 2D Panel", PanelLeft, PanelBottom, PanelWidth, PanelHeight, 30.0f, SolidMaterial(PanelColor));
        MakeSprite();
        MakeBar();
        MakeText();
        MakePicture();
    }

    static Vector3 OnScreen(float x, float y, float depth)
    {
        return Origin + new Vector3(x, y, depth);
    }

    static Material SolidMaterial(Color32 color)
    {
        var texture = new Texture2D(2, 2);
        var pixels = new Color[4];
        for (int i = 0; i < pixels.Length; ++i)
            pixels[i] = color;
        texture.SetPixels(pixels);
        texture.Apply();
        var material = new Material(KitNames.SpriteShader);
        material.mainTexture = texture;
        return material;
    }

    // A quad of the size at the screen pixel, corners around it from the bottom left, white vertices.
    static GameObject Quad(string name, float x, float y, float width, float height, float depth, Material material)
    {
        var quad = new GameObject(name);
        quad.SetActive(false);
        quad.transform.position = OnScreen(x, y, depth);
        var mesh = new Mesh();
        mesh.vertices = new[]
        {
            new Vector3(0.0f, 0.0f, 0.0f), new Vector3(0.0f, height, 0.0f), new Vector3(width, height, 0.0f),
            new Vector3(width, 0.0f, 0.0f)
        };
        mesh.uv = new[] {new Vector2(0.0f, 0.0f), new Vector2(0.0f, 1.0f), new Vector2(1.0f, 1.0f), new Vector2(1.0f, 0.0f)};
        mesh.colors = new[] {Color.white, Color.white, Color.white, Color.white};
        mesh.triangles = new[] {0, 1, 2, 0, 2, 3};
        mesh.RecalculateBounds();
        quad.AddComponent<MeshFilter>().sharedMesh = mesh;
        quad.AddComponent<MeshRenderer>().sharedMaterial = material;
        quad.SetActive(true);
        return quad;
    }

    static SpriteDefinition2D Definition(string name, Material material, Rect texels)
    {
        var d = new SpriteDefinition2D();
        d.name = name;
        d.material = material;
        d.positions = new[]
        {
            new Vector3(0.0f, SpriteSize, 0.0f), new Vector3(SpriteSize, SpriteSize, 0.0f), new Vector3(0.0f, 0.0f, 0.0f),
            new Vector3(SpriteSize, 0.0f, 0.0f)
        };
        float u0 = texels.xMin / CheckerSize, u1 = texels.xMax / CheckerSize;
        float v0 = texels.yMin / CheckerSize, v1 = texels.yMax / CheckerSize;
        d.uvs = new[] {new Vector2(u0, v1), new Vector2(u1, v1), new Vector2(u0, v0), new Vector2(u1, v0)};
        d.bounds = new[] {new Vector3(SpriteSize / 2.0f, SpriteSize / 2.0f, 0.0f), new Vector3(SpriteSize, SpriteSize, 0.0f)};
        d.untrimmedBounds = d.bounds;
        return d;
    }

    void MakeSprite()
    {
        Texture checker = Resources.Load("SampleChecker", typeof(Texture2D)) as Texture2D;
        var material = new Material(KitNames.SpriteShader);
        material.mainTexture = checker;
        var sheetObject = new GameObject("Sprites 2D Sheet");
        sheetObject.SetActive(false);
        SpriteSheet2D sheet = sheetObject.AddComponent<SpriteSheet2D>();
        sheet.definitions = new[]
        {
            Definition("whole checker", material, new Rect(0.0f, 0.0f, CheckerSize, CheckerSize)),
            Definition("checker corner", material, DefinitionTexels)
        };
        sheet.materials = new[] {material};
        sheetObject.SetActive(true);

        var spriteObject = new GameObject("Sprites 2D Sprite");
        spriteObject.SetActive(false);
        spriteObject.transform.position = OnScreen(PanelLeft + SpriteLeft, PanelBottom + SpriteBottom, 10.0f);
        spriteObject.AddComponent<MeshFilter>();
        spriteObject.AddComponent<MeshRenderer>();
        MeshSprite2D sprite = spriteObject.AddComponent<MeshSprite2D>();
        sprite.collection = sheet;
        sprite.spriteId = sheet.GetSpriteIndex("checker corner");
        spriteObject.SetActive(true);
        Debug.Log(LogPrefix + "sprite shows definition " + sprite.SpriteId + " of " + sheet.Count);
    }

    void MakeBar()
    {
        GameObject bar = Quad("Sprites 2D Bar", PanelLeft + BarLeft, PanelBottom + BarBottom, BarLength, BarThickness,
            10.0f, SolidMaterial(BarColor));
        bar.SetActive(false);
        MeshStretcher stretcher = bar.AddComponent<MeshStretcher>();
        stretcher.stretchVertically = false;
        bar.SetActive(true);
        stretcher.SetExtent(BarExtent);
        Bounds bounds = stretcher.mesh.bounds;
        Debug.Log(LogPrefix + "bar " + Mathf.RoundToInt(bounds.size.x) + " of " + BarLength + " pixels");
    }

    void MakeText()
    {
        TextMesh label = FindObjectOfType(typeof(TextMesh)) as TextMesh;
        builtinFont = label != null ? label.font : null;
        if (builtinFont == null)
        {
            Debug.Log(LogPrefix + "no built-in font to draw the text with");
            return;
        }
        var fontObject = new GameObject("Sprites 2D Font");
        fontObject.SetActive(false);
        fontData = fontObject.AddComponent<FontData2D>();
        fontData.atlasMaterial = builtinFont.material;
        fontData.pixelScaleVersion = 1;
        FillGlyphs();
        fontObject.SetActive(true);
        // A grown font texture moves the glyphs: they are read again and the text rebuilt.
        builtinFont.textureRebuildCallback += Refill;

        var textObject = new GameObject("Sprites 2D Text");
        textObject.SetActive(false);
        textObject.transform.position = OnScreen(PanelLeft + TextLeft, PanelBottom + TextBaseline, 10.0f);
        textObject.AddComponent<MeshFilter>();
        textObject.AddComponent<MeshRenderer>();
        textMesh = textObject.AddComponent<TextMesh2D>();
        textMesh.SetFont(fontData);
        textMesh.text = Text;
        textMesh.maxGlyphs = Text.Length;
        textMesh.glyphScale = new Vector3(TextScale, TextScale, 1.0f);
        textObject.SetActive(true);
        LogTextBox();
    }

    // Glyph quads straight from the character info, each code at its index.
    void FillGlyphs()
    {
        builtinFont.RequestCharactersInTexture(Text);
        var glyphs = new FontChar2D[128];
        float lineAdvance = 0.0f;
        for (int i = 0; i < Text.Length; ++i)
        {
            CharacterInfo info;
            if (!builtinFont.GetCharacterInfo(Text[i], out info))
                continue;
            // The character info's quad runs from its top left (y up, height below 0); its texture rectangle
            // from the glyph's bottom (v up, height below 0 too). A flipped glyph is stored transposed, which
            // the corner table undoes from the same two corners.
            var glyph = new FontChar2D();
            glyph.topLeft = new Vector3(info.vert.x, info.vert.y, 0.0f);
            glyph.bottomRight = new Vector3(info.vert.x + info.vert.width, info.vert.y + info.vert.height, 0.0f);
            glyph.advance = info.width;
            glyph.transposed = info.flipped;
            glyph.uvTopLeft = new Vector3(info.uv.x, info.uv.y + info.uv.height, 0.0f);
            glyph.uvBottomRight = new Vector3(info.uv.x + info.uv.width, info.uv.y, 0.0f);
            glyphs[Text[i]] = glyph;
            lineAdvance = Mathf.Max(lineAdvance, info.size);
        }
        glyphs[0] = glyphs[' '];
        fontData.glyphs = glyphs;
        fontData.lineAdvance = lineAdvance;
    }

    void Refill()
    {
        if (fontData == null || textMesh == null)
            return;
        FillGlyphs();
        textMesh.RebuildAll();
    }

    // The box the glyphs must keep inside, worked out from the character info alone, in screen pixels.
    void LogTextBox()
    {
        float pen = 0.0f;
        float left = float.MaxValue, right = float.MinValue, bottom = float.MaxValue, top = float.MinValue;
        for (int i = 0; i < Text.Length; ++i)
        {
            CharacterInfo info;
            if (!builtinFont.GetCharacterInfo(Text[i], out info))
                continue;
            if (info.vert.width != 0.0f && info.vert.height != 0.0f)
            {
                float x0 = info.vert.x, x1 = info.vert.x + info.vert.width;
                float y0 = info.vert.y, y1 = info.vert.y + info.vert.height;
                left = Mathf.Min(left, pen + Mathf.Min(x0, x1) * TextScale);
                right = Mathf.Max(right, pen + Mathf.Max(x0, x1) * TextScale);
                bottom = Mathf.Min(bottom, Mathf.Min(y0, y1) * TextScale);
                top = Mathf.Max(top, Mathf.Max(y0, y1) * TextScale);
            }
            pen += info.width * TextScale;
        }
        float x = PanelLeft + TextLeft;
        float y = PanelBottom + TextBaseline;
        Debug.Log(LogPrefix + "text box " + (int)System.Math.Floor(x + left) + " " + (int)System.Math.Floor(y + bottom) + " " +
                  (int)System.Math.Ceiling(x + right) + " " + (int)System.Math.Ceiling(y + top) + ", " + textMesh.CountVisibleGlyphs() +
                  " glyphs");
    }

    void MakePicture()
    {
        var material = new Material(KitNames.SpriteShader);
        material.name = PictureMaterialName;
        Quad("Sprites 2D Picture", PanelLeft + PictureLeft, PanelBottom + PictureBottom, PictureWidth, PictureHeight,
            10.0f, material);
        var loaderObject = new GameObject("Sprites 2D Loader");
        loaderObject.SetActive(false);
        BytesTextureLoader loader = loaderObject.AddComponent<BytesTextureLoader>();
        loader.materials = new List<Material> {material};
        loaderObject.SetActive(true);
    }
}
