using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Notes each placement message its object receives.
    public class PlacementListener : MonoBehaviour
    {
        public int placements;

        void OnScreenPositioned()
        {
            ++placements;
        }
    }

    // The screen positioner on a 1024 x 768 screen, the camera at z = -10 looking along +z.
    public static class ScreenPositioners
    {
        static readonly List<GameObject> made = new List<GameObject>();

        static Camera MakeCamera()
        {
            ScreenHost.Open(1024, 768);
            CaseWindow.SetSize(1024, 768);
            var holder = new GameObject("Camera");
            made.Add(holder);
            holder.transform.position = new Vector3(0F, 0F, -10F);
            holder.tag = "MainCamera";
            var camera = holder.AddComponent("Camera") as Camera;
            return camera;
        }

        // A positioner set up on an inactive object, then woken (Awake and Start place it).
        static ScreenPositioner Make(string name, HorizontalAnchorMode h, VerticalAnchorMode v, Vector3 screenPos, Vector3 at)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            holder.SetActive(false);
            holder.transform.position = at;
            holder.AddComponent<PlacementListener>();
            var positioner = holder.AddComponent<ScreenPositioner>();
            positioner.anchor = new ScreenAnchor(null);
            positioner.anchor.horizontal = h;
            positioner.anchor.vertical = v;
            positioner.screenPos = screenPos;
            holder.SetActive(true);
            Stepper.Step(1);
            return positioner;
        }

        static void CleanUp()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
            made.Clear();
            CaseWindow.SetSize(CaseWindow.HostWidth, CaseWindow.HostHeight);
        }

        static float Distance(Vector3 a, Vector3 b)
        {
            return (a - b).magnitude;
        }

        [Case]
        static void PlacesByEdgesAndKeepsItsScreenPlace()
        {
            Camera camera = MakeCamera();
            Check.Equal("1024 x 768", camera.pixelWidth + " x " + camera.pixelHeight, "the screen");
            ScreenPositioner corner = Make("Corner", HorizontalAnchorMode.FromRight, VerticalAnchorMode.FromTop,
                                           new Vector3(-100F, -50F, 10F), Vector3.zero);
            Vector3 expected = camera.ScreenToWorldPoint(new Vector3(924F, 718F, 10F));
            Check.That(Distance(expected, corner.transform.position) < 1e-4F,
                       "on the point under pixel (924, 718) at distance 10: " + SpriteKit.Text(corner.transform.position));
            Check.Equal("(924, 718, 10)", SpriteKit.Text(Round(camera.WorldToScreenPoint(corner.transform.position))), "seen there");
            Check.That(corner.GetComponent<PlacementListener>().placements >= 1, "the placement message reached the object");
            Check.That(corner.anchor.Owner == corner, "a foreign anchor is replaced by one of its own");
            Check.Equal(HorizontalAnchorMode.FromRight, corner.anchor.horizontal, "keeping the modes");

            Vector3 start = new Vector3(1F, 2F, 0F);
            ScreenPositioner kept = Make("Kept", HorizontalAnchorMode.KeepCurrent, VerticalAnchorMode.KeepCurrent,
                                         new Vector3(500F, 500F, 20F), start);
            Vector3 before = camera.WorldToScreenPoint(start);
            Vector3 after = camera.WorldToScreenPoint(kept.transform.position);
            Check.Equal(SpriteKit.Text(Round(new Vector3(before.x, before.y, 20F))), SpriteKit.Text(Round(after)),
                        "keeping both axes changes only the distance");

            ScreenPositioner alone = Make("Alone", HorizontalAnchorMode.FromObject, VerticalAnchorMode.FromObject,
                                          new Vector3(50F, 50F, 20F), start);
            Check.That(Distance(kept.transform.position, alone.transform.position) < 1e-4F,
                       "counting from no object keeps the current coordinate");

            ScreenPositioner centred = Make("Centred", HorizontalAnchorMode.FromCentre, VerticalAnchorMode.FromBottom,
                                            new Vector3(10F, 20F, 5F), start);
            Check.Equal("(522, 20, 5)", SpriteKit.Text(Round(camera.WorldToScreenPoint(centred.transform.position))), "from the centre and the bottom");

            int placements = centred.GetComponent<PlacementListener>().placements;
            Vector3 placed = centred.transform.position;
            centred.SetCamera(null);
            Check.That(centred.renderCamera == camera && centred.transform.position == placed, "SetCamera(null) changes nothing");
            Check.Equal(placements, centred.GetComponent<PlacementListener>().placements, "and sends nothing");

            centred.keepWorldDepth = true;
            centred.transform.position = new Vector3(0F, 0F, 7F);
            centred.PositionOnScreen();
            Check.Near(17.0, centred.screenPos.z, 1e-4, "keeping world depth: the distance from the camera plane");
            Check.Near(7.0, centred.transform.position.z, 1e-5, "and the world z stays");
            CleanUp();
        }

        static Vector3 Round(Vector3 v)
        {
            return new Vector3(Mathf.Round(v.x * 100F) / 100F, Mathf.Round(v.y * 100F) / 100F, Mathf.Round(v.z * 100F) / 100F);
        }

        [Case]
        static void FromWorldAndBackLeavesEveryModeInPlace()
        {
            MakeCamera();
            var relative = new GameObject("Relative");
            made.Add(relative);
            relative.transform.position = new Vector3(-2F, 1F, 3F);
            var failures = new List<string>();
            var horizontals = (HorizontalAnchorMode[])System.Enum.GetValues(typeof(HorizontalAnchorMode));
            var verticals = (VerticalAnchorMode[])System.Enum.GetValues(typeof(VerticalAnchorMode));
            Vector3 point = new Vector3(1.5F, -0.75F, 4F);
            foreach (HorizontalAnchorMode h in horizontals)
            {
                foreach (VerticalAnchorMode v in verticals)
                {
                    ScreenPositioner p = Make(h + "/" + v, h, v, new Vector3(0F, 0F, 1F), point);
                    p.relativeObject = relative.transform;
                    p.transform.position = point;
                    p.SetScreenPosFromWorld(point);
                    p.PositionOnScreen();
                    if (Distance(point, p.transform.position) > 1e-3F)
                        failures.Add(h + "/" + v + " moved to " + SpriteKit.Text(p.transform.position));
                }
            }
            Check.Equal("", string.Join("; ", failures.ToArray()), "every mode pair stays where it was");
            Check.Equal(25, made.Count - 2, "all pairs tried");
            CleanUp();
        }

        [Case]
        static void RelativeChainsPlaceTheirHeadFirstAndCyclesAreBroken()
        {
            Camera camera = MakeCamera();
            ScreenPositioner head = Make("Head", HorizontalAnchorMode.FromLeft, VerticalAnchorMode.FromBottom,
                                         new Vector3(100F, 100F, 10F), Vector3.zero);
            ScreenPositioner follower = Make("Follower", HorizontalAnchorMode.FromObject, VerticalAnchorMode.FromObject,
                                             new Vector3(50F, -20F, 10F), Vector3.zero);
            follower.relativeObject = head.transform;
            Check.That(follower.RelativeChainIsAcyclic(), "a chain that ends");
            head.screenPos = new Vector3(300F, 200F, 10F);
            follower.PositionWithRelative();
            Check.Equal("(300, 200, 10)", SpriteKit.Text(Round(camera.WorldToScreenPoint(head.transform.position))), "the head placed first");
            Check.Equal("(350, 180, 10)", SpriteKit.Text(Round(camera.WorldToScreenPoint(follower.transform.position))), "then the follower from it");

            head.anchor.horizontal = HorizontalAnchorMode.FromObject;
            head.relativeObject = follower.transform;
            Check.That(!follower.RelativeChainIsAcyclic() && !head.RelativeChainIsAcyclic(), "a cycle either way round");
            Host.StartCapture();
            Check.NoThrow(() => follower.PositionWithRelative(), "following a cycle while playing");
            string log = Host.TakeLog();
            Host.StopCapture();
            string error = KitNames.RelativeCyclePrefix + "Follower" + KitNames.RelativeCycleMiddle + "Head" + KitNames.RelativeCycleSuffix;
            Check.That(log.Contains(error), "the cycle is logged: " + log);
            Check.Null(follower.relativeObject, "its relative object cleared");
            Check.Equal("(350, 180, 10)", SpriteKit.Text(Round(camera.WorldToScreenPoint(follower.transform.position))),
                        "placed alone: with no object to count from it keeps its screen place");
            CleanUp();
        }

        [Case]
        static void ASpriteOnTheObjectLendsItsCamera()
        {
            MakeCamera();
            var other = new GameObject("Other camera");
            made.Add(other);
            other.transform.position = new Vector3(5F, 0F, -10F);
            var camera = other.AddComponent("Camera") as Camera;
            var holder = new GameObject("Sprite and positioner");
            made.Add(holder);
            holder.SetActive(false);
            var sprite = holder.AddComponent<PlainSprite>();
            sprite.renderCamera = camera;
            var positioner = holder.AddComponent<ScreenPositioner>();
            positioner.anchor = new ScreenAnchor(null);
            positioner.anchor.horizontal = HorizontalAnchorMode.FromCentre;
            positioner.anchor.vertical = VerticalAnchorMode.FromCentre;
            positioner.screenPos = new Vector3(0F, 0F, 10F);
            holder.SetActive(true);
            Stepper.Step(1);
            Check.That(positioner.renderCamera == camera, "the sprite's camera, not the main one");
            Check.Equal("(5, 0, 0)", SpriteKit.Text(holder.transform.position), "centred on that camera's screen");
            CleanUp();
        }

        [Case]
        static void NoCameraLeavesItWhereItIs()
        {
            ScreenHost.Open(1024, 768);
            var holder = new GameObject("Camera-less");
            made.Add(holder);
            holder.SetActive(false);
            holder.transform.position = new Vector3(3F, 4F, 5F);
            var positioner = holder.AddComponent<ScreenPositioner>();
            Host.StartCapture();
            holder.SetActive(true);
            Stepper.Step(1);
            Vector3 world = positioner.ScreenPosToWorldPos(new Vector3(1F, 1F, 1F));
            string log = Host.TakeLog();
            Host.StopCapture();
            string error = KitNames.PositionerNoCameraPrefix + "Camera-less" + KitNames.PositionerNoCameraSuffix;
            Check.That(log.Contains(error), "the missing camera is logged: " + log);
            Check.Equal("(3, 4, 5)", SpriteKit.Text(holder.transform.position), "the object stays");
            Check.Equal("(3, 4, 5)", SpriteKit.Text(world), "the conversion answers where it is");
            positioner.SetScreenPosFromWorld(Vector3.zero);
            Check.Equal("(3, 4, 5)", SpriteKit.Text(holder.transform.position), "placing from the world needs a camera too");
            CleanUp();
        }

        [Case]
        static void TheEditTimeCheckWaitsForAnEditor()
        {
            Camera camera = MakeCamera();
            ScreenPositioner p = Make("Edited", HorizontalAnchorMode.FromLeft, VerticalAnchorMode.FromBottom,
                                      new Vector3(100F, 100F, 10F), Vector3.zero);
            Vector3 placed = p.transform.position;
            p.transform.position = placed + Vector3.right;
            p.editSnapshot = null;
            p.CheckForChanges();
            Check.Null(p.editSnapshot, "while playing the check does nothing");
            Check.That(p.transform.position == placed + Vector3.right, "and moves nothing");

            // What the check would use, driven directly.
            var snapshot = new ScreenPositionSnapshot();
            p.transform.position = placed;
            snapshot.Capture(p);
            Check.That(!snapshot.HasChanged(p), "nothing changed since the capture");
            Check.Equal("1024 x 768", snapshot.screenWidth + " x " + snapshot.screenHeight, "the screen recorded");
            p.transform.position = placed + Vector3.up;
            Check.That(snapshot.HasChanged(p), "a moved object is a change");
            Check.That(Distance(placed, p.transform.position) < 1e-4F, "and is put back");
            p.followTransformEdits = true;
            p.transform.position = placed + Vector3.up;
            snapshot.HasChanged(p);
            Check.That(Distance(placed + Vector3.up, p.transform.position) < 1e-4F, "following edits takes over the new place");
            Vector3 seen = camera.WorldToScreenPoint(placed + Vector3.up);
            Check.That(Mathf.Abs(p.screenPos.x - 100F) < 1e-2F && Mathf.Abs(p.screenPos.y - seen.y) < 1e-2F && seen.y > 150F,
                       "as its screen position: " + SpriteKit.Text(p.screenPos));
            snapshot.Capture(p);
            p.anchor.vertical = VerticalAnchorMode.FromTop;
            Check.That(snapshot.HasChanged(p), "other modes are a change");

            var other = new GameObject("Other");
            made.Add(other);
            p.relativeObject = other.transform;
            snapshot.Validate(p);
            Check.Null(p.relativeObject, "validating without a FromObject mode clears the relative object");
            var anchor = new ScreenAnchor(p, p.anchor);
            Check.That(anchor.Equals(p.anchor) && !anchor.Equals(null), "anchors compare by modes");
            CleanUp();
        }
    }
}
