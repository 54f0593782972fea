using HalvoEngine;

// The builder that draws many managed sprites as one shared mesh. What the sprites and their quads use of
// it lives here: the change flags the quads raise and the three sprite operations.
public partial class SpriteMeshBuilder : MonoBehaviour
{
    [System.NonSerialized]
    public bool vertsChanged;
    [System.NonSerialized]
    public bool uvsChanged;
    [System.NonSerialized]
    public bool colorsChanged;

    public virtual void AddSprite(SpriteRoot sprite)
    {
        Debug.LogError(KitNames.NoSharedMeshes);
    }

    public virtual void RemoveSprite(SpriteRoot sprite)
    {
    }

    public virtual void SortDrawOrder()
    {
    }
}
