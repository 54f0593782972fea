// The decorate-and-bake scene's steps.
public enum PlacementStep
{
    WaitLanding = 0,
    WaitDecorated = 1,
    Baking = 2,
    Delivering = 3,
    AllDone = 4,
    Finished = 5,
}
