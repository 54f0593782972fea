using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Materials
{
    // A renderer's own copies of its materials through Renderer.material and Renderer.materials: made once,
    // named after the shared material with " (Instance)", stored in the slot, the shared one left as it was.
    public static class InstantiatedMaterials
    {
        const string shaderText =
            "Shader \"Cases/Tinted\" { Properties { _Color (\"Main Color\", Color) = (1,1,1,1) } SubShader { Pass { } } }";

        static Renderer Drawn(string name)
        {
            var gameObject = new GameObject(name, typeof(MeshFilter));
            gameObject.AddComponent("MeshRenderer");
            return gameObject.GetComponent(typeof(Renderer)) as Renderer;
        }

        static Material Made(string name, Color color)
        {
            var material = new Material(shaderText);
            material.name = name;
            material.color = color;
            return material;
        }

        static int MaterialCount()
        {
            return HalvoEngine.Object.FindObjectsOfType(typeof(Material)).Length;
        }

        static bool SameColor(Color expected, Color actual, string label)
        {
            return Check.Near(expected.r, actual.r, 0.0001, label + " (red)") &&
                   Check.Near(expected.g, actual.g, 0.0001, label + " (green)") &&
                   Check.Near(expected.b, actual.b, 0.0001, label + " (blue)");
        }

        [Case]
        static void TheInstanceIsMadeOnceAndTheSharedMaterialIsLeftAlone()
        {
            Renderer renderer = Drawn("instanced");
            if (!Check.NotNull(renderer, "the mesh renderer"))
                return;
            Material shared = Made("Stone", new Color(1F, 0F, 0F, 1F));
            renderer.sharedMaterial = shared;
            int before = MaterialCount();
            Material own = renderer.material;
            if (!Check.NotNull(own, "the instance"))
                return;
            Check.That(own != shared, "a copy, not the shared material");
            Check.Equal("Stone (Instance)", own.name, "named after the shared material");
            SameColor(new Color(1F, 0F, 0F, 1F), own.color, "the copy starts with the shared colour");
            Check.Equal(before + 1, MaterialCount(), "one material made");
            Check.That(renderer.sharedMaterial == own, "the slot holds the copy");
            Check.That(renderer.material == own, "the second call gives the same copy");
            Check.Equal(before + 1, MaterialCount(), "and makes none");
            Check.Equal(1, renderer.materials.Length, "still one slot");
            Check.Equal(before + 1, MaterialCount(), "whose copy is not copied again");
            own.color = new Color(0F, 0F, 1F, 1F);
            SameColor(new Color(1F, 0F, 0F, 1F), shared.color, "the shared colour is untouched");
            Check.Equal("Stone", shared.name, "the shared name is untouched");

            // Another renderer on the same material gets a copy of its own.
            Renderer other = Drawn("other");
            other.sharedMaterial = shared;
            Material second = other.material;
            Check.That(second != own && second != shared, "each renderer has its own copy");
            Check.Equal("Stone (Instance)", second.name, "named the same way");
            HalvoEngine.Object.DestroyImmediate(renderer.gameObject);
            HalvoEngine.Object.DestroyImmediate(other.gameObject);
            HalvoEngine.Object.DestroyImmediate(own);
            HalvoEngine.Object.DestroyImmediate(second);
            HalvoEngine.Object.DestroyImmediate(shared);
        }

        [Case]
        static void EverySlotGetsItsOwnCopy()
        {
            Renderer renderer = Drawn("slots");
            Material a = Made("A", new Color(1F, 1F, 0F, 1F));
            Material b = Made("B", new Color(0F, 1F, 1F, 1F));
            renderer.sharedMaterials = new Material[] { a, b };
            Material[] own = renderer.materials;
            if (!Check.Equal(2, own.Length, "two copies"))
                return;
            Check.Equal("A (Instance)", own[0].name, "the first slot's copy");
            Check.Equal("B (Instance)", own[1].name, "the second slot's copy");
            Material[] again = renderer.materials;
            Check.That(again[0] == own[0] && again[1] == own[1], "the same copies the second time");
            Check.That(renderer.sharedMaterial == own[0], "the first slot holds its copy");
            Check.Equal("A", a.name, "the first shared material keeps its name");
            Check.Equal("B", b.name, "the second keeps its name");
            HalvoEngine.Object.DestroyImmediate(renderer.gameObject);
            foreach (Material m in new Material[] { own[0], own[1], a, b })
                HalvoEngine.Object.DestroyImmediate(m);
        }

        [Case]
        static void AnEmptySlotsCopyIsMadeOnce()
        {
            Renderer renderer = Drawn("empty");
            renderer.sharedMaterials = new Material[1];
            Check.Null(renderer.sharedMaterial, "the slot is empty");
            // No built-in material assets here: the copy is made of the engine's default material.
            Material[] own = renderer.materials;
            if (!Check.Equal(1, own.Length, "one slot, one copy"))
                return;
            if (!Check.NotNull(own[0], "a copy for the empty slot"))
                return;
            Check.That(own[0].name.EndsWith(" (Instance)"), "named as a copy: " + own[0].name);
            Check.That(renderer.material == own[0], "made once");
            Check.That(renderer.sharedMaterial == own[0], "stored in the slot");
            HalvoEngine.Object.DestroyImmediate(renderer.gameObject);
            HalvoEngine.Object.DestroyImmediate(own[0]);
        }
    }
}
