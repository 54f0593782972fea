// The placement game's steps, in the order the controller runs them.
public enum PlacementGameStep
{
    WaitingForTool = 0,
    Clearing = 1,
    PlacingPiece = 2,
    OfferingItem = 3,
    WaitingForItem = 4,
    Counting = 5,
    Celebrating = 6,
    Finished = 7,
}
