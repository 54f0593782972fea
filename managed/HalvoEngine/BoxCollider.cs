namespace HalvoEngine
{
    public sealed class BoxCollider : Collider
    {
    }
}
