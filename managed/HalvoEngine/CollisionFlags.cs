namespace HalvoEngine
{
    // Where the last Move of a character controller touched something.
    public enum CollisionFlags
    {
        None = 0,
        Sides = 1,
        Above = 2,
        Below = 4,
    }
}
