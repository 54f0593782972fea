using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The pixel camera's projection and profiles, and anchors pinned to its view.
    public static class PixelCameras2D
    {
        static PixelCamera2D MakeCamera(int width, int height, params ScreenProfile2D[] profiles)
        {
            WindowHost.SetSize(width, height);
            GameObject holder = SpriteFixtures2D.Holder("Pixel Camera");
            var camera = holder.AddComponent("Camera") as Camera;
            camera.nearClipPlane = 0.5f;
            camera.farClipPlane = 100f;
            holder.SetActive(false);
            var pixel = holder.AddComponent<PixelCamera2D>();
            pixel.screenProfiles = profiles;
            holder.SetActive(true);
            return pixel;
        }

        static ScreenProfile2D Profile(int width, int height, float scale)
        {
            return new ScreenProfile2D {width = width, height = height, scale = scale};
        }

        // Back to the stepper's own screen for the cases after these.
        static void Done()
        {
            SpriteFixtures2D.Clear();
            WindowHost.SetSize(768, 1024);
        }

        [Case]
        static void OneUnitIsOnePixelWithoutAProfile()
        {
            PixelCamera2D pixel = MakeCamera(1024, 768, Profile(960, 640, 2f));
            Check.That(PixelCamera2D.Instance == pixel, "the instance once awake");
            Check.That(pixel.camera == pixel.GetComponent<Camera>(), "its own camera");
            Check.Null(pixel.activeProfile, "no profile for 1024 x 768");
            Check.Equal("(1024, 768)", SpriteKit.Text(pixel.viewExtent), "the view is the pixel size");
            Check.Near(384.0, pixel.halfHeight, 1e-6, "half height");
            Matrix4x4 p = pixel.camera.projectionMatrix;
            Check.Near(2.0 / 1024, p[0, 0], 1e-9, "P[0,0]");
            Check.Near(2.0 / 768, p[1, 1], 1e-9, "P[1,1]");
            Check.Near(-1.0, p[0, 3], 1e-6, "P[0,3]: no shift on this platform");
            Check.Near(-1.0, p[1, 3], 1e-6, "P[1,3]");
            Check.Near(-2.0 / 99.5, p[2, 2], 1e-6, "P[2,2]");
            Check.Near(-100.0 / 99.5, p[2, 3], 1e-5, "P[2,3]: the kit's depth term");
            Check.Near(1.0, p[3, 3], 1e-9, "P[3,3]");
            Check.Near(0.0, p[3, 2], 1e-9, "P[3,2]");
            // A point of the camera's space at (x, y) lands on pixel (x, y).
            Vector3 clip = p.MultiplyPoint(new Vector3(256f, 192f, -1f));
            Check.Near(-0.5, clip.x, 1e-6, "x 256 is a quarter across");
            Check.Near(-0.5, clip.y, 1e-6, "y 192 is a quarter up");

            // A new screen size takes effect on the next frame, and its profile is found.
            WindowHost.SetSize(960, 640);
            Stepper.Step(1);
            Check.That(pixel.activeProfile == pixel.screenProfiles[0], "the 960 x 640 profile");
            Check.Equal("(480, 320)", SpriteKit.Text(pixel.viewExtent), "the view at scale 2");
            Check.Near(2.0 / 480, pixel.camera.projectionMatrix[0, 0], 1e-9, "P[0,0] = 2 / 480");
            Check.Near(320.0, pixel.halfHeight, 1e-6, "half of the pixel height");
            Done();
        }

        [Case]
        static void ProfilesAndThePixelShift()
        {
            ScreenProfile2D first = Profile(960, 640, 2f);
            PixelCamera2D pixel = MakeCamera(960, 640, Profile(1024, 768, 4f), null, first, Profile(960, 640, 3f));
            Check.That(pixel.activeProfile == first, "the first matching profile wins, a missing one skipped");
            pixel.screenProfiles = new[] {Profile(960, 640, 5f)};
            pixel.UpdateProjection();
            Check.That(pixel.activeProfile == first, "a profile that still fits is not searched again");
            pixel.screenProfiles = null;
            pixel.activeProfile = Profile(10, 10, 7f);
            pixel.UpdateProjection();
            Check.Null(pixel.activeProfile, "a profile that no longer fits is dropped");
            Check.Equal("(960, 640)", SpriteKit.Text(pixel.viewExtent), "scale 1 without profiles");

            var platforms = new[] {new {id = 2, shift = 1f}, new {id = 5, shift = 1f}, new {id = 7, shift = 1f}, new {id = 8, shift = 0f}, new {id = 0, shift = 0f}};
            foreach (var row in platforms)
                Check.Equal(row.shift, PixelCamera2D.HalfPixelShift(row.id), "platform " + row.id);
            Matrix4x4 shifted = PixelCamera2D.Projection(100f, 50f, 1f, 1f, 11f, 1f);
            Check.Near(-1.01, shifted[0, 3], 1e-6, "x half a pixel to the left");
            Check.Near(-0.98, shifted[1, 3], 1e-6, "y half a pixel up");
            Check.That(new ScreenProfile2D {width = 3, height = 4}.Matches(3, 4) && !new ScreenProfile2D {width = 3, height = 4}.Matches(4, 3), "Matches");

            // No camera: still the instance, nothing else done.
            GameObject bare = SpriteFixtures2D.Holder("No camera");
            var alone = bare.AddComponent<PixelCamera2D>();
            Check.That(PixelCamera2D.Instance == alone, "the instance without a camera");
            Check.NoThrow(() => Stepper.Step(1), "a frame without a camera");
            Check.That(PixelCamera2D.Instance != null, "some pixel camera updated last");
            Done();
            Check.That(PixelCamera2D.Instance == null, "a destroyed pixel camera reads as none");
        }

        [Case]
        static void AnchorsPinToTheView()
        {
            PixelCamera2D pixel = MakeCamera(1024, 768);
            GameObject holder = SpriteFixtures2D.Holder("Anchored");
            holder.transform.localPosition = new Vector3(0f, 0f, 7f);
            holder.SetActive(false);
            var anchor = holder.AddComponent<CameraAnchor2D>();
            anchor.pixelCamera = pixel;
            anchor.requiredLink = pixel.gameObject;
            anchor.anchor = ScreenAnchor2D.Center;
            anchor.offset = new Vector2(10f, -5f);
            holder.SetActive(true);
            Stepper.Step(1);
            Check.Equal("(522, 379, 7)", SpriteKit.Text(holder.transform.localPosition), "centre plus offset, z kept");

            var table = new[]
            {
                new {anchor = ScreenAnchor2D.TopLeft, at = "(10, 763, 7)"}, new {anchor = ScreenAnchor2D.TopCenter, at = "(522, 763, 7)"},
                new {anchor = ScreenAnchor2D.TopRight, at = "(1034, 763, 7)"}, new {anchor = ScreenAnchor2D.CenterLeft, at = "(10, 379, 7)"},
                new {anchor = ScreenAnchor2D.CenterRight, at = "(1034, 379, 7)"}, new {anchor = ScreenAnchor2D.BottomLeft, at = "(10, -5, 7)"},
                new {anchor = ScreenAnchor2D.BottomCenter, at = "(522, -5, 7)"}, new {anchor = ScreenAnchor2D.BottomRight, at = "(1034, -5, 7)"},
            };
            foreach (var row in table)
            {
                anchor.anchor = row.anchor;
                anchor.UpdateAnchor();
                Check.Equal(row.at, SpriteKit.Text(holder.transform.localPosition), row.anchor.ToString());
            }
            anchor.anchor = (ScreenAnchor2D)9;
            anchor.UpdateAnchor();
            Check.Equal("(10, -5, 0)", SpriteKit.Text(holder.transform.localPosition), "an unknown anchor drops z");

            holder.transform.localPosition = new Vector3(1f, 1f, 1f);
            anchor.anchor = ScreenAnchor2D.Center;
            anchor.requiredLink = null;
            Stepper.Step(1);
            Check.Equal("(1, 1, 1)", SpriteKit.Text(holder.transform.localPosition), "no link: the anchor rests");
            GameObject link = SpriteFixtures2D.Holder("Link");
            anchor.requiredLink = link;
            Object.DestroyImmediate(link);
            Stepper.Step(1);
            Check.Equal("(1, 1, 1)", SpriteKit.Text(holder.transform.localPosition), "a destroyed link: the anchor rests");
            Done();
        }
    }
}
