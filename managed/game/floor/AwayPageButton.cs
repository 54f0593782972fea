using HalvoEngine;

// Takes the camera to the away area of the floor: the page's decorations go, the second music plays and
// the scroller stays locked.
public class AwayPageButton : PageButton
{
    protected override string MarkerName { get { return GameNamesFloorExtras.Children.AwayMarker; } }
    protected override bool ShowsDecor { get { return false; } }
    protected override SoundBehavior.SoundEnum Music { get { return SoundBehavior.SecondMusic; } }
    protected override bool LocksScroller { get { return true; } }
}
