using HalvoEngine;

// Takes the camera to the home area: the page's decorations come back, the first music plays and the
// scroller is free again.
public class HomePageButton : PageButton
{
    protected override string MarkerName { get { return GameNamesFloorExtras.Children.HomeMarker; } }
    protected override bool ShowsDecor { get { return true; } }
    protected override SoundBehavior.SoundEnum Music { get { return SoundBehavior.FirstMusic; } }
    protected override bool LocksScroller { get { return false; } }
}
