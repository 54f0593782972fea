using HalvoEngine;

// A string in a bitmap font as one mesh of quads, one per glyph slot, with a fixed capacity. Setters only
// raise dirty bits; RebuildMesh redoes just what changed, and only the full build allocates.
public partial class TextMesh2D : MonoBehaviour
{
    public const int DirtyGeometry = 1;
    public const int DirtyColors = 2;
    public const int DirtyBuffers = 4;

    public FontData2D font;
    public string text = "";
    Vector3[] vertices;
    Vector2[] uvs;
    Vector2[] gradientUvSet;
    Color[] colors;
    Mesh mesh;
    MeshFilter meshFilter;
    public Color color = Color.white;
    public Color bottomColor = Color.white;
    public bool useBottomColor;
    public int gradientIndex;
    public TextAnchor2D anchor = TextAnchor2D.BottomLeft;
    public Vector3 glyphScale = new Vector3(1.0f, 1.0f, 1.0f);
    public bool useKerning;
    public int maxGlyphs = 16;
    public bool gradientCodes;
    public bool pixelScaleOnWake;
    public float letterSpacing;
    public float lineGap;
    int dirtyFlags = DirtyBuffers;

    public int DirtyFlags
    {
        get { return dirtyFlags; }
    }

    // The mesh the text owns (none before the first full build).
    public Mesh TextMesh
    {
        get { return mesh; }
    }

    public FontData2D Font
    {
        get { return font; }
        set { SetFont(value); }
    }

    public void SetFont(FontData2D newFont)
    {
        font = newFont;
        dirtyFlags |= DirtyGeometry;
        if (newFont == null)
            return;
        Renderer shown = GetComponent<Renderer>();
        if (shown != null && shown.sharedMaterial != newFont.atlasMaterial)
            shown.sharedMaterial = newFont.atlasMaterial;
    }

    public string Text
    {
        get { return text; }
        set { SetText(value); }
    }

    public void SetText(string newText)
    {
        text = newText;
        dirtyFlags |= DirtyGeometry;
    }

    public Color Color
    {
        get { return color; }
        set { SetColor(value); }
    }

    public void SetColor(Color newColor)
    {
        color = newColor;
        dirtyFlags |= DirtyColors;
    }

    public Color BottomColor
    {
        get { return bottomColor; }
        set
        {
            bottomColor = value;
            dirtyFlags |= DirtyColors;
        }
    }

    public bool UseBottomColor
    {
        get { return useBottomColor; }
        set
        {
            useBottomColor = value;
            dirtyFlags |= DirtyColors;
        }
    }

    public TextAnchor2D Anchor
    {
        get { return anchor; }
        set
        {
            anchor = value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public Vector3 GlyphScale
    {
        get { return glyphScale; }
        set
        {
            glyphScale = value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public bool UseKerning
    {
        get { return useKerning; }
        set
        {
            useKerning = value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public int MaxGlyphs
    {
        get { return maxGlyphs; }
        set
        {
            maxGlyphs = value;
            dirtyFlags |= DirtyBuffers;
            CheckCapacity();
        }
    }

    // Stored modulo the font's gradient columns, the remainder keeping the value's sign.
    public int GradientIndex
    {
        get { return gradientIndex; }
        set
        {
            gradientIndex = font != null ? value % GradientColumns() : value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public bool GradientCodes
    {
        get { return gradientCodes; }
        set
        {
            gradientCodes = value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public float LetterSpacing
    {
        get { return letterSpacing; }
        set
        {
            if (value == letterSpacing)
                return;
            letterSpacing = value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public float LineGap
    {
        get { return lineGap; }
        set
        {
            if (value == lineGap)
                return;
            lineGap = value;
            dirtyFlags |= DirtyGeometry;
        }
    }

    public bool GradientCodesEnabled()
    {
        return gradientCodes && font != null && font.hasGradients;
    }

    public virtual bool ReferencesFont(object any)
    {
        return true;
    }

    public virtual void RebuildAll()
    {
        BuildBuffers(true);
    }

    void Awake()
    {
        if (pixelScaleOnWake)
            ApplyPixelScale();
        dirtyFlags = DirtyBuffers;
        BuildBuffers();
    }

    void OnDestroy()
    {
        if (meshFilter == null)
            meshFilter = GetComponent<MeshFilter>();
        if (meshFilter == null)
            return;
        mesh = meshFilter.sharedMesh;
        if (mesh != null)
        {
            DestroyImmediate(mesh, true);
            meshFilter.sharedMesh = null;
        }
    }

    // A negative capacity would size the buffers below zero: it is taken as 0, with a warning.
    void CheckCapacity()
    {
        if (maxGlyphs >= 0)
            return;
        Debug.LogWarning(string.Format(KitNames.TextNegativeCapacityText, name, maxGlyphs));
        maxGlyphs = 0;
    }

    // A font claiming fewer than one gradient column has one.
    int GradientColumns()
    {
        return font != null && font.gradientColumns >= 1 ? font.gradientColumns : 1;
    }

    public void BuildBuffers(bool force)
    {
        if (force)
            dirtyFlags |= DirtyBuffers;
        BuildBuffers();
    }

    public void BuildBuffers()
    {
        if (font == null || ((dirtyFlags & DirtyBuffers) == 0 && mesh != null))
            return;
        font.BuildGlyphMap();
        CheckCapacity();
        int vertexCount = 4 * maxGlyphs;
        vertices = new Vector3[vertexCount];
        uvs = new Vector2[vertexCount];
        colors = new Color[vertexCount];
        gradientUvSet = font.hasGradients ? new Vector2[vertexCount] : null;
        var triangles = new int[6 * maxGlyphs];

        int placed = LayoutGlyphs();
        ClearSlotsFrom(placed, true);
        FillColors();
        for (int g = 0; g < maxGlyphs; ++g)
        {
            int v = 4 * g;
            int t = 6 * g;
            triangles[t] = v;
            triangles[t + 1] = v + 1;
            triangles[t + 2] = v + 3;
            triangles[t + 3] = v + 2;
            triangles[t + 4] = v;
            triangles[t + 5] = v + 3;
        }

        if (mesh == null)
        {
            if (meshFilter == null)
                meshFilter = GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = gameObject.AddComponent<MeshFilter>();
            mesh = new Mesh();
            meshFilter.mesh = mesh;
        }
        else if (mesh.vertexCount != vertexCount)
        {
            // The old triangles may point past the new vertices: start the mesh afresh.
            mesh.Clear();
        }
        mesh.vertices = vertices;
        mesh.uv = uvs;
        if (gradientUvSet != null)
            mesh.uv2 = gradientUvSet;
        mesh.triangles = triangles;
        mesh.colors = colors;
        mesh.RecalculateBounds();
        dirtyFlags = 0;
    }

    public void RebuildMesh()
    {
        // Without a font there is nothing to lay out; the dirty bits wait for one.
        if (font == null)
            return;
        font.BuildGlyphMap();
        if ((dirtyFlags & DirtyBuffers) != 0 || mesh == null || !BuffersFit())
        {
            dirtyFlags |= DirtyBuffers;
            BuildBuffers();
            return;
        }
        if ((dirtyFlags & DirtyGeometry) != 0)
        {
            int placed = LayoutGlyphs();
            ClearSlotsFrom(placed, false);
            mesh.vertices = vertices;
            mesh.uv = uvs;
            if (gradientUvSet != null)
                mesh.uv2 = gradientUvSet;
        }
        if ((dirtyFlags & DirtyColors) != 0)
        {
            FillColors();
            mesh.colors = colors;
        }
        dirtyFlags = 0;
    }

    // The buffers of the last full build still match the capacity and the font's gradients (a field set
    // directly or another font can change either without the buffers bit).
    bool BuffersFit()
    {
        int vertexCount = 4 * maxGlyphs;
        if (vertices == null || vertices.Length != vertexCount || uvs.Length != vertexCount || colors.Length != vertexCount)
            return false;
        if (font.hasGradients)
            return gradientUvSet != null && gradientUvSet.Length == vertexCount;
        return true;
    }

    void ClearSlotsFrom(int placed, bool texture)
    {
        Vector3 origin = new Vector3(0.0f, 0.0f, 0.0f);
        Vector2 zero = new Vector2(0.0f, 0.0f);
        for (int v = 4 * placed; v < vertices.Length; ++v)
        {
            vertices[v] = origin;
            if (texture)
            {
                uvs[v] = zero;
                if (gradientUvSet != null)
                    gradientUvSet[v] = zero;
            }
        }
    }

    void FillColors()
    {
        Color bottom = useBottomColor ? bottomColor : color;
        for (int v = 0; v + 3 < colors.Length; v += 4)
        {
            colors[v] = color;
            colors[v + 1] = color;
            colors[v + 2] = bottom;
            colors[v + 3] = bottom;
        }
    }
}
