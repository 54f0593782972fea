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

    // Places the glyphs of `text` in the slots from 0 and answers how many it placed. The hot loop of every
    // text change: locals over fields, and an array font's lookup done in place.
    public int LayoutGlyphs()
    {
        if (font == null || vertices == null)
            return 0;
        string source = text ?? "";
        int columns = GradientColumns();
        bool codes = GradientCodesEnabled();
        bool gradients = font.hasGradients && gradientUvSet != null;
        float gradientX = (float)gradientIndex / columns;
        float lineAdvance = LineAdvance();
        float y0 = VerticalOffset(MeasureHeight(source, lineAdvance, codes), lineAdvance);
        int capacity = vertices.Length / 4;
        int limit = maxGlyphs < capacity ? maxGlyphs : capacity;
        float sx = glyphScale.x;
        float sy = glyphScale.y;
        float spacing = letterSpacing;
        bool kerning = useKerning;
        bool mapped = font.useGlyphMap;
        FontChar2D[] array = mapped ? null : font.glyphs;
        int arrayLength = array != null ? array.Length : 0;
        Vector3[] vertexArray = vertices;
        Vector2[] uvArray = uvs;

        float penX = 0.0f;
        float penY = y0;
        int count = 0;
        int lineStart = 0;
        int length = source.Length;
        for (int i = 0; i < length && count < limit; ++i)
        {
            FontChar2D glyph;
            int code = source[i];
            if (mapped)
            {
                code = font.LookUp(code, out glyph);
            }
            else
            {
                if (code >= arrayLength)
                    code = 0;
                glyph = code < arrayLength ? array[code] : null;
            }
            if (code == Newline)
            {
                CloseLine(lineStart, count, penX);
                lineStart = count;
                penX = 0.0f;
                penY -= lineAdvance;
                continue;
            }
            if (codes && code == GradientMark && i + 1 < length)
            {
                ++i;
                if (source[i] != GradientMark)
                {
                    gradientX = (float)(source[i] - DigitZero) / columns;
                    continue;
                }
            }
            int v = 4 * count;
            if (glyph == null)
            {
                PlaceEmpty(v, penX, penY, gradients, gradientX);
            }
            else
            {
                float left = penX + glyph.topLeft.x * sx;
                float right = penX + glyph.bottomRight.x * sx;
                float top = penY + glyph.topLeft.y * sy;
                float bottom = penY + glyph.bottomRight.y * sy;
                vertexArray[v] = new Vector3(left, top, 0.0f);
                vertexArray[v + 1] = new Vector3(right, top, 0.0f);
                vertexArray[v + 2] = new Vector3(left, bottom, 0.0f);
                vertexArray[v + 3] = new Vector3(right, bottom, 0.0f);
                float u0 = glyph.uvTopLeft.x, v0 = glyph.uvTopLeft.y;
                float u1 = glyph.uvBottomRight.x, v1 = glyph.uvBottomRight.y;
                if (glyph.transposed)
                {
                    uvArray[v] = new Vector2(u1, v1);
                    uvArray[v + 3] = new Vector2(u0, v0);
                }
                else
                {
                    uvArray[v] = new Vector2(u0, v0);
                    uvArray[v + 3] = new Vector2(u1, v1);
                }
                uvArray[v + 1] = new Vector2(u1, v0);
                uvArray[v + 2] = new Vector2(u0, v1);
                if (gradients)
                    PlaceGradient(v, glyph, gradientX);
            }
            float advance = glyph != null ? glyph.advance : 0.0f;
            penX += (advance + spacing) * sx;
            if (kerning && i + 1 < length)
                penX += font.KerningOffset(source[i], source[i + 1]) * sx;
            ++count;
        }
        CloseLine(lineStart, count, penX);
        return count;
    }

    // A font without even glyph 0: the slot stays an empty quad at the pen.
    void PlaceEmpty(int v, float penX, float penY, bool gradients, float gradientX)
    {
        Vector3 pen = new Vector3(penX, penY, 0.0f);
        Vector2 none = new Vector2(0.0f, 0.0f);
        for (int k = 0; k < 4; ++k)
        {
            vertices[v + k] = pen;
            uvs[v + k] = none;
            if (gradients)
                gradientUvSet[v + k] = new Vector2(gradientX, 0.0f);
        }
    }

    void PlaceGradient(int v, FontChar2D glyph, float gradientX)
    {
        Vector2 offset = new Vector2(gradientX, 0.0f);
        Vector2[] corners = glyph.gradientCorners;
        for (int k = 0; k < 4; ++k)
            gradientUvSet[v + k] = corners != null && k < corners.Length ? offset + corners[k] : offset;
    }

    // The measured height alone (MeasureText's y): the lines the measure's walk passes, which needs no
    // glyph of the font.
    float MeasureHeight(string source, float lineAdvance, bool codes)
    {
        float y = 0.0f;
        int count = 0;
        int length = source.Length;
        for (int i = 0; i < length && count < maxGlyphs; ++i)
        {
            char c = source[i];
            if (c == Newline)
            {
                y -= lineAdvance;
                continue;
            }
            if (codes && c == GradientMark && i + 1 < length)
            {
                ++i;
                if (source[i] != GradientMark)
                    continue;
            }
            ++count;
        }
        return y - lineAdvance;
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
