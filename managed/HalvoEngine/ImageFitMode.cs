namespace HalvoEngine
{
    // How DrawTexture fits an image into its rectangle.
    public enum ImageFitMode
    {
        // The whole image over the whole rectangle.
        Stretch = 0,
        // Keeps its aspect and covers the rectangle; the overhang is cut equally on both sides.
        CropToFill = 1,
        // Keeps its aspect and fits inside the rectangle, centred.
        FitInside = 2,
    }
}
