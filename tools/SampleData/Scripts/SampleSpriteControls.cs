using HalvoEngine;

// The sample's sprite controls (tools/SampleData/SampleSpriteControls.h): at start a texture of four
// coloured cells in a row, a composite control showing one cell through ShowAnimationFrame, and a control
// that plays the four cells once and says so from its completion callback. Each is made on an inactive
// object whose fields are set before it wakes, and stands at a pixel of the main camera's screen, facing it.
public class SampleSpriteControls : MonoBehaviour
{
    const string DoneLine = "Sprite animation done";
    const int CellTexels = 16;

    public Vector2 compositePixel;
    public Vector2 playerPixel;
    public float sidePixels;
    public float distance;
    public int shownCell;
    // Cells 0 to 3 as 0xRRGGBB.
    public int cell0;
    public int cell1;
    public int cell2;
    public int cell3;

    void Start()
    {
        Camera view = Camera.main;
        if (view == null)
        {
            Debug.LogError("SampleSpriteControls: there is no main camera to place the sprites by");
            return;
        }
        var material = new Material(KitNames.SpriteShader);
        material.mainTexture = BuildCells();

        var cells = new AnimationDefinition("Cells");
        cells.texturePaths = new string[4];
        cells.frameRecords = new SpriteFrameRecord[4];
        for (int i = 0; i < 4; ++i)
        {
            cells.texturePaths[i] = "cell" + i;
            cells.frameRecords[i] = CellRecord(i);
        }
        CompositeSpriteControl shown = Make("Shown Cell", view, compositePixel, material, cells);
        shown.ShowAnimationFrame(0, shownCell);

        var once = new AnimationDefinition("Once");
        once.texturePaths = cells.texturePaths;
        once.frameRecords = cells.frameRecords;
        // Four frames in about two of the player's frames.
        once.frameRate = 128.0f;
        once.endAction = AnimationEndAction.KeepLastFrame;
        CompositeSpriteControl player = Make("Played Cells", view, playerPixel, material, once);
        player.SetCompletionCallback(OnPlayed);
        player.PlayAnimation(0);
    }

    static void OnPlayed(SpriteBase sprite)
    {
        Debug.Log(DoneLine);
    }

    Texture2D BuildCells()
    {
        int[] packed = {cell0, cell1, cell2, cell3};
        var texture = new Texture2D(CellTexels * 4, CellTexels, TextureFormat.RGBA32, false);
        var pixels = new Color[CellTexels * 4 * CellTexels];
        for (int y = 0; y < CellTexels; ++y)
        {
            for (int x = 0; x < CellTexels * 4; ++x)
            {
                int rgb = packed[x / CellTexels];
                pixels[y * CellTexels * 4 + x] = new Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f,
                                                           (rgb & 255) / 255.0f, 1.0f);
            }
        }
        texture.SetPixels(pixels);
        texture.Apply(false, false);
        return texture;
    }

    static SpriteFrameRecord CellRecord(int cell)
    {
        var record = new SpriteFrameRecord();
        record.uvRectangle = new Rect(cell * 0.25f, 0.0f, 0.25f, 1.0f);
        return record;
    }

    // A control on an inactive object: its renderer's material, definition, static frame and size set
    // before it wakes. The quad faces the camera and spans sidePixels of its screen.
    CompositeSpriteControl Make(string name, Camera view, Vector2 pixel, Material material, AnimationDefinition definition)
    {
        var holder = new GameObject(name);
        holder.SetActive(false);
        holder.AddComponent<MeshRenderer>().sharedMaterial = material;
        CompositeSpriteControl control = holder.AddComponent<CompositeSpriteControl>();
        Vector3 centre = view.ScreenToWorldPoint(new Vector3(pixel.x, pixel.y, distance));
        Vector3 right = view.ScreenToWorldPoint(new Vector3(pixel.x + 1.0f, pixel.y, distance));
        float side = Vector3.Distance(centre, right) * sidePixels;
        holder.transform.position = centre;
        holder.transform.rotation = view.transform.rotation;
        control.definitions = new[] {definition};
        control.staticFrameRecord = CellRecord(0);
        control.width = side;
        control.height = side;
        control.renderCamera = view;
        holder.SetActive(true);
        return control;
    }
}
