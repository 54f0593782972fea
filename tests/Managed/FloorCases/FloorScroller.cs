using System;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The camera page scroller on a floor of three pages, each 10 units (one screen) tall.
    public static class FloorScroller
    {
        const float Page = 10F;

        public static ItemDragger MakeFloor()
        {
            FloorKit.MakeCamera();
            GameObject root = FloorKit.Make("Floor");
            var background = new GameObject(GameNamesFoundations.Children.PageBackground);
            background.transform.parent = root.transform;
            var mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-4F, -5F, 0F), new Vector3(4F, -5F, 0F), new Vector3(4F, 5F, 0F), new Vector3(-4F, 5F, 0F) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            mesh.RecalculateBounds();
            background.AddComponent<MeshRenderer>();
            background.AddComponent<MeshFilter>().sharedMesh = mesh;
            var dragger = root.AddComponent<ItemDragger>();
            Stepper.Step(1);
            return dragger;
        }

        static float CameraY { get { return Camera.main.transform.position.y; } }

        static void SetCameraY(float y)
        {
            Transform camera = Camera.main.transform;
            camera.position = new Vector3(camera.position.x, y, camera.position.z);
        }

        static void Settle()
        {
            GameFrames.RunFor(1.1F);
        }

        [Case]
        static void StartsIdleOnPageZeroMeasuringThePage()
        {
            FloorKit.Clear();
            ItemDragger.blocked = true;
            ItemDragger dragger = MakeFloor();
            Check.Equal(ItemDragger.Idle, dragger.state, "idle");
            Check.Equal(0, dragger.CurrentPage(), "page 0");
            Check.Near(Page, dragger.pageHeight, 1e-4, "the background's height");
            Check.That(!ItemDragger.blocked, "start unblocks");
            FloorKit.Clear();
        }

        [Case]
        static void MoreThanTheThresholdStartsADrag()
        {
            FloorKit.Clear();
            ItemDragger dragger = MakeFloor();
            var press = new Vector2(384F, 512F);
            SceneFinger.Down(press);
            Check.Equal(ItemDragger.Pressing, dragger.state, "pressing");
            // A camera 0.64 units tall: pixel 576 is 0.125 of the half screen above the centre, which is
            // 0.04 world units exactly (only the exponent changes), and the centre is 0.
            Camera.main.orthographicSize = 0.32F;
            SceneFinger.Hold(press);
            SceneFinger.Move(new Vector2(384F, 576F));
            Check.Equal(0.04F, dragger.lastPointerY - dragger.pressPointerY, "the pointer 0.04 from the press");
            Check.Equal(ItemDragger.Pressing, dragger.state, "exactly 0.04 stays a press");
            SceneFinger.Move(new Vector2(384F, 448F));
            Check.Equal(-0.04F, dragger.lastPointerY - dragger.pressPointerY, "0.04 the other way");
            Check.Equal(ItemDragger.Pressing, dragger.state, "exactly 0.04 the other way stays a press");
            // 0.0401 / 0.32 x 512 + 512 = 576.16.
            SceneFinger.Move(new Vector2(384F, 576.16F));
            Check.Equal(ItemDragger.Dragging, dragger.state, "0.0401 drags");
            Check.That(dragger.IsDragging(), "IsDragging");
            Check.Equal(0F, CameraY, "the step that starts the drag moves nothing");
            SceneFinger.Up(press);
            Settle();
            FloorKit.Clear();
        }

        // Released after the drag has moved the camera by a share of a page, from a starting page.
        [Case]
        static void ReleasesSnapOnOnlyPastATenthOfAPage()
        {
            var rows = new[]
            {
                new { from = 0, share = 0.15F, page = 1 },
                new { from = 0, share = 0.05F, page = 0 },
                new { from = 1, share = -0.05F, page = 1 },
                new { from = 1, share = -0.15F, page = 0 },
                new { from = 2, share = 0.4F, page = 2 },
                new { from = 1, share = 0.11F, page = 2 },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                ItemDragger dragger = MakeFloor();
                if (row.from != 0)
                {
                    dragger.GoToPage(row.from);
                    Settle();
                }
                string name = "from " + row.from + " by " + row.share;
                float baseY = row.from * Page;
                Check.Equal(baseY, CameraY, name + ": starting page");
                // Pointer world y is relative to the camera: press at the screen centre.
                SceneFinger.Down(SceneFinger.PixelOf(new Vector3(0F, baseY, 0F)));
                SceneFinger.Move(SceneFinger.PixelOf(new Vector3(0F, baseY - 0.1F, 0F)));
                Check.Equal(ItemDragger.Dragging, dragger.state, name + ": dragging");
                // The camera follows the finger the other way: down by share x page raises it.
                SceneFinger.Move(SceneFinger.PixelOf(new Vector3(0F, CameraY - 0.1F - row.share * Page, 0F)));
                float expected = Mathf.Min(Mathf.Max(baseY + row.share * Page, 0F), 2F * Page);
                Check.Near(expected, CameraY, 0.02, name + ": the camera follows, within the ends");
                SceneFinger.Up(SceneFinger.PixelOf(new Vector3(0F, CameraY, 0F)));
                Check.Equal(row.page, dragger.CurrentPage(), name + ": the page");
                Check.Equal(ItemDragger.Moving, dragger.state, name + ": moving");
                float started = Time.time;
                while (dragger.state == ItemDragger.Moving && Time.time - started < 3F)
                    Stepper.Step(1);
                Check.Near(1.0, Time.time - started, 0.05, name + ": over a second");
                Check.Equal(row.page * Page, CameraY, name + ": on the page");
                Check.Equal(ItemDragger.Idle, dragger.state, name + ": idle again");
            }
            FloorKit.Clear();
        }

        [Case]
        static void DraggingStopsAtTheEnds()
        {
            var rows = new[] { new { from = 0, by = -6F, end = 0F }, new { from = 2, by = 7F, end = 2F * Page } };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                ItemDragger dragger = MakeFloor();
                if (row.from != 0)
                {
                    dragger.GoToPageWithTime(row.from, 0.5F);
                    Check.That(ItemDragger.blocked, "a timed move blocks");
                    Settle();
                    Check.That(!ItemDragger.blocked, "and unblocks at its end");
                }
                float baseY = row.from * Page;
                SceneFinger.Down(SceneFinger.PixelOf(new Vector3(0F, baseY, 0F)));
                SceneFinger.Move(SceneFinger.PixelOf(new Vector3(0F, baseY + 0.1F, 0F)));
                for (int i = 1; i <= 4; ++i)
                {
                    SceneFinger.Move(SceneFinger.PixelOf(new Vector3(0F, CameraY + 0.1F - row.by * i / 4F, 0F)));
                    Check.That(CameraY >= 0F && CameraY <= 2F * Page, "within the ends at step " + i);
                }
                Check.Equal(row.end, CameraY, "stopped at the end");
                SceneFinger.Up(SceneFinger.PixelOf(new Vector3(0F, CameraY, 0F)));
                Settle();
                Check.Equal(row.from, dragger.CurrentPage(), "snapped back to the end page");
            }
            FloorKit.Clear();
        }

        [Case]
        static void BlockedIgnoresPressesUntilAnUnblockingMoveEnds()
        {
            FloorKit.Clear();
            ItemDragger dragger = MakeFloor();
            dragger.ScrollTo(new Vector3(0F, 4F, -10F), 0.5F, true);
            Settle();
            Check.Equal(4F, CameraY, "scrolled");
            Check.That(ItemDragger.blocked, "still blocked after a keep-blocked move");
            Check.Equal(0, dragger.CurrentPage(), "ScrollTo leaves the page");
            SceneFinger.Down(SceneFinger.PixelOf(new Vector3(0F, 4F, 0F)));
            SceneFinger.Move(SceneFinger.PixelOf(new Vector3(0F, 3F, 0F)));
            Check.Equal(ItemDragger.Idle, dragger.state, "a blocked press does nothing");
            Check.Equal(4F, CameraY, "nothing moved");
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(0F, 3F, 0F)));
            dragger.ScrollTo(new Vector3(0F, 0F, -10F), 0.5F, false);
            Settle();
            Check.That(!ItemDragger.blocked, "an unblocking move ends the block");
            // A held plate stops the scroller too.
            DirtyPlateBehaviour.anyHeld = true;
            SceneFinger.Down(SceneFinger.PixelOf(new Vector3(0F, 0F, 0F)));
            Check.Equal(ItemDragger.Idle, dragger.state, "a held plate");
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(0F, 0F, 0F)));
            DirtyPlateBehaviour.anyHeld = false;
            FloorKit.Clear();
        }

        [Case]
        static void ATapDuringAMoveLeavesItRunning()
        {
            FloorKit.Clear();
            ItemDragger dragger = MakeFloor();
            dragger.GoToPage(2);
            Stepper.Step(20);
            float during = CameraY;
            Check.That(during > 0F && during < 2F * Page, "under way");
            Vector2 tap = SceneFinger.PixelOf(new Vector3(0F, CameraY, 0F));
            SceneFinger.Down(tap);
            Check.Equal(ItemDragger.Pressing, dragger.state, "pressing during the move");
            SceneFinger.Hold(tap);
            SceneFinger.Up(tap);
            Check.Equal(ItemDragger.Moving, dragger.state, "back to moving");
            Check.That(CameraY > during, "the move went on");
            Settle();
            Check.Equal(2F * Page, CameraY, "arrived");
            Check.Equal(ItemDragger.Idle, dragger.state, "idle");
            FloorKit.Clear();
        }

        [Case]
        static void GoToPageMeasuresAZeroPageAgain()
        {
            FloorKit.Clear();
            ItemDragger dragger = MakeFloor();
            dragger.pageHeight = 0F;
            dragger.GoToPage(1);
            Check.Near(Page, dragger.pageHeight, 1e-4, "measured again");
            Settle();
            Check.Equal(Page, CameraY, "page 1");
            FloorKit.Clear();
        }
    }
}
