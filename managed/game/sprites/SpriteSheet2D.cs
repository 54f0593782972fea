using System.Collections.Generic;
using HalvoEngine;

// One sprite collection: the definitions that collection sprites draw, their materials, and the numbers
// pixel-perfect sizing needs. Collections come from scene and asset loading only.
public class SpriteSheet2D : MonoBehaviour
{
    public SpriteDefinition2D[] definitions;
    Dictionary<string, int> nameLookup;
    public Material[] materials;
    public string label = "";
    public int pixelScaleVersion;
    public bool materialNumbersReady;
    public bool premultipliedAlpha;
    public float scaleMultiplier = 1.0f;
    public float pixelCameraScale = 1.0f;
    // The image the sheet ships without: a text asset's bytes, decoded at run time.
    public Texture[] textures;
    public string textureResourceName;
    // Changes whenever the content changes; builders of cached meshes compare it.
    public int versionKey;

    public int Count
    {
        get { return definitions != null ? definitions.Length : 0; }
    }

    public int GetSpriteIndex(string name)
    {
        BuildNameLookup();
        int index;
        return name != null && nameLookup.TryGetValue(name, out index) ? index : 0;
    }

    public void BuildNameLookup()
    {
        if (nameLookup != null)
            return;
        nameLookup = new Dictionary<string, int>(Count);
        for (int i = 0; i < Count; ++i)
        {
            SpriteDefinition2D definition = definitions[i];
            // A later duplicate wins; an unnamed definition cannot be looked up.
            if (definition != null && definition.name != null)
                nameLookup[definition.name] = i;
        }
    }

    public SpriteDefinition2D FirstValidDefinition()
    {
        int index = FirstValidIndex();
        return index >= 0 ? definitions[index] : null;
    }

    public int FirstValidIndex()
    {
        for (int i = 0; i < Count; ++i)
        {
            if (definitions[i] != null && definitions[i].IsValid)
                return i;
        }
        return -1;
    }

    public void AssignMaterialNumbers()
    {
        if (materialNumbersReady)
            return;
        int fallback = -1;
        Dictionary<Material, int> numbers = new Dictionary<Material, int>();
        int count = materials != null ? materials.Length : 0;
        for (int i = 0; i < count; ++i)
        {
            Material material = materials[i];
            if (material == null)
                continue;
            if (fallback < 0)
                fallback = i;
            numbers[material] = i;
        }
        if (fallback < 0)
        {
            Debug.LogError("Sprite collection " + name + " has no material: its sprites keep their material numbers");
            return;
        }
        for (int i = 0; i < Count; ++i)
        {
            SpriteDefinition2D definition = definitions[i];
            if (definition == null)
                continue;
            int number;
            definition.materialId =
                definition.material != null && numbers.TryGetValue(definition.material, out number) ? number : fallback;
        }
        materialNumbersReady = true;
    }
}
