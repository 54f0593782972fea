using HalvoEngine;

namespace HalvoBench
{
    // The least a managed sprite needs: no animations.
    public class BenchSprite : SpriteRoot
    {
        public override void PlayAnimationByIndex(int index)
        {
        }

        public override int GetAnimationIndex(string name)
        {
            return -1;
        }

        public override Vector2 GetDefaultPixelSize(System.Func<string, string> pathFromGuid, System.Func<string, Texture2D> loadTexture)
        {
            return Vector2.zero;
        }
    }

    // The managed halves of the shared-mesh builder benchmarks: the builder's uploads and its draw-order sort
    // over the sprites the engine made, against the bare mesh assignments and a plain sort.
    public static class MeshBuilderLoops
    {
        static SpriteMeshBuilder builder;
        static Mesh mesh;
        static Mesh bare;
        static SharedMeshQuad[] scrambled;
        static int[] scrambledLayers;
        static int[] layers;
        static int[] triangles;

        // The builder and the sprites the engine made: every sprite managed, with a quad and a draw layer from
        // a fixed scramble; answers how many sprites have quads.
        static string lastError = "";

        public static string LastError()
        {
            return lastError;
        }

        public static int Prepare()
        {
            try
            {
                return PrepareWorld();
            }
            catch (System.Exception e)
            {
                lastError = e.ToString();
                return -2;
            }
        }

        static int PrepareWorld()
        {
            builder = (SpriteMeshBuilder)Object.FindObjectOfType(typeof(SpriteMeshBuilder));
            Object[] found = Object.FindObjectsOfType(typeof(BenchSprite));
            if (builder == null)
                return -1;
            int served = 0;
            uint seed = 12345u;
            for (int i = 0; i < found.Length; ++i)
            {
                var sprite = (BenchSprite)found[i];
                sprite.SetManaged(true);
                sprite.width = 1F;
                sprite.height = 1F;
                seed = seed * 1664525u + 1013904223u;
                sprite.drawLayer = (int)(seed >> 22);
                if (builder.AddSprite(sprite) != null)
                    ++served;
                sprite.transform.position = new Vector3(i % 40, i / 40, 0F);
            }
            builder.LateUpdate();
            mesh = builder.SharedMesh;
            // The bare mesh holds the same channels as the shared one, so each assignment replaces what the
            // builder's upload replaces.
            bare = new Mesh();
            bare.vertices = builder.Vertices;
            bare.bindposes = builder.BindPoses;
            bare.boneWeights = builder.BoneWeights;
            bare.uv = builder.UVs;
            bare.colors = builder.Colors;
            bare.triangles = builder.Triangles;
            bare.RecalculateNormals();
            bare.RecalculateBounds();
            var order = builder.DrawOrder;
            scrambled = order.ToArray();
            // The same scramble for both sorts: reversed halves interleaved.
            for (int i = 0; i < scrambled.Length / 2; ++i)
            {
                SharedMeshQuad kept = scrambled[i];
                scrambled[i] = scrambled[scrambled.Length - 1 - i];
                scrambled[scrambled.Length - 1 - i] = kept;
            }
            scrambledLayers = new int[scrambled.Length];
            for (int i = 0; i < scrambled.Length; ++i)
                scrambledLayers[i] = scrambled[i].drawLayer;
            layers = new int[scrambled.Length];
            triangles = new int[6 * scrambled.Length];
            return served;
        }

        public static int QuadCount()
        {
            return builder != null ? builder.QuadCount : 0;
        }

        // After a colour change of every sprite.
        public static void ColorUpload()
        {
            builder.colorsChanged = true;
            builder.LateUpdate();
        }

        public static void ColorAssignment()
        {
            bare.colors = builder.Colors;
        }

        // After every sprite was re-sized.
        public static void ResizeUpload()
        {
            builder.vertsChanged = true;
            builder.LateUpdate();
        }

        public static void VertexAssignment()
        {
            bare.vertices = builder.Vertices;
            bare.RecalculateBounds();
        }

        // After a draw-order change.
        public static void FullRebuild()
        {
            builder.vertCountChanged = true;
            builder.LateUpdate();
        }

        // Into the builder's own mesh, on its skinned renderer, as the rebuild writes them.
        public static void SixAssignments()
        {
            mesh.vertices = builder.Vertices;
            mesh.bindposes = builder.BindPoses;
            mesh.boneWeights = builder.BoneWeights;
            mesh.uv = builder.UVs;
            mesh.colors = builder.Colors;
            mesh.triangles = builder.Triangles;
        }

        // Both sorts start from the same scrambled order.
        public static void SortDrawOrder()
        {
            var order = builder.DrawOrder;
            for (int i = 0; i < scrambled.Length; ++i)
                order[i] = scrambled[i];
            builder.SortDrawOrder();
        }

        public static void PlainSort()
        {
            System.Array.Copy(scrambledLayers, layers, layers.Length);
            System.Array.Sort(layers);
            for (int k = 0; k < layers.Length; ++k)
            {
                int p = 6 * k;
                int a = 4 * k;
                triangles[p] = a;
                triangles[p + 1] = a + 3;
                triangles[p + 2] = a + 1;
                triangles[p + 3] = a + 3;
                triangles[p + 4] = a + 2;
                triangles[p + 5] = a + 1;
            }
        }
    }
}
