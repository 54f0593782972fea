using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The sprite root's quad through its standalone mesh object, the sprite records and the linked list.
    public static class SpriteMeshes
    {
        [Case]
        static void TheQuadFollowsAnchorWindingPlaneAndOffset()
        {
            var sprite = SpriteKit.Make<PlainSprite>("Sprite");
            Mesh mesh = SpriteKit.MeshOf(sprite);
            Check.NotNull(mesh, "the sprite's own mesh");
            sprite.SetSize(2F, 1F);
            Check.Equal("(-1, 0.5, 0) (-1, -0.5, 0) (1, -0.5, 0) (1, 0.5, 0)", SpriteKit.Join(mesh.vertices), "default sprite, 2 x 1");
            Check.Equal("(0, 1) (0, 0) (1, 0) (1, 1)", SpriteKit.Join(mesh.uv), "the whole texture");
            Check.Equal("0,3,1,3,2,1", string.Join(",", System.Array.ConvertAll(mesh.triangles, t => t.ToString())), "clockwise triangles");

            sprite.SetWinding(WindingOrder.CounterClockwise);
            Check.Equal("(-1, 0.5, 0) (-1, -0.5, 0) (1, -0.5, 0) (1, 0.5, 0)", SpriteKit.Join(mesh.vertices), "a winding change alone moves nothing");
            Check.Equal("0,3,1,3,2,1", string.Join(",", System.Array.ConvertAll(mesh.triangles, t => t.ToString())), "the same triangles either way");
            sprite.SetSize(2F, 1F);
            Check.Equal("(1, 0.5, 0) (1, -0.5, 0) (-1, -0.5, 0) (-1, 0.5, 0)", SpriteKit.Join(mesh.vertices), "counter-clockwise mirrors x");

            sprite.SetWinding(WindingOrder.Clockwise);
            sprite.SetAnchor(AnchorMode.UpperLeft);
            sprite.SetOffset(new Vector3(1F, 1F, 0F));
            Check.Equal("(1, 1, 0) (1, 0, 0) (3, 0, 0) (3, 1, 0)", SpriteKit.Join(mesh.vertices), "upper left, offset (1, 1, 0)");

            sprite.SetOffset(Vector3.zero);
            sprite.SetAnchor(AnchorMode.FrameOffsets);
            sprite.SetPlane(SpritePlane.XZ);
            Check.Equal("(-1, 0, 0.5)", SpriteKit.Text(mesh.vertices[0]), "plane XZ, vertex 0");

            // Kept as they are: an anchor above 9 leaves the corners, a plane above 2 writes nothing.
            sprite.SetPlane(SpritePlane.XY);
            string before = SpriteKit.Join(mesh.vertices);
            sprite.SetAnchor((AnchorMode)12);
            sprite.SetSize(6F, 6F);
            Check.Equal(before, SpriteKit.Join(mesh.vertices), "an unknown anchor keeps the corners");
            sprite.SetPlane((SpritePlane)5);
            Check.Equal(before, SpriteKit.Join(mesh.vertices), "an unknown plane writes no vertex");
            Object.DestroyImmediate(sprite.gameObject);
        }

        [Case]
        static void CropsClipsAndPixelSizes()
        {
            var sprite = SpriteKit.Make<PlainSprite>("Cropped");
            Mesh mesh = SpriteKit.MeshOf(sprite);
            sprite.anchor = AnchorMode.MiddleCenter;
            sprite.SetSize(4F, 2F);
            sprite.CropFromLeft(0.25F);
            Vector3[] v = mesh.vertices;
            Check.Near(1.0, v[0].x, 1e-5, "the quad starts at x = 1");
            Check.Near(2.0, v[2].x, 1e-5, "and ends at x = 2");
            Check.Near(0.75, mesh.uv[0].x, 1e-5, "the texture's left edge at three quarters of the frame");
            sprite.Uncrop();
            Check.Near(-2.0, mesh.vertices[0].x, 1e-5, "uncropped");

            // A clipping rectangle wholly to the right collapses the quad onto its left edge.
            sprite.ClippingRect = new Rect3D(new Rect(3F, -1F, 2F, 2F));
            Check.That(sprite.Clipped, "clipped");
            foreach (Vector3 corner in mesh.vertices)
                Check.Near(3.0, corner.x, 1e-5, "collapsed at x = 3");
            sprite.Clipped = true;
            Check.That(sprite.Clipped, "setting clipped again keeps it clipped");
            sprite.Clipped = false;
            Check.That(!sprite.Clipped, "unclipped");
            Check.Near(-2.0, mesh.vertices[0].x, 1e-5, "the whole quad again");
            sprite.Clipped = false;
            Check.That(!sprite.Clipped, "unclipping an unclipped sprite does nothing");

            // Pixel-perfect: one texel a screen pixel at 0.01 units a pixel.
            sprite.SetTextureSize(256, 256);
            sprite.worldUnitsPerPixel = 0.01F;
            sprite.pixelPerfect = true;
            var frame = new SPRITE_FRAME(0F);
            frame.uvRectangle = new Rect(0F, 0F, 0.5F, 0.5F);
            sprite.SetFrameInfo(frame);
            Check.Near(1.28, sprite.width, 1e-5, "pixel-perfect width");
            Check.Near(1.28, sprite.height, 1e-5, "pixel-perfect height");
            sprite.pixelPerfect = false;

            sprite.SetTextureSize(256, 128);
            sprite.SetUVsFromPixelRect(new Rect(0F, 0F, 64F, 32F));
            Rect uv = sprite.GetUVRect();
            Check.Near(0.0, uv.x, 1e-6, "texel rectangle x");
            Check.Near(1.0 - 32.0 / 127.0, uv.y, 1e-6, "texel rectangle y");
            Check.Near(64.0 / 255.0, uv.width, 1e-6, "texel rectangle width");
            Check.Near(32.0 / 127.0, uv.height, 1e-6, "texel rectangle height");

            sprite.uvRect = new Rect(0F, 0F, 0F, 0F);
            sprite.ResizeFromFrame();
            Check.Equal(1.0000000116860974e-07, (double)sprite.GetUVRect().width, "a zero width becomes 1e-07");
            Check.Equal(1.0000000116860974e-07, (double)sprite.GetUVRect().height, "a zero height too");

            sprite.Hide(true);
            Check.That(!sprite.renderer.enabled && sprite.IsHidden(), "hidden: the renderer is off");
            sprite.Hide(false);
            Check.That(sprite.renderer.enabled, "shown again");
            Object.DestroyImmediate(sprite.gameObject);
        }

        [Case]
        static void ASpriteWithoutAMeshObjectStoresNoSize()
        {
            var holder = new GameObject("Asleep");
            holder.SetActive(false);
            var sprite = holder.AddComponent<PlainSprite>();
            sprite.SetSize(3F, 2F);
            Check.Equal(0F, sprite.width, "no width stored");
            Check.Equal(0F, sprite.height, "no height stored");
            Check.Null(sprite.SpriteMesh, "no mesh object before it wakes");
            holder.SetActive(true);
            Check.NotNull(sprite.SpriteMesh, "woken: its own mesh object");
            Check.NotNull(sprite.GetComponent<MeshRenderer>(), "with a mesh renderer");
            // Sized before its mesh object is set up: nothing to write to yet, and set-up hands the quad over.
            Check.NoThrow(() => sprite.SetSize(2F, 1F), "a size before the mesh exists");
            sprite.Init();
            Check.Equal("(-1, 0.5, 0)", SpriteKit.Text(SpriteKit.MeshOf(sprite).vertices[0]), "the set-up mesh has the quad");
            Object.DestroyImmediate(holder);
        }

        // The root's colour reaches the quad's four vertices, and a started sprite keeps its mesh alive only
        // while it lives.
        [Case]
        static void ColoursAndTheStartedSprite()
        {
            var sprite = SpriteKit.Make<PlainSprite>("Coloured");
            Mesh mesh = SpriteKit.MeshOf(sprite);
            sprite.SetColor(new Color(1F, 0F, 0F, 0.5F));
            Check.Equal(4, mesh.colors.Length, "four colours");
            Check.Near(0.5, mesh.colors[3].a, 0.01, "the alpha reaches the mesh (stored in bytes)");
            Check.Near(0.5, sprite.GetColor().a, 1e-6, "and the sprite");
            Stepper.Step(1);
            Check.That(sprite.IsStarted, "started in the first frame");
            Object.Destroy(sprite.gameObject);
            Stepper.Step(1);
            Check.That(mesh == null, "its mesh goes with it");
        }

        // The camera sets the world size of a screen pixel at the sprite's depth, and a pixel-perfect sprite
        // sizes itself by it; the edit-time mirror does nothing while the game plays.
        [Case]
        static void CamerasSizePixelPerfectSpritesAndTheMirrorWaitsForEditing()
        {
            Camera camera = TouchScene.MakeCamera("Sprite camera");
            var sprite = SpriteKit.Make<PlainSprite>("Pixel sprite");
            sprite.SetTextureSize(64, 32);
            sprite.pixelPerfect = true;
            Stepper.Step(1);
            ICameraUser user = sprite;
            Check.That(user.RenderCamera == camera, "the main camera is the sprite's at its start");
            double perPixel = 2.0 * 10.0 * System.Math.Tan(System.Math.PI / 6.0) / 1024.0;
            Check.Near(perPixel, sprite.worldUnitsPerPixel, 1e-5, "one pixel's world size ten units ahead");
            Check.Near(64.0 * perPixel, sprite.width, 1e-4, "a texel a pixel: the width");
            Check.Near(32.0 * perPixel, sprite.height, 1e-4, "and the height");
            sprite.transform.position = new Vector3(0F, 0F, 10F);
            user.UpdateCamera();
            Check.Near(2.0 * perPixel, sprite.worldUnitsPerPixel, 1e-5, "twice as far, twice the size");

            Check.That(Application.isPlaying, "the case world plays");
            sprite.width = 5F;
            sprite.DoMirror();
            Check.Null(sprite.mirror, "no mirror while playing");

            var mirror = new SpriteRootMirror();
            mirror.Mirror(sprite);
            Check.That(!mirror.DidChange(sprite), "a fresh mirror sees no change");
            sprite.anchor = AnchorMode.LowerLeft;
            Check.That(mirror.DidChange(sprite), "a changed anchor is noticed");
            sprite.autoResize = false;
            mirror.Validate(sprite);
            Check.That(sprite.autoResize, "validating a pixel-perfect sprite turns on auto-resize");
            Object.DestroyImmediate(sprite.gameObject);
            TouchScene.Clear();
        }

        [Case]
        static void RecordsAndRectangles()
        {
            var frame = new SPRITE_FRAME(0F);
            Check.Equal(new Rect(0F, 0F, 1F, 1F), frame.uvRectangle, "a default frame shows the whole texture");
            var record = new SpriteFrameRecord();
            Check.Equal(new Rect(0F, 0F, 0F, 0F), record.uvRectangle, "a default record's rectangle is empty");
            Check.Equal(new Vector2(0.5F, 0.5F), record.sizeFactor, "its size factor");
            Check.Equal(new Vector2(1F, -1F), record.bottomRightFactor, "its corner factor");
            record.uvRectangle = new Rect(0.25F, 0.5F, 0.25F, 0.125F);
            SPRITE_FRAME back = record.ToFrame();
            Check.Equal(record.uvRectangle, back.uvRectangle, "ToFrame copies the rectangle");
            var copy = new SpriteFrameRecord(record);
            copy.uvRectangle = new Rect(0F, 0F, 1F, 1F);
            Check.Equal(0.25F, record.uvRectangle.x, "a copied record is its own");

            var rect = new Rect3D(new Rect(0F, 0F, 2F, 1F));
            Check.Equal(new Vector3(2F, 0F, 0F), rect.bottomRight, "bottom right");
            Check.Equal(2F, rect.width, "width");
            Check.Equal(1F, rect.height, "height");
            Check.Equal(new Rect(0F, 0F, 2F, 1F), rect.GetRect(), "the rectangle back");
            rect.MultFast(Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(3F, 2F, 1F)));
            Check.Equal(6F, rect.width, "measured again after MultFast");
            Check.Equal(2F, rect.height, "the height too");
        }

        [Case]
        static void SharedQuadsHideIntoTheSharedArrays()
        {
            var holder = new GameObject("Managed");
            holder.SetActive(false);
            var sprite = holder.AddComponent<PlainSprite>();
            sprite.managed = true;
            var quad = new SharedMeshQuad();
            var vertices = new Vector3[8];
            var uvs = new Vector2[8];
            var colors = new Color[8];
            quad.SetBuffers(vertices, uvs, new Vector2[8], colors);
            quad.vertexIndex0 = quad.uvIndex0 = quad.colorIndex0 = 4;
            quad.vertexIndex1 = quad.uvIndex1 = quad.colorIndex1 = 5;
            quad.vertexIndex2 = quad.uvIndex2 = quad.colorIndex2 = 6;
            quad.vertexIndex3 = quad.uvIndex3 = quad.colorIndex3 = 7;
            sprite.SpriteMesh = quad;
            Check.That(quad.Sprite == sprite, "bound both ways");
            Check.Equal(Color.white, colors[5], "the sprite's colour written at the quad's indices");
            sprite.SetSize(2F, 1F);
            Check.Equal("(-1, 0.5, 0)", SpriteKit.Text(vertices[4]), "the quad's vertex 0 in the shared array");
            quad.Hidden = true;
            Check.Equal("(0, 0, 0) (0, 0, 0) (0, 0, 0) (0, 0, 0)", SpriteKit.Join(new[] {vertices[4], vertices[5], vertices[6], vertices[7]}),
                        "hidden: four zero vertices");
            sprite.SetSize(4F, 4F);
            Check.Equal("(0, 0, 0)", SpriteKit.Text(vertices[4]), "a hidden quad writes nothing");
            quad.Hidden = false;
            Check.Equal("(-2, 2, 0)", SpriteKit.Text(vertices[4]), "shown: re-sized into the shared array");
            Check.Equal(Vector3.zero, vertices[0], "nothing outside the quad's indices");
            Object.DestroyImmediate(holder);
        }

        class Node : ILinkedItem<Node>
        {
            public string name;
            public Node prev { get; set; }
            public Node next { get; set; }
        }

        static string Walk(LinkedItemList<Node> list)
        {
            var names = new System.Collections.Generic.List<string>();
            for (bool more = list.Rewind(); more; more = list.MoveNext())
                names.Add(list.Current.name);
            return string.Join(",", names.ToArray());
        }

        [Case]
        static void TheLinkedListCountsOnlyListedItemsAndFollowsRemovals()
        {
            var list = new LinkedItemList<Node>();
            var a = new Node {name = "a"};
            var b = new Node {name = "b"};
            var c = new Node {name = "c"};
            list.Add(a);
            list.Remove(a);
            Check.Null(list.First, "removing the only item leaves no first");
            Check.Equal(0, list.Count, "count 0");
            Check.That(!list.Rewind(), "Rewind answers false");

            list.Add(c);
            list.Add(b);
            list.Add(a);
            Check.Equal("a,b,c", Walk(list), "added at the front");
            list.Remove(new Node {name = "stranger"});
            list.Remove(a);
            list.Remove(a);
            Check.Equal(2, list.Count, "an item not in the list changes no count");
            Check.Null(b.prev, "the new head has no stale predecessor");
            Check.Equal("b,c", Walk(list), "the rest");

            // Removing the current item during the built-in walk goes on with its successor.
            list.Add(a);
            var seen = new System.Collections.Generic.List<string>();
            for (bool more = list.Rewind(); more; more = list.MoveNext())
            {
                seen.Add(list.Current.name);
                if (list.Current == b)
                    list.Remove(b);
            }
            Check.Equal("a,b,c", string.Join(",", seen.ToArray()), "the walk survives removing its current item");

            // A cursor on a removed middle item goes back to its predecessor and then on to the successor.
            list.Add(b);
            LinkedItemCursor<Node> cursor = list.Begin();
            cursor.Next();
            Check.That(cursor.Current == a, "the cursor on a");
            list.Remove(a);
            Check.That(cursor.Current == b, "moved back to b");
            Check.That(cursor.Next() && cursor.Current == c, "then on to c");
            Check.That(!cursor.Next(), "the end hands it back");
            LinkedItemCursor<Node> again = list.Begin();
            Check.That(ReferenceEquals(cursor, again), "Begin after End reuses the cursor");
            again.End();
            list.Clear();
            Check.Equal(0, list.Count, "cleared");
            Check.Null(b.next, "links cleared");
        }
    }
}
