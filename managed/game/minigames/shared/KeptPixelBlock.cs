using HalvoEngine;

// A texture block read afresh into an array kept across calls, grown only for a larger block, so a
// painter's frame allocates nothing. Only the block's first width * height elements are the call's.
public static class KeptPixelBlock
{
    public static Color[] Read(Texture2D texture, int x, int y, int width, int height, Color[] kept)
    {
        int count = width * height;
        if (kept == null || kept.Length < count)
            kept = new Color[count];
        texture.GetPixels(x, y, width, height, kept);
        return kept;
    }
}
