using HalvoEngine;

// The sample level's managed sprites (tools/SampleData/SampleManagedSprites.h): a texture of four coloured
// cells and two frame-sequence sprites under one shared-mesh builder, each on its own cell. Every object is
// made inactive and set up before it wakes, so its Awake sees the settings.
public class SampleManagedSprites : MonoBehaviour
{
    public int cellPixels = 16;
    public Color cellColor0;
    public Color cellColor1;
    public Color cellColor2;
    public Color cellColor3;
    public Vector2 firstCorner;
    public Vector2 firstSize;
    public Vector3 firstPosition;
    public Color firstTint = Color.white;
    public Vector2 secondCorner;
    public Vector2 secondSize;
    public Vector3 secondPosition;
    public Color secondTint = Color.white;
    public float size = 0.25f;

    void Start()
    {
        Texture2D cells = new Texture2D(2 * cellPixels, 2 * cellPixels, TextureFormat.RGBA32, false);
        Color[] colors = {cellColor0, cellColor1, cellColor2, cellColor3};
        // Cell k is column k % 2 and row k / 2 from the top; pixel rows count from the bottom.
        for (int k = 0; k < 4; ++k)
        {
            int left = (k % 2) * cellPixels;
            int bottom = (1 - k / 2) * cellPixels;
            for (int y = 0; y < cellPixels; ++y)
                for (int x = 0; x < cellPixels; ++x)
                    cells.SetPixel(left + x, bottom + y, colors[k]);
        }
        cells.Apply();
        Material material = new Material(KitNames.SpriteShader);
        material.mainTexture = cells;

        GameObject holder = new GameObject("Sprite Mesh Builder");
        holder.SetActive(false);
        SkinnedMeshRenderer skin = holder.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMaterial = material;
        SpriteMeshBuilder builder = holder.AddComponent<SpriteMeshBuilder>();
        holder.SetActive(true);

        FrameSequenceSprite first = MakeSprite("Managed Sprite 1", builder, firstCorner, firstSize, firstPosition, firstTint);
        FrameSequenceSprite second = MakeSprite("Managed Sprite 2", builder, secondCorner, secondSize, secondPosition, secondTint);
        SharedMeshQuad a = first.SpriteMesh as SharedMeshQuad;
        SharedMeshQuad b = second.SpriteMesh as SharedMeshQuad;
        Debug.Log("SampleManagedSprites: 2 sprites on quads " + (a != null ? a.quadIndex : -1) + " and " +
                  (b != null ? b.quadIndex : -1) + " of one mesh");
    }

    FrameSequenceSprite MakeSprite(string name, SpriteMeshBuilder builder, Vector2 corner, Vector2 pixels, Vector3 at, Color tint)
    {
        GameObject holder = new GameObject(name);
        holder.SetActive(false);
        holder.transform.position = at;
        FrameSequenceSprite sprite = holder.AddComponent<FrameSequenceSprite>();
        sprite.managed = true;
        sprite.meshBuilder = builder;
        sprite.staticPixelCorner = corner;
        sprite.staticPixelSize = pixels;
        sprite.width = size;
        sprite.height = size;
        sprite.color = tint;
        holder.SetActive(true);
        return sprite;
    }
}
