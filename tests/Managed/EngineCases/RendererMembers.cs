using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    // Renderer material slots and bounds, the mesh filter's two meshes and combining, through the engine's
    // calls (the instantiated materials need the built-in material assets, which the case world lacks).
    public static class RendererMembers
    {
        static GameObject Drawn(string name, out Renderer renderer)
        {
            var gameObject = new GameObject(name, typeof(MeshFilter));
            gameObject.AddComponent("MeshRenderer");
            renderer = gameObject.GetComponent(typeof(Renderer)) as Renderer;
            return gameObject;
        }

        static Mesh Quad(float x)
        {
            var mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(x, 0F, 0F), new Vector3(x + 1F, 0F, 0F), new Vector3(x + 1F, 1F, 0F), new Vector3(x, 1F, 0F)
            };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            mesh.RecalculateBounds();
            return mesh;
        }

        [Case]
        static void MaterialSlots()
        {
            Renderer renderer;
            GameObject gameObject = Drawn("materials", out renderer);
            if (!Check.NotNull(renderer, "the mesh renderer as a Renderer"))
                return;
            Check.Null(renderer.sharedMaterial, "no slot: no shared material");
            Check.Throws<NullReferenceException>(() => { renderer.materials = null; }, "a null material array");
            Check.Throws<NullReferenceException>(() => { renderer.sharedMaterials = null; }, "a null shared array");
            renderer.sharedMaterials = new Material[3];
            Check.Null(renderer.sharedMaterial, "three empty slots");
            renderer.sharedMaterial = null;
            Check.Null(renderer.sharedMaterial, "the first slot set to none");
            Check.That(renderer.enabled, "enabled");
            renderer.enabled = false;
            Check.That(!renderer.enabled, "disabled");
            Check.That(!renderer.isVisible, "never culled: not visible");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }

        [Case]
        static void FilterMeshesAndBounds()
        {
            Renderer renderer;
            GameObject gameObject = Drawn("filter", out renderer);
            var filter = gameObject.GetComponent<MeshFilter>();
            Check.Null(filter.sharedMesh, "no mesh yet");
            Mesh quad = Quad(2F);
            filter.sharedMesh = quad;
            Check.That(filter.sharedMesh == quad, "the shared mesh");
            Bounds box = renderer.bounds;
            Check.Near(2.5F, box.center.x, 0.0001F, "the renderer's box centre");
            Check.Near(0.5F, box.extents.x, 0.0001F, "the renderer's box extents");
            Mesh own = filter.mesh;
            Check.That(own != quad, "mesh is the filter's own copy");
            Check.That(filter.mesh == own, "the same copy the second time");
            Check.That(filter.sharedMesh == own, "the copy is now the shared mesh");
            filter.mesh = null;
            Check.Null(filter.sharedMesh, "cleared");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }

        [Case]
        static void CombineOverloads()
        {
            var a = new CombineInstance();
            a.mesh = Quad(0F);
            a.transform = Matrix4x4.identity;
            var b = new CombineInstance();
            b.mesh = Quad(3F);
            b.transform = Matrix4x4.identity;
            var target = new Mesh();
            target.CombineMeshes(new CombineInstance[] { a, b });
            Check.Equal(8, target.vertexCount, "eight vertices");
            Check.Equal(1, target.subMeshCount, "merged");
            Check.Equal(12, target.triangles.Length, "twelve indices");
            Check.Equal(4, target.triangles[6], "the second quad rebased");
            target.CombineMeshes(new CombineInstance[] { a, b }, false);
            Check.Equal(2, target.subMeshCount, "one submesh each");
            var empty = new CombineInstance();
            target.CombineMeshes(new CombineInstance[] { empty, a }, false, false);
            Check.Equal(4, target.vertexCount, "the null instance adds nothing");
            Check.Equal(0, target.GetTriangles(0).Length, "its submesh is empty");
        }
    }
}
