// The serving scene's steps, in the order a meal goes through them.
public enum EatingStep
{
    WaitForBite = 0,
    Chewing = 1,
    Celebrate = 2,
    Done = 3,
}
