// Which collider a sprite of a collection keeps on its game object.
public enum ColliderKind2D
{
    Untouched = 0,
    Disabled = 1,
    BoxShape = 2,
    MeshShape = 3
}
