using HalvoEngine;

// Laying glyphs out, measuring and counting them, and sizing the text to screen pixels.
public partial class TextMesh2D
{
    const int Newline = 10;
    const int GradientMark = 94;
    const int DigitZero = 48;

    float LineAdvance()
    {
        return (font.lineAdvance + lineGap) * glyphScale.y;
    }

    float KerningAfter(string source, int i)
    {
        if (!useKerning || i + 1 >= source.Length)
            return 0.0f;
        return font.KerningOffset(source[i], source[i + 1]) * glyphScale.x;
    }

    // Places the glyphs of `text` in the slots from 0 and answers how many it placed.
    public int LayoutGlyphs()
    {
        string source = text ?? "";
        int columns = GradientColumns();
        bool codes = GradientCodesEnabled();
        bool gradients = font.hasGradients && gradientUvSet != null;
        Vector2 gradientOffset = new Vector2((float)gradientIndex / columns, 0.0f);
        float lineAdvance = LineAdvance();
        Vector2 measured = MeasureText(source);
        float y0 = VerticalOffset(measured.y, lineAdvance);
        int capacity = vertices != null ? vertices.Length / 4 : 0;
        int limit = maxGlyphs < capacity ? maxGlyphs : capacity;

        float penX = 0.0f;
        float penY = 0.0f;
        int count = 0;
        int lineStart = 0;
        for (int i = 0; i < source.Length && count < limit; ++i)
        {
            FontChar2D glyph;
            int code = font.LookUp(source[i], out glyph);
            if (code == Newline)
            {
                CloseLine(lineStart, count, penX);
                lineStart = count;
                penX = 0.0f;
                penY -= lineAdvance;
                continue;
            }
            if (codes && code == GradientMark && i + 1 < source.Length)
            {
                ++i;
                if (source[i] != GradientMark)
                {
                    gradientOffset = new Vector2((float)(source[i] - DigitZero) / columns, 0.0f);
                    continue;
                }
            }
            PlaceGlyph(count, glyph, penX, y0 + penY, gradients, gradientOffset);
            float advance = glyph != null ? glyph.advance : 0.0f;
            penX += (advance + letterSpacing) * glyphScale.x;
            penX += KerningAfter(source, i);
            ++count;
        }
        CloseLine(lineStart, count, penX);
        return count;
    }

    void PlaceGlyph(int slot, FontChar2D glyph, float penX, float penY, bool gradients, Vector2 gradientOffset)
    {
        int v = 4 * slot;
        if (glyph == null)
        {
            // A font without even glyph 0: the slot stays an empty quad at the pen.
            Vector3 pen = new Vector3(penX, penY, 0.0f);
            Vector2 none = new Vector2(0.0f, 0.0f);
            for (int k = 0; k < 4; ++k)
            {
                vertices[v + k] = pen;
                uvs[v + k] = none;
                if (gradients)
                    gradientUvSet[v + k] = gradientOffset;
            }
            return;
        }
        float left = penX + glyph.topLeft.x * glyphScale.x;
        float right = penX + glyph.bottomRight.x * glyphScale.x;
        float top = penY + glyph.topLeft.y * glyphScale.y;
        float bottom = penY + glyph.bottomRight.y * glyphScale.y;
        vertices[v] = new Vector3(left, top, 0.0f);
        vertices[v + 1] = new Vector3(right, top, 0.0f);
        vertices[v + 2] = new Vector3(left, bottom, 0.0f);
        vertices[v + 3] = new Vector3(right, bottom, 0.0f);

        Vector3 uvTopLeft = glyph.uvTopLeft;
        Vector3 uvBottomRight = glyph.uvBottomRight;
        if (glyph.transposed)
        {
            uvs[v] = new Vector2(uvBottomRight.x, uvBottomRight.y);
            uvs[v + 3] = new Vector2(uvTopLeft.x, uvTopLeft.y);
        }
        else
        {
            uvs[v] = new Vector2(uvTopLeft.x, uvTopLeft.y);
            uvs[v + 3] = new Vector2(uvBottomRight.x, uvBottomRight.y);
        }
        uvs[v + 1] = new Vector2(uvBottomRight.x, uvTopLeft.y);
        uvs[v + 2] = new Vector2(uvTopLeft.x, uvBottomRight.y);

        if (gradients)
        {
            Vector2[] corners = glyph.gradientCorners;
            for (int k = 0; k < 4; ++k)
                gradientUvSet[v + k] = corners != null && k < corners.Length ? gradientOffset + corners[k] : gradientOffset;
        }
    }

    void CloseLine(int lineStart, int count, float width)
    {
        if (lineStart == count)
            return;
        float shift = HorizontalOffset(width);
        if (shift == 0.0f)
            return;
        for (int v = 4 * lineStart; v < 4 * count; ++v)
            vertices[v].x += shift;
    }

    float HorizontalOffset(float width)
    {
        int value = (int)anchor;
        if (value < 0 || value > 8)
            return 0.0f;
        switch (value % 3)
        {
            case 1:
                return -width / 2.0f;
            case 2:
                return -width;
            default:
                return 0.0f;
        }
    }

    float VerticalOffset(float height, float lineAdvance)
    {
        int value = (int)anchor;
        if (value < 0 || value > 8)
            return -lineAdvance;
        switch (value / 3)
        {
            case 1:
                return -height / 2.0f - lineAdvance;
            case 2:
                return -height - lineAdvance;
            default:
                return -lineAdvance;
        }
    }

    // The widest line's width and the (negative) height of the text, within the glyph capacity.
    public Vector2 MeasureText(string source)
    {
        if (font == null || source == null)
            return new Vector2(0.0f, 0.0f);
        font.BuildGlyphMap();
        bool codes = GradientCodesEnabled();
        float lineAdvance = LineAdvance();
        float width = 0.0f;
        float widest = 0.0f;
        float y = 0.0f;
        int count = 0;
        for (int i = 0; i < source.Length && count < maxGlyphs; ++i)
        {
            if (source[i] == Newline)
            {
                widest = width > widest ? width : widest;
                width = 0.0f;
                y -= lineAdvance;
                continue;
            }
            if (codes && source[i] == GradientMark && i + 1 < source.Length)
            {
                ++i;
                if (source[i] != GradientMark)
                    continue;
            }
            FontChar2D glyph;
            font.LookUp(source[i], out glyph);
            float advance = glyph != null ? glyph.advance : 0.0f;
            width += (advance + letterSpacing) * glyphScale.x;
            width += KerningAfter(source, i);
            ++count;
        }
        return new Vector2(width > widest ? width : widest, y - lineAdvance);
    }

    public int CountVisibleGlyphs()
    {
        return CountGlyphs(maxGlyphs);
    }

    public int CountAllGlyphs()
    {
        return CountGlyphs(int.MaxValue);
    }

    int CountGlyphs(int limit)
    {
        if (font == null || text == null)
            return 0;
        font.BuildGlyphMap();
        bool codes = GradientCodesEnabled();
        int count = 0;
        for (int i = 0; i < text.Length && count < limit; ++i)
        {
            FontChar2D glyph;
            int code = font.LookUp(text[i], out glyph);
            if (code == Newline)
                continue;
            if (codes && code == GradientMark && i + 1 < text.Length)
            {
                ++i;
                if (text[i] != GradientMark)
                    continue;
            }
            ++count;
        }
        return count;
    }

    // Sizes the glyphs so the font's texels match screen pixels, keeping the signs of the glyph scale.
    public void ApplyPixelScale()
    {
        float s = 1.0f;
        PixelScaleReference2D reference = PixelScaleReference2D.Instance;
        Camera main;
        if (reference != null)
        {
            s = reference.IsOrthographic()
                ? reference.baseScale
                : reference.baseScale + reference.scalePerDepth * transform.position.z;
        }
        else if (PixelCamera2D.Instance != null)
        {
            if (font == null)
            {
                Debug.LogError(KitNames.TextPixelScaleNoFontText + name);
            }
            else
            {
                if (font.pixelScaleVersion < 1)
                    Debug.LogError(string.Format(KitNames.TextPixelScaleVersionText, name, font.name));
                s = font.scaleFactor * font.scaleMultiplier;
            }
        }
        else if ((main = Camera.main) != null)
        {
            s = main.orthographic
                ? main.orthographicSize
                : PixelScaleReference2D.PerspectiveScale(main.fieldOfView,
                      transform.position.z - main.transform.position.z);
        }
        glyphScale = new Vector3(Mathf.Sign(glyphScale.x) * s, Mathf.Sign(glyphScale.y) * s,
            Mathf.Sign(glyphScale.z) * s);
        dirtyFlags |= DirtyGeometry;
    }
}
