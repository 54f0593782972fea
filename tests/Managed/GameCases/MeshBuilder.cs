using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The shared-mesh sprite builder in stepped frames: quads handed out and taken back, growth in blocks,
    // draw-order moves and sorts, and uploads counted through the engine's mesh setters.
    public static class MeshBuilder
    {
        static readonly List<GameObject> made = new List<GameObject>();

        // A builder on an inactive object with a skinned renderer and a sprite material over a texture of
        // that size; it wakes when the object is activated.
        static SpriteMeshBuilder MakeBuilder(string name, int textureWidth, int textureHeight)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            made.Add(holder);
            var skin = holder.AddComponent<SkinnedMeshRenderer>();
            var material = new Material(KitNames.SpriteShader);
            material.mainTexture = new Texture2D(textureWidth, textureHeight);
            skin.sharedMaterial = material;
            return holder.AddComponent<SpriteMeshBuilder>();
        }

        static T MakeClient<T>(string name, SpriteMeshBuilder builder, bool activate) where T : SpriteRoot
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            made.Add(holder);
            T sprite = holder.AddComponent<T>();
            sprite.managed = true;
            sprite.meshBuilder = builder;
            sprite.width = 1F;
            sprite.height = 1F;
            if (activate)
                holder.SetActive(true);
            return sprite;
        }

        static PlainSprite MakeClient(string name, SpriteMeshBuilder builder)
        {
            return MakeClient<PlainSprite>(name, builder, true);
        }

        static int QuadOf(SpriteRoot sprite)
        {
            var quad = sprite.SpriteMesh as SharedMeshQuad;
            return quad != null ? quad.quadIndex : -1;
        }

        static string Block(int[] triangles, int position)
        {
            var parts = new string[6];
            for (int i = 0; i < 6; ++i)
                parts[i] = triangles[6 * position + i].ToString();
            return string.Join(",", parts);
        }

        static int[] Copy(int[] values, int count)
        {
            var copy = new int[count];
            System.Array.Copy(values, copy, count);
            return copy;
        }

        static void CleanUp()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
            made.Clear();
            TouchScene.Clear();
        }

        [Case]
        static void QuadsGoOutInAskingOrderAndTheArraysGrowInBlocks()
        {
            TouchScene.MakeCamera("Camera");
            SpriteMeshBuilder builder = MakeBuilder("Builder", 64, 64);
            var early = new List<PlainSprite>();
            for (int i = 0; i < 3; ++i)
            {
                PlainSprite client = MakeClient<PlainSprite>("Early " + i, builder, false);
                Check.Null(builder.AddSprite(client), "a client asking before the builder wakes gets none (" + i + ")");
                early.Add(client);
            }
            builder.gameObject.SetActive(true);
            Check.That(builder.IsInitialized(), "awake");
            Check.Equal("9,8,7", QuadOf(early[0]) + "," + QuadOf(early[1]) + "," + QuadOf(early[2]),
                        "served in Awake, in asking order, highest quad first");
            foreach (PlainSprite client in early)
                client.gameObject.SetActive(true);
            Check.Equal(9, QuadOf(early[0]), "waking keeps the quad handed out");
            Check.That(builder.ContainsClient(early[1]), "a served client is contained");

            var rest = new List<PlainSprite>();
            for (int i = 0; i < 7; ++i)
                rest.Add(MakeClient("Client " + i, builder));
            Check.Equal(0, QuadOf(rest[6]), "the tenth client gets quad 0");
            Check.Equal(10, builder.QuadCount, "one block of ten");
            var before = new SharedMeshQuad[10];
            for (int q = 0; q < 10; ++q)
                before[q] = builder.GetQuad(q);
            int[] triangles = Copy(builder.Triangles, 60);
            Check.Null(builder.GetQuad(10), "no quad past the end");

            PlainSprite eleventh = MakeClient("Eleventh", builder);
            Check.Equal(20, builder.QuadCount, "the eleventh grows by a block");
            Check.Equal(80, builder.Vertices.Length, "four vertices a quad");
            Check.Equal(80, builder.UVs2.Length, "the second texture coordinates grow with them");
            Check.Equal(120, builder.Triangles.Length, "six indices a quad");
            Check.Equal(20, builder.Bones.Length, "a bone a quad");
            Check.Equal(19, QuadOf(eleventh), "and gets quad 19");
            bool kept = true;
            for (int q = 0; q < 10; ++q)
            {
                SharedMeshQuad quad = builder.GetQuad(q);
                kept &= quad == before[q] && quad.quadIndex == q && quad.vertexIndex0 == 4 * q && quad.vertexIndex3 == 4 * q + 3 &&
                        quad.uvIndex2 == 4 * q + 2 && quad.colorIndex1 == 4 * q + 1;
            }
            Check.That(kept, "quads 0 to 9 keep their records and indices");
            Check.Equal(string.Join(" ", System.Array.ConvertAll(triangles, t => t.ToString())),
                        string.Join(" ", System.Array.ConvertAll(Copy(builder.Triangles, 60), t => t.ToString())),
                        "and their triangles");
            Check.That(builder.Bones[19] == eleventh.transform, "the client's transform is its bone");
            Check.That(builder.Bones[18] == builder.transform, "a free quad's bone is the builder");
            CleanUp();
        }

        [Case]
        static void FreedQuadsGoOutNextAndCollapse()
        {
            TouchScene.MakeCamera("Camera");
            SpriteMeshBuilder builder = MakeBuilder("Builder", 64, 64);
            builder.gameObject.SetActive(true);
            PlainSprite a = MakeClient("A", builder);
            PlainSprite b = MakeClient("B", builder);
            b.SetSize(2F, 2F);
            Stepper.Step(1);
            int freed = QuadOf(b);
            Check.Equal(8, freed, "the second client's quad");
            Check.Equal("(-1, 1, 0)", SpriteKit.Text(builder.SharedMesh.vertices[4 * freed]), "uploaded corner");

            b.gameObject.SetActive(false);
            Check.Null(b.SpriteMesh, "disabled: the client lets its quad go");
            Check.That(!b.AddedToBuilder && b.meshBuilder == null, "and leaves the builder");
            Check.That(!builder.ContainsClient(b), "no longer contained");
            Check.That(builder.FirstFreeQuad == builder.GetQuad(freed), "the freed record is the next one out");
            Stepper.Step(1);
            Vector3[] uploaded = builder.SharedMesh.vertices;
            Check.Equal("(0, 0, 0) (0, 0, 0) (0, 0, 0) (0, 0, 0)",
                        SpriteKit.Join(new[] {uploaded[4 * freed], uploaded[4 * freed + 1], uploaded[4 * freed + 2], uploaded[4 * freed + 3]}),
                        "the removed quad is four zero vertices after the upload");
            Check.That(builder.Bones[freed] == builder.transform, "its bone is the builder again");

            PlainSprite c = MakeClient("C", builder);
            Check.Equal(freed, QuadOf(c), "the next client gets the freed record");

            var quad = (SharedMeshQuad)c.SpriteMesh;
            c.SetSize(4F, 2F);
            Stepper.Step(1);
            builder.vertsChanged = false;
            quad.Hidden = true;
            Check.That(builder.vertsChanged, "hiding raises the vertex flag");
            Check.Equal("(0, 0, 0) (0, 0, 0)", SpriteKit.Join(new[] {builder.Vertices[4 * freed], builder.Vertices[4 * freed + 2]}),
                        "and writes zero vertices");
            quad.Hidden = false;
            Check.Equal("(-2, 1, 0) (2, -1, 0)", SpriteKit.Join(new[] {builder.Vertices[4 * freed], builder.Vertices[4 * freed + 2]}),
                        "showing re-sizes the sprite into the arrays");

            Check.Null(builder.AddSprite(new GameObject("Bare")), "an object without a sprite gets no quad");
            Object.DestroyImmediate(GameObject.Find("Bare"));
            Check.That(builder.AddSprite(a) == a.SpriteMesh, "asking again hands back the same quad");
            CleanUp();
        }

        [Case]
        static void DrawOrderMovesAndSorts()
        {
            TouchScene.MakeCamera("Camera");
            SpriteMeshBuilder builder = MakeBuilder("Builder", 64, 64);
            builder.gameObject.SetActive(true);
            var clients = new PlainSprite[3];
            for (int i = 0; i < 3; ++i)
                clients[i] = MakeClient("Client " + i, builder);
            clients[0].SetDrawLayer(5);
            clients[1].SetDrawLayer(1);
            clients[2].SetDrawLayer(3);
            var a = (SharedMeshQuad)clients[0].SpriteMesh;
            var b = (SharedMeshQuad)clients[1].SpriteMesh;
            var c = (SharedMeshQuad)clients[2].SpriteMesh;
            List<SharedMeshQuad> order = builder.DrawOrder;
            int last = order.Count - 1;
            Check.That(order[last] == a && order[last - 1] == c && order[last - 2] == b, "sorted by layer, highest drawn last");
            Check.Equal(1, new DrawLayerComparer().Compare(a, b), "the comparer: greater layer");
            Check.Equal(-1, new DrawLayerComparer().Compare(b, a), "smaller layer");
            Check.Equal(0, new DrawLayerComparer().Compare(a, a), "equal layer");

            // Winding 1 (the default): (a, d, b, d, c, b); 0: (a, b, d, d, b, c), quad 9 being vertices 36..39.
            Check.Equal("36,39,37,39,38,37", Block(builder.Triangles, last), "winding 1");
            builder.winding = 0;
            builder.SortDrawOrder();
            Check.Equal("36,37,39,39,37,38", Block(builder.Triangles, last), "winding 0");

            Stepper.Step(1);
            int[] triangles = Copy(builder.Triangles, builder.Triangles.Length);
            builder.MoveToFront(a);
            Check.Equal(6, a.drawLayer, "moving the last record to the front raises its layer by one");
            Check.Equal(string.Join(",", System.Array.ConvertAll(triangles, t => t.ToString())),
                        string.Join(",", System.Array.ConvertAll(builder.Triangles, t => t.ToString())), "and leaves the triangles");

            builder.MoveInFrontOf(a, c);
            Check.Equal(6, a.drawLayer, "in front of one it is already after: nothing changes");
            Check.That(order[last] == a, "still last");

            builder.MoveInFrontOf(b, c);
            Check.Equal(4, b.drawLayer, "in front of c: c's layer + 1");
            Check.That(order[last - 2] == c && order[last - 1] == b && order[last] == a, "directly after c");
            Check.Equal("32,33,35,35,33,34", Block(builder.Triangles, last - 1), "its indices moved with it (quad 8)");

            builder.MoveBehind(a, c);
            Check.Equal(2, a.drawLayer, "behind c: c's layer - 1");
            Check.That(order[last - 2] == a && order[last - 1] == c && order[last] == b, "directly before c");
            builder.MoveBehind(a, c);
            Check.That(order[last - 2] == a && a.drawLayer == 2, "behind one it is already before: nothing changes");

            builder.MoveToBack(b);
            Check.That(order[0] == b && b.drawLayer == order[1].drawLayer - 1, "to the back: the first block, the first layer - 1");
            builder.MoveToFront(new SharedMeshQuad());
            Check.That(order[0] == b, "a record of no builder moves nothing");
            CleanUp();
        }

        [Case]
        static void UploadsCarryOnlyWhatChanged()
        {
            TouchScene.MakeCamera("Camera");
            SpriteMeshBuilder builder = MakeBuilder("Builder", 64, 64);
            builder.gameObject.SetActive(true);
            PlainSprite a = MakeClient("A", builder);
            PlainSprite b = MakeClient("B", builder);
            Stepper.Step(1);
            Mesh mesh = builder.SharedMesh;
            string all = "vertices, uv, uv2, colors, triangles, bounds, clear, boneWeights, bindposes, recalculateNormals";
            string[] channels = all.Split(new[] {", "}, System.StringSplitOptions.None);

            MeshWrites.Reset();
            Stepper.Step(2);
            Check.Equal("vertices 0, uv 0, uv2 0, colors 0, triangles 0, bounds 0, clear 0, boneWeights 0, bindposes 0, recalculateNormals 0",
                        MeshWrites.Of(mesh, channels), "nothing changed: nothing uploaded");

            a.SetColor(new Color(1F, 0F, 0F, 1F));
            Stepper.Step(1);
            Check.Equal("vertices 0, uv 0, uv2 0, colors 1, triangles 0, bounds 0, clear 0, boneWeights 0, bindposes 0, recalculateNormals 0",
                        MeshWrites.Of(mesh, channels), "a colour change uploads only colours");
            Check.Equal(new Color(1F, 0F, 0F, 1F), mesh.colors[4 * QuadOf(a)], "the colour arrived");

            MeshWrites.Reset();
            b.SetSize(3F, 1F);
            Stepper.Step(1);
            Check.Equal("vertices 1, uv 0, uv2 0, colors 0, triangles 0, bounds 1, clear 0, boneWeights 0, bindposes 0, recalculateNormals 0",
                        MeshWrites.Of(mesh, channels), "a re-size uploads vertices and bounds");

            MeshWrites.Reset();
            b.SetColor(Color.green);
            b.SetSize(2F, 2F);
            b.SetUVs(new Rect(0F, 0F, 0.5F, 0.5F));
            b.SetDrawLayer(2);
            Stepper.Step(1);
            Check.Equal("vertices 1, uv 1, uv2 0, colors 1, triangles 1, bounds 1, clear 1, boneWeights 1, bindposes 1, recalculateNormals 1",
                        MeshWrites.Of(mesh, channels), "a draw-order change rebuilds once, without the separate uploads");
            Check.That(!builder.vertsChanged && !builder.uvsChanged && !builder.colorsChanged && !builder.vertCountChanged,
                       "the rebuild clears every flag");
            Check.Equal(new Vector2(0.5F, 0.5F), mesh.uv[4 * QuadOf(b) + 3], "the texture coordinates arrived");
            MeshWrites.Reset();
            Stepper.Step(1);
            Check.Equal(0, MeshWrites.Count(mesh, "vertices") + MeshWrites.Count(mesh, "colors") + MeshWrites.Count(mesh, "uv"),
                        "and nothing is left for the next frame");
            Check.Equal(-1, MeshWrites.Total("colour"), "an unknown channel answers -1");

            // Bounds on a schedule: every quarter second, with nothing else changing.
            builder.ScheduleBoundsUpdate(0.25F);
            Check.Near(0.25, builder.boundsUpdateInterval, 1e-7, "the interval is kept");
            MeshWrites.Reset();
            Stepper.Step(64);
            int scheduled = MeshWrites.Count(mesh, "bounds");
            Check.That(scheduled >= 3 && scheduled <= 4, "about four bounds updates a second: " + scheduled);
            Check.Equal(0, MeshWrites.Count(mesh, "vertices"), "and no vertex upload");
            builder.CancelBoundsUpdate();
            MeshWrites.Reset();
            Stepper.Step(32);
            Check.Equal(0, MeshWrites.Count(mesh, "bounds"), "cancelled");
            CleanUp();
        }

        [Case]
        static void PixelConversionsFollowTheTexture()
        {
            TouchScene.MakeCamera("Camera");
            SpriteMeshBuilder square = MakeBuilder("Square", 256, 256);
            square.gameObject.SetActive(true);
            Check.Equal("(0, 1)", SpriteKit.Text(square.PixelPointToUVPoint(0, 0)), "the top-left pixel");
            Check.Equal("(1, 0)", SpriteKit.Text(square.PixelPointToUVPoint(new Vector2(255F, 255F))), "the bottom-right pixel");
            SpriteMeshBuilder wide = MakeBuilder("Wide", 256, 128);
            wide.gameObject.SetActive(true);
            Check.Equal("(0.5, 0.5)", SpriteKit.Text(wide.PixelSizeToUVSize(128, 64)), "a pixel size");

            var bare = new GameObject("Bare builder");
            made.Add(bare);
            var textureless = bare.AddComponent<SpriteMeshBuilder>();
            Check.Equal("(0, 0)", SpriteKit.Text(textureless.PixelPointToUVPoint(10, 10)), "no texture: (0, 0)");
            Check.Equal("(0, 0)", SpriteKit.Text(textureless.PixelSizeToUVSize(new Vector2(4F, 4F))), "for sizes too");
            PlainSprite client = MakeClient("Client", textureless);
            Check.Equal(9, QuadOf(client), "a builder without a renderer still hands out quads");
            Stepper.Step(1);
            Check.Equal(40, textureless.SharedMesh.vertexCount, "and uploads into a mesh of its own");
            CleanUp();
        }

        [Case]
        static void BlendingManagedSpritesGetSecondTextureCoordinates()
        {
            TouchScene.MakeCamera("Camera");
            SpriteMeshBuilder builder = MakeBuilder("Builder", 64, 64);
            builder.gameObject.SetActive(true);
            var sprite = MakeClient<FrameSequenceSprite>("Blending", builder, false);
            sprite.blendFrames = true;
            var clip = new GridFrameAnimation {pixelStart = new Vector2(0F, 0F), pixelCellSize = new Vector2(32F, 32F), columns = 2, rows = 1, totalCells = 2};
            var sequence = new FrameAnimationSequence {name = "Blend", frameRate = 4F, clips = new[] {clip}};
            sprite.animations = new[] {sequence};
            sprite.gameObject.SetActive(true);
            Stepper.Step(1);
            MeshWrites.Reset();
            Check.NoThrow(() => sprite.PlayAnimation(0), "playing a blending managed sprite");
            Stepper.Step(8);
            int q = QuadOf(sprite);
            Rect second = clip.frames[1].uvRectangle;
            Check.Equal("(" + second.x + ", " + (second.y + second.height) + ")", SpriteKit.Text(builder.UVs2[4 * q]),
                        "the coming frame's corner in the builder's second coordinates");
            Check.Equal(MeshWrites.Count(builder.SharedMesh, "uv"), MeshWrites.Count(builder.SharedMesh, "uv2"),
                        "uploaded with the texture coordinates");
            Check.That(MeshWrites.Count(builder.SharedMesh, "uv2") >= 1, "at least once");
            Check.Equal("(" + second.x + ", " + (second.y + second.height) + ")", SpriteKit.Text(builder.SharedMesh.uv2[4 * q]),
                        "and in the mesh");
            Check.That(builder.SharedMesh.colors[4 * q].a < 1F, "the colour fades between frames");
            CleanUp();
        }
    }
}
