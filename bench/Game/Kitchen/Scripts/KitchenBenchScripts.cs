using HalvoEngine;

namespace HalvoBench
{
    // The managed halves of the kitchen's cut benchmark: one cut as the slicing stage makes it (the item's
    // stretcher shortened by a step, one slice copied onto the pile) against the slice's copy alone. Both
    // arms take their copy away again, so the world stays the same size.
    public static class KitchenLoops
    {
        const float CutStep = 0.05F;
        const float EmptyExtent = 0.15F;

        static MeshStretcher stretcher;
        static GameObject slice;
        static Transform pile;
        static float extent = 1F;

        static Mesh Quad(float width, float height)
        {
            var mesh = new Mesh();
            float hx = width * 0.5F;
            float hy = height * 0.5F;
            mesh.vertices = new[] { new Vector3(-hx, -hy, 0F), new Vector3(-hx, hy, 0F), new Vector3(hx, hy, 0F), new Vector3(hx, -hy, 0F) };
            mesh.uv = new[] { new Vector2(0F, 0F), new Vector2(0F, 1F), new Vector2(1F, 1F), new Vector2(1F, 0F) };
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            mesh.RecalculateBounds();
            return mesh;
        }

        // The item with its stretcher, its pile and the slice prefab; answers the quad's vertex count.
        public static int Prepare()
        {
            var item = new GameObject("Item");
            item.AddComponent<MeshFilter>().mesh = Quad(3F, 1.2F);
            item.AddComponent<MeshRenderer>();
            stretcher = item.AddComponent<MeshStretcher>();
            pile = new GameObject("Pile").transform;
            pile.parent = item.transform;
            slice = new GameObject("Slice");
            slice.AddComponent<MeshFilter>().mesh = Quad(0.6F, 0.6F);
            slice.AddComponent<MeshRenderer>();
            slice.transform.position = new Vector3(50F, 50F, 0F);
            return stretcher != null ? item.GetComponent<MeshFilter>().mesh.vertexCount : -1;
        }

        // The item's extent after the cuts so far.
        public static float Extent()
        {
            return stretcher.extent;
        }

        static GameObject Slice()
        {
            var copy = (GameObject)Object.Instantiate(slice);
            Transform placed = copy.transform;
            placed.parent = pile;
            placed.localPosition = new Vector3(-0.5F, 0F, 0F);
            placed.localScale = placed.localScale * 0.4F;
            return copy;
        }

        // One cut: the stretcher a step shorter (a used-up item grows back, as the next item comes), one slice.
        public static void Cut(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                extent -= CutStep;
                if (extent <= EmptyExtent)
                    extent = 1F;
                stretcher.SetExtent(extent);
                Object.DestroyImmediate(Slice());
            }
        }

        public static void InstantiateAlone(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
                Object.DestroyImmediate(Slice());
        }
    }
}
