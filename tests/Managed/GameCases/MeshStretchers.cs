using HalvoEngine;

namespace HalvoCases.Game
{
    // The stretcher grows a quad along one axis with one edge held, texture coordinates moving with it.
    public static class MeshStretchers
    {
        // Corners around the quad: 0 (0, 0), 1 (0, 2), 2 (4, 2), 3 (4, 0); texture the same, in [0, 1].
        static readonly Vector3[] QuadVertices =
            {new Vector3(0F, 0F, 0F), new Vector3(0F, 2F, 0F), new Vector3(4F, 2F, 0F), new Vector3(4F, 0F, 0F)};
        static readonly Vector2[] QuadUvs = {new Vector2(0F, 0F), new Vector2(0F, 1F), new Vector2(1F, 1F), new Vector2(1F, 0F)};

        static MeshStretcher Make(string name, bool vertical, Vector3[] vertices, Vector2[] uvs)
        {
            var holder = new GameObject(name);
            var mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.uv = uvs;
            if (vertices.Length >= 4)
                mesh.triangles = new[] {0, 1, 2, 0, 2, 3};
            holder.AddComponent<MeshFilter>().sharedMesh = mesh;
            holder.AddComponent<MeshRenderer>();
            var stretcher = holder.AddComponent<MeshStretcher>();
            stretcher.stretchVertically = vertical;
            return stretcher;
        }

        static Mesh Shown(MeshStretcher stretcher)
        {
            return stretcher.GetComponent<MeshFilter>().sharedMesh;
        }

        struct StretchCase
        {
            public string label;
            public bool vertical;
            public float[] extents;
            // The moving edge's coordinate (y of 1 and 2, or x of 2 and 3) and its texture coordinate.
            public float edge;
            public float uvEdge;

            public StretchCase(string label, bool vertical, float[] extents, float edge, float uvEdge)
            {
                this.label = label;
                this.vertical = vertical;
                this.extents = extents;
                this.edge = edge;
                this.uvEdge = uvEdge;
            }
        }

        [Case]
        static void TheMovingEdgeFollowsTheExtentOnItsAxis()
        {
            StretchCase[] cases =
            {
                new StretchCase("x, 0.5", false, new[] {0.5F}, 2F, 0.5F),
                new StretchCase("y, 0.5", true, new[] {0.5F}, 1F, 0.5F),
                new StretchCase("x, 2 then 0.5 composes to half", false, new[] {2F, 0.5F}, 2F, 0.5F),
                new StretchCase("y, 2 then 0.5 composes to half", true, new[] {2F, 0.5F}, 1F, 0.5F),
                new StretchCase("x, negative mirrors past the held edge", false, new[] {-1F}, -4F, -1F),
                new StretchCase("y, 3", true, new[] {3F}, 6F, 3F),
                // From 0 no ratio leads back: the authored edge places it.
                new StretchCase("x, through 0 and back", false, new[] {0F, 0.75F}, 3F, 0.75F),
                new StretchCase("y, through 0 twice", true, new[] {0F, 0F, 1F}, 2F, 1F),
            };
            foreach (StretchCase c in cases)
            {
                MeshStretcher stretcher = Make(c.label, c.vertical, QuadVertices, QuadUvs);
                foreach (float extent in c.extents)
                    stretcher.SetExtent(extent);
                Check.Near(c.extents[c.extents.Length - 1], stretcher.extent, 1e-6, c.label + ": extent stored");
                Mesh mesh = Shown(stretcher);
                Check.That(mesh != null && mesh == stretcher.mesh, c.label + ": the filter shows the stretched mesh");
                Vector3[] v = mesh.vertices;
                Vector2[] uv = mesh.uv;
                int a = c.vertical ? 1 : 2;
                int b = c.vertical ? 2 : 3;
                int heldA = c.vertical ? 0 : 1;
                int heldB = c.vertical ? 3 : 0;
                Check.Near(c.edge, c.vertical ? v[a].y : v[a].x, 1e-5, c.label + ": vertex " + a);
                Check.Near(c.edge, c.vertical ? v[b].y : v[b].x, 1e-5, c.label + ": vertex " + b);
                Check.Near(c.uvEdge, c.vertical ? uv[a].y : uv[a].x, 1e-5, c.label + ": uv " + a);
                Check.Near(c.uvEdge, c.vertical ? uv[b].y : uv[b].x, 1e-5, c.label + ": uv " + b);
                Check.Equal(QuadVertices[heldA], v[heldA], c.label + ": held vertex " + heldA);
                Check.Equal(QuadVertices[heldB], v[heldB], c.label + ": held vertex " + heldB);
                // The other axis never moves.
                for (int i = 0; i < 4; ++i)
                    Check.Near(c.vertical ? QuadVertices[i].x : QuadVertices[i].y, c.vertical ? v[i].x : v[i].y, 1e-6,
                        c.label + ": cross axis of " + i);
                Object.DestroyImmediate(stretcher.gameObject);
            }
        }

        [Case]
        static void BoundsFollowTheStretch()
        {
            MeshStretcher stretcher = Make("Bounds", true, QuadVertices, QuadUvs);
            stretcher.SetExtent(2F);
            Bounds bounds = Shown(stretcher).bounds;
            Check.Near(2.0, bounds.extents.y, 1e-5, "half height of the doubled quad");
            Check.Near(2.0, bounds.center.y, 1e-5, "centre moves up with the free edge");
            Object.DestroyImmediate(stretcher.gameObject);
        }

        // A mesh short of a quad is refused before anything changes, the extent included.
        [Case]
        static void AShortMeshIsLoggedAndLeftAlone()
        {
            Vector3[] three = {QuadVertices[0], QuadVertices[1], QuadVertices[2]};
            Vector2[] threeUvs = {QuadUvs[0], QuadUvs[1], QuadUvs[2]};
            MeshStretcher stretcher = Make("Short", false, three, threeUvs);
            Host.StartCapture();
            Check.NoThrow(() => stretcher.SetExtent(0.5F), "no index error");
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("MeshStretcher: the mesh of \"Short\" is no quad (3 vertices, 3 UVs); nothing changes."),
                "logged: " + log);
            Check.Near(1.0, stretcher.extent, 1e-6, "the extent stays");
            Check.Near(4.0, Shown(stretcher).vertices[2].x, 1e-6, "the vertices stay");
            Check.Equal(1F, Shown(stretcher).uv[2].x, "the uvs stay");
            Check.Null(stretcher.mesh, "no mesh taken");

            var bare = new GameObject("Bare").AddComponent<MeshStretcher>();
            Host.StartCapture();
            Check.NoThrow(() => bare.SetExtent(2F), "no filter: no throw");
            log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("MeshStretcher: no mesh to stretch on Bare"), "no mesh logged: " + log);
            Check.Near(1.0, bare.extent, 1e-6, "the extent stays without a mesh");
            Object.DestroyImmediate(stretcher.gameObject);
            Object.DestroyImmediate(bare.gameObject);
        }

        static bool SameBits(Vector3[] expected, Vector3[] actual)
        {
            if (expected.Length != actual.Length)
                return false;
            for (int i = 0; i < expected.Length; ++i)
                if (expected[i].x != actual[i].x || expected[i].y != actual[i].y || expected[i].z != actual[i].z)
                    return false;
            return true;
        }

        static bool SameBits(Vector2[] expected, Vector2[] actual)
        {
            if (expected.Length != actual.Length)
                return false;
            for (int i = 0; i < expected.Length; ++i)
                if (expected[i].x != actual[i].x || expected[i].y != actual[i].y)
                    return false;
            return true;
        }

        // A stretcher whose mesh is swapped for an identical copy before every stretch reads everything back
        // from the mesh each time; one left alone goes on from what it wrote. Both must leave the same bits.
        [Case]
        static void StretchingOnFromTheKeptArraysEqualsReadingTheMeshBack()
        {
            var runs = new[] {
                new { vertical = true, extents = new[] {0.4F, 0.43F, 0.7F, 0.91F, 0.37F, 1F, 0.46F} },
                new { vertical = false, extents = new[] {2F, 0.5F, 0F, 0.75F, -1F, 3F, 0.13F} },
            };
            foreach (var run in runs)
            {
                string label = run.vertical ? "along y" : "along x";
                MeshStretcher kept = Make("Kept", run.vertical, QuadVertices, QuadUvs);
                MeshStretcher reread = Make("Reread", run.vertical, QuadVertices, QuadUvs);
                for (int i = 0; i < run.extents.Length; ++i)
                {
                    MeshFilter filter = reread.GetComponent<MeshFilter>();
                    if (filter.sharedMesh != null && i > 0)
                        filter.sharedMesh = (Mesh)Object.Instantiate(filter.sharedMesh);
                    kept.SetExtent(run.extents[i]);
                    reread.SetExtent(run.extents[i]);
                    string step = label + ", step " + i + " (" + run.extents[i] + ")";
                    Mesh a = Shown(kept);
                    Mesh b = Shown(reread);
                    Check.That(SameBits(b.vertices, a.vertices), step + ": vertices " + Check.Show(a.vertices) + " vs " + Check.Show(b.vertices));
                    Check.That(SameBits(b.uv, a.uv), step + ": uvs");
                    Check.Equal(b.bounds.center, a.bounds.center, step + ": bounds centre");
                    Check.Equal(b.bounds.extents, a.bounds.extents, step + ": bounds extents");
                    Check.That(a == kept.mesh && b == reread.mesh, step + ": the stretched meshes are the ones shown");
                }
                Object.DestroyImmediate(kept.gameObject);
                Object.DestroyImmediate(reread.gameObject);
            }
        }

        // What the stretcher keeps between calls must not outlive the mesh or filter it came from.
        [Case]
        static void AReplacedMeshOrFilterIsStretchedAfresh()
        {
            MeshStretcher stretcher = Make("Replaced", true, QuadVertices, QuadUvs);
            stretcher.SetExtent(0.5F);
            Mesh first = Shown(stretcher);

            // A new mesh twice as tall: stretched from its own coordinates, by the ratio to the stored extent.
            var taller = new Mesh();
            taller.vertices = new[] {new Vector3(0F, 0F, 0F), new Vector3(0F, 4F, 0F), new Vector3(4F, 4F, 0F), new Vector3(4F, 0F, 0F)};
            taller.uv = QuadUvs;
            taller.triangles = new[] {0, 1, 2, 0, 2, 3};
            stretcher.GetComponent<MeshFilter>().sharedMesh = taller;
            stretcher.SetExtent(0.25F);
            Mesh shown = Shown(stretcher);
            Check.That(shown != first, "the filter shows the new mesh's copy");
            Check.That(stretcher.mesh == shown, "the stretcher names the mesh it stretched");
            Check.Near(2.0, shown.vertices[1].y, 1e-5, "new mesh: half of its 4");
            Check.Near(0.5, shown.uv[1].y, 1e-5, "new mesh: half its texture");
            Check.Near(4.0, taller.vertices[1].y, 1e-6, "the assigned mesh itself is copied, not changed");
            Check.Near(1.0, first.vertices[1].y, 1e-5, "the old mesh keeps its last stretch");
            Check.Near(2.0, shown.bounds.extents.y * 2F, 1e-5, "bounds of the new mesh");

            // The filter gone: nothing to stretch, logged; a new filter is found and stretched.
            Object.DestroyImmediate(stretcher.GetComponent<MeshRenderer>());
            Object.DestroyImmediate(stretcher.GetComponent<MeshFilter>());
            Host.StartCapture();
            stretcher.SetExtent(0.5F);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("MeshStretcher: no mesh to stretch on Replaced"), "no filter logged: " + log);
            Check.That(!log.Contains("Exception"), "the gone filter is found out quietly: " + log);
            Check.Near(0.25, stretcher.extent, 1e-6, "the extent stays without a filter");
            var again = new Mesh();
            again.vertices = QuadVertices;
            again.uv = QuadUvs;
            again.triangles = new[] {0, 1, 2, 0, 2, 3};
            stretcher.gameObject.AddComponent<MeshFilter>().sharedMesh = again;
            stretcher.SetExtent(0.5F);
            Check.Near(4.0, Shown(stretcher).vertices[1].y, 1e-5, "the new filter's mesh doubled (0.25 to 0.5)");

            // A destroyed mesh still on the filter: the stretcher does not write into the dead one.
            Mesh live = Shown(stretcher);
            Object.DestroyImmediate(live);
            Host.StartCapture();
            Check.NoThrow(() => stretcher.SetExtent(1F), "a destroyed mesh: no throw");
            Host.StopCapture();
            Object.DestroyImmediate(stretcher.gameObject);
        }
    }
}
