using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class SceneScripts
    {
        [Case]
        static void AnAngleLimitTurnsBackToItsRange()
        {
            var holder = new GameObject("Limited");
            holder.SetActive(false);
            var limit = holder.AddComponent<SingleAxisAngleLimit>();
            limit.axis = LimitAxis.Y;
            limit.minimum = -30F;
            limit.maximum = 30F;
            holder.SetActive(true);
            Stepper.Step(1);
            float[] turns = {45F, 20F, -50F};
            float[] wanted = {30F, 20F, 330F};
            for (int i = 0; i < turns.Length; ++i)
            {
                holder.transform.localEulerAngles = new Vector3(0F, turns[i], 0F);
                Stepper.Step(1);
                Check.Near(wanted[i], holder.transform.localEulerAngles.y, 1e-3, "turned to " + turns[i]);
            }
            Object.DestroyImmediate(holder);
        }

        [Case]
        static void AZoomRigTakesAHigherZoomAtOnceUnlessSmoothed()
        {
            var pivot = new GameObject("Zoom pivot");
            var rig = new GameObject("Zoom rig");
            rig.SetActive(false);
            rig.transform.parent = pivot.transform;
            rig.transform.localPosition = new Vector3(0F, 1F, -4F);
            var zoom = rig.AddComponent<PivotZoomRig>();
            zoom.origin = pivot.transform;
            zoom.zoomPosition = 1F;
            rig.SetActive(true);
            Stepper.Step(2);
            zoom.zoomPosition = 3F;
            Stepper.Step(1);
            Check.Equal(3F, zoom.currentZoom, "a higher zoom at once");
            Check.Near(-1.0, rig.transform.localPosition.z, 1e-4, "moved along its forward axis");
            zoom.zoomPosition = -2F;
            Stepper.Step(1);
            Check.That(zoom.currentZoom < 3F && zoom.currentZoom > -2F, "a lower zoom is damped: " + zoom.currentZoom);
            Stepper.Step(640);
            Check.Near(-2.0, zoom.currentZoom, 0.01, "and reached");
            zoom.smoothZoomIncrease = true;
            zoom.zoomPosition = 9F;
            Stepper.Step(1);
            Check.That(zoom.currentZoom < 5F && zoom.currentZoom > -2F, "smoothed upward too: " + zoom.currentZoom);
            Check.Equal(5F, zoom.zoomPosition, "clamped to its maximum");
            Object.DestroyImmediate(pivot);
        }

        [Case]
        static void FollowersCopyAndChase()
        {
            var target = new GameObject("Target");
            target.transform.position = new Vector3(4F, 2F, -3F);
            target.transform.forward = new Vector3(1F, 0F, 0F);
            var copy = new GameObject("Copy");
            copy.SetActive(false);
            var tracker = copy.AddComponent<TransformTracker>();
            tracker.target = target.transform;
            tracker.copyFacing = true;
            copy.SetActive(true);
            var chase = new GameObject("Chaser");
            chase.SetActive(false);
            var chaser = chase.AddComponent<PlanarSmoothChaser>();
            chaser.target = target.transform;
            chase.SetActive(true);
            Stepper.Step(1);
            Check.Near(0.0, Vector3.Distance(target.transform.position, copy.transform.position), 1e-5, "copied place");
            Check.Near(1.0, Vector3.Dot(copy.transform.forward, Vector3.right), 1e-5, "copied facing");
            Check.That(chase.transform.position.x > 0F && chase.transform.position.x < 4F, "chasing in x");
            Stepper.Step(400);
            Vector3 chased = chase.transform.position;
            Check.Near(4.0, chased.x, 0.01, "x reached");
            Check.Near(2.0, chased.y, 0.01, "y reached");
            Check.Equal(0F, chased.z, "z is not chased");
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(chase);
        }

        // The product of a unit vector with itself can round above 1, where the arc cosine is NaN.
        [Case]
        static void TwoFingerAnglesStayFinite()
        {
            var holder = new GameObject("Tap walker");
            holder.SetActive(false);
            var walker = holder.AddComponent<TapToWalkControl>();
            Vector2 found = new Vector2(0F, 0F);
            bool over = false;
            var random = new System.Random(55);
            for (int i = 0; i < 10000 && !over; ++i)
            {
                var v = new Vector2((float)(random.NextDouble() * 900.0 - 450.0), (float)(random.NextDouble() * 900.0 - 450.0));
                Vector2 unit = v / v.magnitude;
                if (Vector2.Dot(unit, unit) > 1F)
                {
                    found = v;
                    over = true;
                }
            }
            Check.That(over, "seed 55 finds a vector whose unit product is above 1");
            float cosine = walker.ClampedDot(found, found);
            Check.That(cosine <= 1F, "clamped: " + cosine);
            Check.That(!float.IsNaN(Mathf.Acos(cosine)), "a finite angle for " + found);
            Check.Near(-1.0, walker.ClampedDot(found, -found), 1e-6, "opposite");
            Object.DestroyImmediate(holder);
        }

        [Case]
        static void AClipPlaneProjectionPutsTheNearPlaneOnThePlane()
        {
            var view = new GameObject("Clip camera");
            view.SetActive(false);
            var camera = view.AddComponent("Camera") as Camera;
            var projector = view.AddComponent<ClipPlaneProjector>();
            var plane = new GameObject("Water");
            plane.transform.position = new Vector3(0F, -1F, 0F);
            projector.plane = plane.transform;
            view.SetActive(true);
            Matrix4x4 before = camera.projectionMatrix;
            Stepper.Step(1);
            Matrix4x4 after = camera.projectionMatrix;
            Check.That(!before.Equals(after), "the projection changed");
            bool finite = true;
            for (int i = 0; i < 16; ++i)
                finite &= !float.IsNaN(after[i]) && !float.IsInfinity(after[i]);
            Check.That(finite, "finite");
            // A point on the plane lands on the near clip plane: its clip-space z equals -w.
            Vector4 onPlane = after * new Vector4(0F, -1F, -5F, 1F);
            Check.Near(-onPlane.w, onPlane.z, 1e-3, "z = -w on the plane");
            Object.DestroyImmediate(view);
            Object.DestroyImmediate(plane);
        }
    }
}
