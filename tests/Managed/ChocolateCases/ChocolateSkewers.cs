using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Chocolate
{
    // The skewer and its pieces in the engine: presses through the dispatcher, drags by body, pieces that
    // snap, fall and settle on the stopper, the dip's coating and the dipping hand.
    public static class ChocolateSkewers
    {
        sealed class Filling
        {
            public ChocolateKit.Directors directors;
            public CharacterAnimator character;
            public ChocolateSkewer skewer;
            public List<ChocolateDropItem> pieces = new List<ChocolateDropItem>();
            public PimboTakingHand hand;
        }

        // A character holding a skewer, five pieces in a row at the bottom, a first-stage hand, a dipping
        // pot with its hand; started by one frame.
        static Filling MakeFilling()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            var made = new Filling();
            made.character = ChocolateKit.Character("Holder", new Vector3(-2.5F, 2F, 0F));
            made.skewer = ChocolateKit.Skewer("Skewer", made.character.transform, new Vector3(-2.5F, 2F, 0F));
            for (int i = 0; i < 5; ++i)
                made.pieces.Add(ChocolateKit.Piece("Piece" + i, new Vector3(-3F + 1.5F * i, -4F, 0F)));
            made.hand = ChocolateKit.Hand("Hand", 1, new Vector3(3F, 3F, 0F));
            ChocolateKit.Hand("DipHand", 2, new Vector3(3F, -3F, 0F));
            ChocolateKit.Pot("DipPot", 2, new Vector3(0F, -4F, 1F));
            ChocolateKit.SideCharacter("Side");
            made.directors = ChocolateKit.MakeDirectors(new List<GameObject> { made.character.gameObject }, new List<GameObject>());
            Stepper.Step(1);
            return made;
        }

        static void Tap(Vector3 at)
        {
            SceneFinger.Down(ChocolateKit.PixelOf(at));
            SceneFinger.Up(ChocolateKit.PixelOf(at));
        }

        // Drags the piece by the pointer to the point, a frame per step, and releases it there.
        static void DragPiece(ChocolateDropItem piece, Vector3 to, int frames)
        {
            Vector3 from = piece.transform.position;
            SceneFinger.Down(ChocolateKit.PixelOf(from));
            for (int i = 1; i <= frames; ++i)
                SceneFinger.Move(ChocolateKit.PixelOf(Vector3.Lerp(from, to, (float)i / frames)));
            SceneFinger.Hold(ChocolateKit.PixelOf(to));
            SceneFinger.Up(ChocolateKit.PixelOf(to));
        }

        static int OnSkewer(ChocolateSkewer skewer)
        {
            return skewer.GetComponentsInChildren<ChocolateDropItem>().Length;
        }

        static Vector3 FillPoint()
        {
            Vector3 at = Camera.main.ScreenToWorldPoint(new Vector3(Screen.width / 2, Screen.height / 2 - 200, 0F));
            return at;
        }

        [Case]
        static void TheFirstPressBringsTheSkewerToTheFillPointAndPiecesFillItToFour()
        {
            Filling f = MakeFilling();
            // Before its first press the skewer takes nothing: the piece goes home.
            ChocolateDropItem early = f.pieces[0];
            Vector3 home = early.transform.localPosition;
            DragPiece(early, f.skewer.transform.position + new Vector3(0.5F, -1F, 0F), 20);
            Check.That(!early.placed, "no piece before the first press");
            Check.Near(home.x, early.transform.localPosition.x, 1e-4, "back home in x");
            Check.Near(home.y, early.transform.localPosition.y, 1e-4, "back home in y");
            Check.That(early.rigidbody.isKinematic, "kinematic at home");

            FloorKit.TakeLog();
            Tap(f.skewer.transform.position);
            string log = FloorKit.TakeLog();
            Check.That(f.skewer.pickedUp && !f.skewer.collider.enabled && f.skewer.rigidbody.isKinematic, "picked up, collider off");
            Check.That(f.skewer.transform.parent == null, "off the character's hand");
            Check.That(f.character.idleHeld, "the character reacted, holding its idle");
            Check.Equal(1, ChocolateKit.Requests(log, "Sound1"), "the character's second reaction");
            Check.Equal(1, ChocolateKit.Requests(log, "Sound3"), "the side characters' first clip");
            Stepper.Step(70);
            Vector3 fill = FillPoint();
            Check.Near(fill.x, f.skewer.transform.position.x, 1e-3, "at the fill point's x");
            Check.Near(fill.y, f.skewer.transform.position.y, 1e-3, "at the fill point's y");
            Check.That(f.skewer.GetComponentInChildren<SkewerCatchZone>().collider.enabled, "the catch zone on at arrival");

            // Four pieces, each dragged over the skewer, fall onto the stopper or the piece below.
            for (int i = 0; i < 4; ++i)
            {
                ChocolateDropItem piece = f.pieces[i];
                DragPiece(piece, f.skewer.transform.position + new Vector3(1.5F, -0.5F, 0F), 25);
                Check.That(piece.placed && piece.transform.parent == f.skewer.transform, "piece " + i + " on the skewer");
                Stepper.Step(40);
                Check.That(piece.settled, "piece " + i + " settled");
                Check.Equal(i < 3, !f.skewer.full, "full only with four, after piece " + i);
            }
            Check.Equal(4, OnSkewer(f.skewer), "four on it");
            Check.That(f.skewer.collider.enabled, "its collider back on");
            Check.That(!f.skewer.transform.FindChild(GameNamesChocolate.Children.SnapPoint).collider.enabled, "the snap point off");
            foreach (ChocolateDropItem piece in f.skewer.GetComponentsInChildren<ChocolateDropItem>())
                Check.That(piece.rigidbody.isKinematic && !piece.collider.enabled, piece.name + " frozen");
            Check.That(f.hand.transform.GetComponentInChildren<TakingHandTrigger>().collider.enabled, "the first-stage hand is open");
            Check.That(f.hand.animation.IsPlaying(GameNamesChocolate.Clips.HandReady), "its ready clip");
            // Stacked upwards from the stopper.
            float[] heights = new float[4];
            for (int i = 0; i < 4; ++i)
                heights[i] = f.pieces[i].transform.position.y;
            System.Array.Sort(heights);
            float stopper = f.skewer.transform.FindChild(GameNamesChocolate.Children.Stopper).position.y;
            Check.Near(stopper + 0.1 + 0.25, heights[0], 0.2, "the lowest rests on the stopper");
            for (int i = 1; i < 4; ++i)
                Check.Near(0.5, heights[i] - heights[i - 1], 0.2, "stacked " + i);

            // A fifth cannot be placed.
            ChocolateDropItem fifth = f.pieces[4];
            DragPiece(fifth, f.skewer.transform.position + new Vector3(0.5F, -0.5F, 0F), 25);
            Check.That(!fifth.placed && fifth.transform.parent == null, "the fifth stays off");
            Check.Equal(4, OnSkewer(f.skewer), "still four");
            ChocolateKit.Clear();
        }

        // CheckFull counts the pieces in the hierarchy, settled or not, and acts only on exactly four.
        [Case]
        static void CheckFullCountsEveryPieceInTheHierarchy()
        {
            Filling f = MakeFilling();
            f.skewer.pickedUp = true;
            var table = new[] { new { count = 3, full = false }, new { count = 4, full = true }, new { count = 5, full = false } };
            foreach (var row in table)
            {
                f.skewer.full = false;
                for (int i = 0; i < 5; ++i)
                    f.pieces[i].transform.parent = i < row.count ? f.skewer.transform : null;
                FloorKit.TakeLog();
                f.skewer.CheckFull();
                Check.Equal(row.full, f.skewer.full, row.count + " pieces, none settled");
                Check.Equal(row.full ? 1 : 0, FloorKit.Count(FloorKit.TakeLog(), GameNamesChocolate.Logs.SkewerFull), row.count + ": the log line");
            }
            ChocolateKit.Clear();
        }

        [Case]
        static void APieceReleasedTwoOrMoreAwayReturnsHome()
        {
            Filling f = MakeFilling();
            f.skewer.pickedUp = true;
            f.skewer.transform.parent = null;
            f.skewer.transform.position = new Vector3(0F, 1F, 0F);
            // The distance is the piece's x to the skewer's: below 2.0 it is placed.
            var rows = new[] { new { dx = 2.05F, placed = false }, new { dx = 1.9F, placed = true } };
            int index = 0;
            foreach (var row in rows)
            {
                ChocolateDropItem piece = f.pieces[index++];
                Vector3 home = piece.transform.localPosition;
                // Released at once over the point: the pointer and the body part ways by at most a step.
                piece.OnPressBegan(null);
                piece.transform.position = new Vector3(row.dx, 1F, piece.transform.position.z);
                piece.Update();
                Check.Equal(row.placed, piece.placed, "released " + row.dx + " away");
                if (!row.placed)
                {
                    SceneFinger.Down(ChocolateKit.PixelOf(new Vector3(3F, 4F, 0F)));
                    SceneFinger.Up(ChocolateKit.PixelOf(new Vector3(3F, 4F, 0F)));
                    Check.Equal(home, piece.transform.localPosition, "home again");
                    Check.That(!piece.dragging, "the release ends the drag");
                }
            }
            ChocolateKit.Clear();
        }

        // The drag speeds stop at 25 (skewer) and 30 (piece) units per second.
        [Case]
        static void DragSpeedsStopAtTheirLimits()
        {
            Filling f = MakeFilling();
            ChocolateDropItem piece = f.pieces[0];
            SceneFinger.Down(ChocolateKit.PixelOf(piece.transform.position));
            Check.That(piece.dragging && !piece.rigidbody.isKinematic, "dragging by body");
            Check.Near(-1.0, piece.transform.position.z, 1e-5, "at the dragging depth");
            Vector3 before = piece.transform.position;
            SceneFinger.Move(ChocolateKit.PixelOf(new Vector3(3F, 4.5F, 0F)));
            Vector3 moved = piece.transform.position - before;
            moved.z = 0F;
            Check.Near(30.0 / 64.0, moved.magnitude, 0.02, "a piece moves at most 30 units/s");
            // Close by, the piece goes the whole way in one step.
            Vector3 near = piece.transform.position + new Vector3(0.1F, 0F, 0F);
            SceneFinger.Move(ChocolateKit.PixelOf(near));
            Check.Near(near.x, piece.transform.position.x, 0.02, "a short way in one step");
            SceneFinger.Up(ChocolateKit.PixelOf(near));

            // The full skewer, pressed, follows at 25.
            ChocolateSkewer skewer = f.skewer;
            skewer.transform.parent = null;
            skewer.pickedUp = true;
            skewer.full = true;
            skewer.collider.enabled = true;
            SceneFinger.Down(ChocolateKit.PixelOf(skewer.transform.position));
            Check.That(skewer.dragging && !skewer.rigidbody.isKinematic, "the skewer drags");
            // Far from the pointer every step is capped; the body's solver may take a little off a step.
            float most = 0F, total = 0F;
            for (int i = 0; i < 8; ++i)
            {
                before = skewer.transform.position;
                SceneFinger.Move(ChocolateKit.PixelOf(new Vector3(3.5F, -4.5F, 0F)));
                moved = skewer.transform.position - before;
                Check.Near(0.0, moved.z, 1e-4, "z kept");
                most = Mathf.Max(most, moved.magnitude);
                total += moved.magnitude;
            }
            Check.That(most <= 25F / 64F + 1e-3F, "a skewer moves at most 25 units/s: " + most * 64F);
            Check.That(total >= 0.8F * 8F * 25F / 64F, "and near it while far: " + total / 8F * 64F);
            SceneFinger.Up(ChocolateKit.PixelOf(new Vector3(3.5F, -4.5F, 0F)));
            Check.That(!skewer.dragging && skewer.rigidbody.isKinematic, "a release away from the skewer stops it");
            Vector3 left = skewer.transform.position;
            SceneFinger.Down(ChocolateKit.PixelOf(new Vector3(-3F, 4F, 0F)));
            SceneFinger.Move(ChocolateKit.PixelOf(new Vector3(-3.5F, 4.5F, 0F)));
            Check.Equal(left, skewer.transform.position, "a later press elsewhere does not move it");
            SceneFinger.Up(ChocolateKit.PixelOf(new Vector3(-3.5F, 4.5F, 0F)));
            ChocolateKit.Clear();
        }

        [Case]
        static void PressesOnAPlacedPieceMoveNothingAndTheStopperSettlesOnlyPlacedPieces()
        {
            Filling f = MakeFilling();
            f.skewer.transform.parent = null;
            f.skewer.pickedUp = true;
            ChocolateDropItem piece = f.pieces[0];
            piece.transform.position = f.skewer.transform.position + new Vector3(0.3F, 0F, 0F);
            piece.OnPressBegan(null);
            piece.Update();
            Check.That(piece.placed, "placed");
            Stepper.Step(60);
            Check.That(piece.settled, "settled on the stopper");
            Vector3 rest = piece.transform.position;
            SceneFinger.Down(ChocolateKit.PixelOf(rest));
            Check.That(piece.dragging, "a press on a placed piece sets its drag flag");
            SceneFinger.Move(ChocolateKit.PixelOf(rest + new Vector3(2F, 2F, 0F)));
            SceneFinger.Move(ChocolateKit.PixelOf(rest + new Vector3(3F, 2F, 0F)));
            Check.Equal(rest, piece.transform.position, "and moves nothing");
            SceneFinger.Up(ChocolateKit.PixelOf(rest + new Vector3(3F, 2F, 0F)));
            Check.That(!piece.dragging && piece.placed, "released, still placed");

            // A loose piece that falls onto the stopper without being placed does not settle.
            ChocolateDropItem loose = f.pieces[1];
            Transform stopper = f.skewer.transform.FindChild(GameNamesChocolate.Children.Stopper);
            loose.transform.position = stopper.position + new Vector3(1.2F, 1F, 0F);
            loose.rigidbody.isKinematic = false;
            loose.rigidbody.velocity = new Vector3(-4F, -10F, 0F);
            Stepper.Step(20);
            Check.That(!loose.placed && !loose.settled, "touching the stopper unplaced: not settled");
            ChocolateKit.Clear();
        }

        sealed class Dipping
        {
            public ChocolateSkewer skewer;
            public GameObject surface;
            public PimboTakingHand dipHand;
            public ChocolatePotBehavior pot;
            public List<ChocolateDropItem> pieces = new List<ChocolateDropItem>();
        }

        // A full skewer above the dipping pot's chocolate, four pieces on it from 0.3 to 1.8 above its
        // bottom marker.
        static Dipping MakeDipping()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            var made = new Dipping();
            made.skewer = ChocolateKit.Skewer("Skewer", null, new Vector3(-3F, 2F, 0F));
            for (int i = 0; i < 4; ++i)
            {
                ChocolateDropItem piece = ChocolateKit.Piece("Piece" + i, new Vector3(-3F, 0.8F + 0.5F * i, 0F));
                piece.transform.parent = made.skewer.transform;
                made.pieces.Add(piece);
            }
            made.dipHand = ChocolateKit.Hand("DipHand", 2, new Vector3(6F, 8F, 0F));
            made.pot = ChocolateKit.Pot("DipPot", 2, new Vector3(0F, -4F, 1F));
            made.surface = ChocolateKit.Surface(-3F);
            ChocolateKit.SideCharacter("Side");
            ChocolateKit.MakeDirectors(new List<GameObject>(), new List<GameObject>());
            Stepper.Step(1);
            made.skewer.pickedUp = true;
            made.skewer.full = true;
            made.skewer.FreezePieces();
            return made;
        }

        // The coating's lower edge: vertex 1 of the cover quad, in world y.
        static float CoatingEdge(ChocolateSkewer skewer)
        {
            Transform coating = skewer.transform.FindChild(GameNamesChocolate.Children.Coating);
            return coating.TransformPoint(coating.GetComponent<MeshFilter>().mesh.vertices[1]).y;
        }

        static bool Coated(ChocolateDropItem piece)
        {
            return piece.transform.FindChild(GameNamesChocolate.Children.CoatedLookA).renderer.enabled &&
                   !piece.transform.FindChild(GameNamesChocolate.Children.PlainLook).renderer.enabled && !piece.renderer.enabled;
        }

        static void DipTo(Dipping d, float bottomY)
        {
            // The bottom marker sits 1.5 below the skewer's centre.
            Vector3 at = d.skewer.transform.position;
            d.skewer.transform.position = new Vector3(at.x, bottomY + 1.5F, at.z);
            d.skewer.Dip(d.surface);
        }

        [Case]
        static void TheCoatingOnlyGrowsAndPiecesBelowTheSurfaceTurnCoated()
        {
            Dipping d = MakeDipping();
            // Bottom 1.0 below the surface: half the coatable part (2.0) is under.
            var rows = new[] {
                new { bottom = ChocolateKit.SurfaceY - 1.0F, ratio = 0.5F, coated = 2, note = "half under" },
                new { bottom = ChocolateKit.SurfaceY - 0.4F, ratio = 0.5F, coated = 2, note = "less deep: unchanged" },
                new { bottom = ChocolateKit.SurfaceY - 1.6F, ratio = 0.8F, coated = 3, note = "deeper" },
                // Deeper than the coatable part: all of it, never a mirrored cover.
                new { bottom = ChocolateKit.SurfaceY - 3.0F, ratio = 1.0F, coated = 4, note = "past the whole part" },
            };
            foreach (var row in rows)
            {
                DipTo(d, row.bottom);
                Check.Near(row.ratio, d.skewer.dipRatio, 1e-4, row.note + ": the ratio");
                float bottomReached = d.skewer.transform.FindChild(GameNamesChocolate.Children.BottomMarker).position.y;
                Check.Near(bottomReached + row.ratio * ChocolateKit.CoatHeight, CoatingEdge(d.skewer), 1e-3,
                           row.note + ": the cover ends at the deepest surface line");
                int coated = 0;
                foreach (ChocolateDropItem piece in d.pieces)
                    coated += Coated(piece) ? 1 : 0;
                Check.Equal(row.coated, coated, row.note + ": coated pieces");
                Check.Near(0.5, d.skewer.transform.position.z, 1e-5, row.note + ": at the dipping depth");
            }
            Transform coating = d.skewer.transform.FindChild(GameNamesChocolate.Children.Coating);
            Vector3[] cover = coating.GetComponent<MeshFilter>().mesh.vertices;
            Check.That(cover[1].y <= cover[0].y + 1e-5F, "the cover never turns over its fixed edge");
            ChocolateKit.Clear();
        }

        // In the engine: the skewer dragged into the chocolate and out again; the way out splashes and opens
        // the dipping hand once per skewer.
        [Case]
        static void LeavingTheChocolateUpwardsReadiesTheDippingHandOnce()
        {
            Dipping d = MakeDipping();
            ChocolateKit.Splash("Splash", new Vector3(-3F, -2F, 0F));
            Stepper.Step(1);
            TakingHandTrigger trigger = d.dipHand.GetComponentInChildren<TakingHandTrigger>();
            ChocolateSkewer skewer = d.skewer;
            Vector3 start = skewer.transform.position;
            SceneFinger.Down(ChocolateKit.PixelOf(start));
            Check.That(skewer.dragging, "dragging");
            Vector3 down = new Vector3(-3F, ChocolateKit.SurfaceY - 1F + 1.5F, 0F);
            for (int i = 0; i < 30; ++i)
                SceneFinger.Move(ChocolateKit.PixelOf(down));
            Check.That(skewer.dipRatio > 0.4F, "coated on the way in: " + skewer.dipRatio);
            Check.Near(0.5, skewer.transform.position.z, 1e-3, "at the dipping depth while in");
            Check.That(!trigger.collider.enabled, "the hand waits while the skewer is in");
            for (int i = 0; i < 30; ++i)
                SceneFinger.Move(ChocolateKit.PixelOf(start));
            Check.That(skewer.handOpened, "out upwards: the hand opened for this skewer");
            Check.That(trigger.collider.enabled, "out upwards: the dipping hand's trigger is on");
            Check.Near(-0.5, skewer.transform.position.z, 1e-3, "at the lifting depth");
            trigger.SetColliderEnabled(false);
            for (int i = 0; i < 30; ++i)
                SceneFinger.Move(ChocolateKit.PixelOf(down));
            for (int i = 0; i < 30; ++i)
                SceneFinger.Move(ChocolateKit.PixelOf(start));
            Check.That(!trigger.collider.enabled, "a second way out opens nothing");
            SceneFinger.Up(ChocolateKit.PixelOf(start));
            ChocolateKit.Clear();
        }

        // The skewer keeps its coating and pieces between steps in the chocolate: what changes on it after
        // the first dip (a piece put on or taken off, one switched off and on, the coating replaced) is seen
        // by the next step.
        [Case]
        static void LaterDipsSeeThePiecesAndCoatingAsTheyAreNow()
        {
            Dipping d = MakeDipping();
            float half = ChocolateKit.SurfaceY - 1.0F;
            DipTo(d, half);
            Check.Equal(2, d.pieces.FindAll(Coated).Count, "first dip: the two lower pieces");

            ChocolateDropItem late = ChocolateKit.Piece("Late", new Vector3(-3F, 0F, 0F));
            Stepper.Step(1);
            late.transform.parent = d.skewer.transform;
            late.transform.position = new Vector3(-3F, ChocolateKit.SurfaceY - 0.5F, 0F);
            // Put on and taken off in one step: the skewer holds as many children as before.
            ChocolateDropItem off = d.pieces[3];
            off.transform.parent = null;
            off.transform.position = new Vector3(-3F, ChocolateKit.SurfaceY - 0.5F, 0F);
            DipTo(d, half);
            Check.That(Coated(late), "a piece put on after the first dip is coated");
            Check.That(!Coated(off), "a piece taken off stays plain, under the surface or not");

            ChocolateDropItem asleep = d.pieces[2];
            asleep.gameObject.SetActive(false);
            float deeper = ChocolateKit.SurfaceY - 1.6F;
            DipTo(d, deeper);
            Check.That(!Coated(asleep), "a switched-off piece is left alone");
            asleep.gameObject.SetActive(true);
            DipTo(d, deeper);
            Check.That(Coated(asleep), "switched on again, it is coated");

            Transform coating = d.skewer.transform.FindChild(GameNamesChocolate.Children.Coating);
            Vector3 place = coating.localPosition;
            var fresh = (GameObject)Object.Instantiate(coating.gameObject);
            Object.DestroyImmediate(coating.gameObject);
            fresh.name = GameNamesChocolate.Children.Coating;
            fresh.transform.parent = d.skewer.transform;
            fresh.transform.localPosition = place;
            MeshStretcher freshStretcher = fresh.GetComponent<MeshStretcher>();
            float all = ChocolateKit.SurfaceY - 2.5F;
            Check.NoThrow(() => DipTo(d, all), "a replaced coating: no throw");
            Check.Near(1.0, d.skewer.dipRatio, 1e-4, "the whole part under");
            Check.Near(0.0, freshStretcher.extent, 1e-6, "the new coating took the stretch");
            float bottomReached = d.skewer.transform.FindChild(GameNamesChocolate.Children.BottomMarker).position.y;
            Check.Near(bottomReached + ChocolateKit.CoatHeight, CoatingEdge(d.skewer), 1e-3, "the new cover ends at the surface line");
            ChocolateKit.Clear();
        }
    }
}
