using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Cooking
{
    // The station's parts: the vessel and the utensil over and beside the drop area, the lid, the
    // spawner's interval and kinds, the contents holder.
    public static class CookingParts
    {
        static bool Near(Vector3 a, Vector3 b, float within)
        {
            return Mathf.Abs(a.x - b.x) <= within && Mathf.Abs(a.y - b.y) <= within;
        }

        // Released outside, the vessel stays where it was let go, full; released over the drop area it is
        // emptied into the station, also when pieces were poured before. Each piece lands in the contents
        // within 2 of its x and schedules its own landing sound 0.4 s later.
        [Case]
        static void TheVesselPoursOnlyOverTheDropArea()
        {
            foreach (bool pouredBefore in new[] { false, true })
            {
                string label = pouredBefore ? "poured before: " : "first pour: ";
                CookingKit.Clear(121);
                CookingFixture f = CookingFixture.Standard();
                PourVessel vessel = f.vessel;
                Check.Equal(3, vessel.GetComponentsInChildren<IngredientPiece>().Length, label + "three pieces in the vessel");
                Check.Equal(2, f.root.transform.Find(GameNamesCooking.Children.BowlPrefix + 1).GetComponentsInChildren<IngredientPiece>().Length,
                            label + "two in the first bowl");
                foreach (IngredientPiece piece in f.pieces)
                    Check.That(!piece.collider.enabled, label + "no physics while in a bowl");
                if (pouredBefore)
                    f.station.contentsIn = true;

                CookingKit.TakeLog();
                Vector3 outside = new Vector3(-2.6F, 2.2F, 0F);
                f.Drag(vessel.gameObject, outside);
                string log = CookingKit.TakeLog();
                Check.Equal(1, CookingKit.Requests(log, "Sound4"), label + "the pick-up sound");
                Check.Equal(1, CookingKit.Requests(log, "Sound3"), label + "the giver's second clip");
                Check.That(vessel != null && vessel.transform.parent == f.root.transform, label + "taken from the giver, kept");
                Check.That(Near(vessel.transform.position, outside, 0.05F), label + "left where it was released");
                Check.Equal(pouredBefore, f.station.contentsIn, label + "nothing poured outside");
                Check.Equal(3, vessel.GetComponentsInChildren<IngredientPiece>().Length, label + "still full");

                f.Drag(vessel.gameObject, f.DropCentre + new Vector3(0.5F, -0.3F, 0F));
                Check.That(vessel == null, label + "the emptied vessel is gone");
                Check.That(f.station.contentsIn, label + "the contents are in");
                IngredientPiece[] inside = f.contents.GetComponentsInChildren<IngredientPiece>();
                Check.Equal(3, inside.Length, label + "the three pieces under the contents");
                Vector3 holder = f.contents.transform.position;
                foreach (IngredientPiece piece in inside)
                {
                    Check.That(piece.collider.enabled, label + piece.name + " has physics");
                    Check.That(Mathf.Abs(piece.transform.position.x - holder.x) <= TimedItemController.DropSpread + 1e-4F,
                               label + piece.name + " within the spread");
                }
                CookingKit.RunFor(TimedItemController.LandingSoundDelay - 0.05F);
                Check.Equal(0, CookingKit.Requests(CookingKit.TakeLog(), "Sound30"), label + "no landing yet");
                CookingKit.RunFor(0.1F);
                Check.Equal(3, CookingKit.Requests(CookingKit.TakeLog(), "Sound30"), label + "one landing sound a piece");
            }
            CookingKit.Clear(121);
        }

        // Released outside, the utensil is not placed and can be dragged again; placed, it sits on the slot
        // turned a quarter and no longer reacts. It leaves its character once, however often it is pressed.
        [Case]
        static void TheUtensilIsPlacedOnlyOnTheStation()
        {
            CookingKit.Clear(122);
            CookingFixture f = CookingFixture.Standard();
            PlaceableUtensil utensil = f.utensil;
            Stepper.Step(1);
            Check.Equal(1, f.director.step, "the holder woken, waiting for the utensil");
            Check.That(f.holder.enabled, "the holder's animator on");

            var drops = new[] {
                new { to = new Vector3(2.5F, 3.0F, 0F), placed = false, sounds = "Sound0,Sound1" },
                new { to = new Vector3(-2.8F, -1.5F, 0F), placed = false, sounds = "Sound0" },
                new { to = CookingFixture.StationAt + new Vector3(-1.2F, 0.8F, 0F), placed = true, sounds = "Sound0,Sound29" },
            };
            foreach (var drop in drops)
            {
                string label = "to " + drop.to + ": ";
                CookingKit.TakeLog();
                float z = utensil.transform.position.z;
                f.Drag(utensil.gameObject, drop.to);
                string log = CookingKit.TakeLog();
                foreach (string sound in new[] { "Sound0", "Sound1", "Sound29" })
                    Check.Equal(drop.sounds.Contains(sound) ? 1 : 0, CookingKit.Requests(log, sound), label + sound);
                Check.Equal(drop.placed, utensil.IsPlaced(), label + "placed");
                Check.That(!utensil.dragging, label + "the release ends the drag");
                Check.That(utensil.freedFromHolder && utensil.transform.parent == f.root.transform, label + "out of the holder's hand");
                Check.That(f.holder.idleHeld, label + "the holder holds its idle");
                if (!drop.placed)
                    Check.Near(z, utensil.transform.position.z, 1e-5, label + "z kept");
                if (drop.placed)
                {
                    Vector3 slot = f.station.GetUtensilSlotPosition();
                    Check.That(Near(utensil.transform.position, slot, 1e-4F), label + "on the slot");
                    Check.Near(90.0, utensil.transform.eulerAngles.z, 0.01, label + "turned a quarter");
                    Check.That(!utensil.collider.enabled, label + "no longer pressable");
                }
                else
                {
                    Check.That(Near(utensil.transform.position, drop.to, 0.05F), label + "where it was released");
                    Check.That(utensil.collider.enabled, label + "pressable again");
                }
            }
            Check.Equal(2, f.director.step, "the director started the effects");
            Check.That(f.effects.GetComponentsInChildren<SpriteControl>()[0].renderer.enabled, "the effect shown");

            // Placed: a press there reaches nothing, nothing moves.
            Vector3 resting = utensil.transform.position;
            f.Drag(utensil.gameObject, new Vector3(-2F, -3F, 0F));
            Check.That(utensil.transform.position == resting && !utensil.dragging, "placed for good");
            CookingKit.Clear(122);
        }

        // The lid closes 1.5 s after it is asked, once, and only with the contents in; a press of the button
        // before the lid is closed or before the contents are in neither starts nor resumes.
        [Case]
        static void TheLidAndEarlyPresses()
        {
            CookingKit.Clear(123);
            CookingFixture f = CookingFixture.Standard();
            CookingKit.TakeLog();
            f.lid.Close();
            Check.That(!f.lid.IsClosed(), "closed before the contents are in: stays open");
            Check.Equal(0, CookingKit.Requests(CookingKit.TakeLog(), "Sound33"), "no lid sound");

            var presses = new[] {
                new { contentsIn = false, closed = false, stage = 0, starts = false },
                new { contentsIn = true, closed = false, stage = 0, starts = false },
                new { contentsIn = false, closed = true, stage = 0, starts = false },
                new { contentsIn = false, closed = true, stage = TimedItemController.Paused, starts = false },
                new { contentsIn = true, closed = false, stage = TimedItemController.Paused, starts = false },
            };
            foreach (var press in presses)
            {
                string label = "contents " + press.contentsIn + ", lid " + press.closed + ", stage " + press.stage + ": ";
                f.station.contentsIn = press.contentsIn;
                f.lid.closed = press.closed;
                f.station.stage = press.stage;
                f.station.stageBeforePause = TimedItemController.ThirdWait;
                f.station.pauseRequested = true;
                f.station.Press();
                Check.Equal(press.stage, f.station.stage, label + "the stage stays");
                Check.That(!f.station.started, label + "not started");
                Check.That(f.station.pauseRequested, label + "nothing resumed");
            }
            f.station.stage = 0;
            f.station.pauseRequested = false;
            f.lid.closed = false;
            f.station.contentsIn = true;

            f.station.CloseLidSoon();
            CookingKit.RunFor(StationLid.CloseDelay - 0.05F);
            Check.That(!f.lid.IsClosed(), "not before 1.5 s");
            CookingKit.RunFor(0.1F);
            Check.That(f.lid.IsClosed(), "closed after 1.5 s");
            Check.That(f.lid.animation.isPlaying, "its closing clip plays");
            f.lid.Close();
            Check.Equal(1, CookingKit.Requests(CookingKit.TakeLog(), "Sound33"), "the lid's sound once");
            CookingKit.Clear(123);
        }

        // Spawns come strictly more than 0.35 s apart, at a spawn point moved by at most 0.25 in x, under the
        // spawner; each piece falls by 5 over a second and goes. A kind without a piece spawns nothing and is
        // logged once.
        [Case]
        static void TheSpawnerKeepsItsInterval()
        {
            CookingKit.Clear(124);
            CookingFixture f = CookingFixture.Standard();
            f.spawner.Configure(true, 2);
            var times = new List<float>();
            var seen = new List<SpawnedPiece>();
            SpawnedPiece watched = null;
            Vector3 watchedStart = Vector3.zero;
            for (int i = 0; i < 2.0F / Stepper.step; ++i)
            {
                Stepper.Step(1);
                SpawnedPiece fresh = null;
                foreach (SpawnedPiece each in f.spawner.GetComponentsInChildren<SpawnedPiece>())
                    if (!seen.Contains(each))
                        fresh = each;
                if (fresh != null)
                {
                    seen.Add(fresh);
                    times.Add(Time.time);
                    if (times.Count == 1)
                    {
                        watched = fresh;
                        watchedStart = watched.transform.position;
                        Check.That(watched.name.StartsWith(f.templates[2].name), "the kind's piece");
                        bool atPoint = false;
                        foreach (GameObject point in f.spawner.spawnPoints)
                            atPoint |= Mathf.Abs(watchedStart.x - point.transform.position.x) <= KindPieceSpawner.Jitter + 1e-4F &&
                                       Mathf.Abs(watchedStart.y - point.transform.position.y) < 0.2F;
                        Check.That(atPoint, "at a spawn point");
                    }
                }
            }
            Check.That(times.Count >= 4, "spawned every interval: " + times.Count);
            for (int i = 1; i < times.Count; ++i)
                Check.That(times[i] - times[i - 1] > KindPieceSpawner.Interval &&
                           times[i] - times[i - 1] <= KindPieceSpawner.Interval + Stepper.step + 1e-4F,
                           "strictly more than 0.35 s apart: " + (times[i] - times[i - 1]));
            Check.That(watched == null, "the first piece went after its fall");

            f.spawner.Configure(false, 2);
            CookingKit.RunFor(1.2F);
            Check.Equal(0, f.spawner.GetComponentsInChildren<SpawnedPiece>().Length, "none spawned while off, the rest gone");

            CookingKit.TakeLog();
            f.spawner.Configure(true, 5);
            CookingKit.RunFor(1.5F);
            Check.Equal(0, f.spawner.GetComponentsInChildren<SpawnedPiece>().Length, "nothing for a kind outside 0 to 2");
            Check.Equal(1, CookingKit.Count(CookingKit.TakeLog(), GameNamesCooking.Logs.NoPrefabForKind + 5), "logged once");
            CookingKit.Clear(124);
        }

        // A spawned piece moves by 5 over its second and is destroyed at the end.
        [Case]
        static void ASpawnedPieceFallsAndGoes()
        {
            CookingKit.Clear(125);
            CookingFixture f = CookingFixture.Standard();
            f.spawner.kind = 0;
            f.spawner.Spawn();
            SpawnedPiece piece = f.spawner.GetComponentsInChildren<SpawnedPiece>()[0];
            Vector3 start = piece.transform.position;
            // Turned at random first, it falls along its own turned axis.
            CookingKit.RunFor(0.5F);
            float moved = piece != null ? (piece.transform.position - start).magnitude : -1F;
            Check.That(moved > 0.5F && moved < 4F, "on its way: " + moved);
            CookingKit.RunFor(0.45F);
            moved = piece != null ? (piece.transform.position - start).magnitude : -1F;
            Check.That(moved > 4F && moved <= 5F + 1e-3F, "almost its five units: " + moved);
            CookingKit.RunFor(0.1F);
            Check.That(piece == null, "gone after its fall");
            CookingKit.Clear(125);
        }

        // Pieces spawned in one frame each fall with a table of their own (the fall, its second, sine-in, the
        // end sent to the piece itself) and each goes at the end of its own fall.
        [Case]
        static void PiecesSpawnedTogetherFallOnTheirOwnTables()
        {
            CookingKit.Clear(127);
            CookingFixture f = CookingFixture.Standard();
            f.spawner.kind = 1;
            f.spawner.Spawn();
            f.spawner.Spawn();
            SpawnedPiece[] pieces = f.spawner.GetComponentsInChildren<SpawnedPiece>();
            Check.Equal(2, pieces.Length, "two pieces");
            var falls = new List<Hashtable>();
            foreach (object entry in PropertyTween.tweens)
            {
                var table = entry as Hashtable;
                if (table != null && (string)table["kind"] == "move")
                    falls.Add(table);
            }
            Check.Equal(2, falls.Count, "a fall each");
            for (int i = 0; i < falls.Count; ++i)
            {
                Hashtable fall = falls[i];
                Check.That((object)fall["target"] == (object)fall["onendtarget"], "fall " + i + ": its end goes to its own piece");
                Check.Equal(SpawnedPiece.Fall, (Vector3)fall["amount"], "fall " + i + ": by five units");
                Check.Equal(SpawnedPiece.FallSeconds, (float)fall["duration"], "fall " + i + ": over a second");
                Check.Equal((PropertyTween.EaseKind)12, (PropertyTween.EaseKind)fall["easing"], "fall " + i + ": sine-in");
                Check.Equal(GameNamesCooking.Messages.DestroySelf, (string)fall["onend"], "fall " + i + ": the end message");
            }
            Check.That((object)falls[0]["target"] != (object)falls[1]["target"], "one table per piece");
            CookingKit.RunFor(0.9F);
            Check.That(pieces[0] != null && pieces[1] != null, "both still falling");
            CookingKit.RunFor(0.2F);
            Check.That(pieces[0] == null && pieces[1] == null, "both gone after their falls");
            CookingKit.Clear(127);
        }

        // Once pieces have come and gone, a spawn makes its piece (the instance and its transform) and its fall's
        // tween component and id, and nothing more: the fall's table is one a gone piece's tween left.
        [Case]
        static void ASpawnMakesItsPieceAndItsFallsComponentAndIdAlone()
        {
            CookingKit.Clear(128);
            CookingFixture f = CookingFixture.Standard();
            f.spawner.Configure(true, 0);
            CookingKit.RunFor(2.0F);
            f.spawner.Configure(false, 0);
            CookingKit.RunFor(1.2F);
            Check.Equal(0, f.spawner.GetComponentsInChildren<SpawnedPiece>().Length, "the pieces came and went");

            // What a spawn has to make, each made apart and measured.
            long before = System.GC.GetAllocatedBytesForCurrentThread();
            var copy = (GameObject)Object.Instantiate(f.templates[0]);
            Check.That(copy.transform != null, "the copy's transform");
            long pieceBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Object.DestroyImmediate(copy);
            GameObject holder = CookingKit.Make("component holder");
            before = System.GC.GetAllocatedBytesForCurrentThread();
            Component tween = holder.AddComponent("PropertyTween");
            long componentBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Check.NotNull(tween, "a tween component");
            Object.DestroyImmediate(tween);
            before = System.GC.GetAllocatedBytesForCurrentThread();
            string id = PropertyTween.GenerateId();
            long idBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(15, id.Length, "an id");

            f.spawner.kind = 0;
            before = System.GC.GetAllocatedBytesForCurrentThread();
            f.spawner.Spawn();
            long spawnBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(1, f.spawner.GetComponentsInChildren<SpawnedPiece>().Length, "one piece spawned");
            Check.Equal(pieceBytes + componentBytes + idBytes, spawnBytes,
                        "the piece " + pieceBytes + " B, the fall's component " + componentBytes + " B and id " + idBytes + " B");
            CookingKit.RunFor(1.2F);
            Check.Equal(0, f.spawner.GetComponentsInChildren<SpawnedPiece>().Length, "and it went after its fall");
            CookingKit.Clear(128);
        }

        // The contents' kind follows the first piece below it; with none it keeps the configured kind and
        // answers no pieces.
        [Case]
        static void TheContentsKindFollowsTheFirstPiece()
        {
            CookingKit.Clear(126);
            CookingFixture f = new CookingFixture(2, new[] { 0 }, new[] { CookingFixture.VesselKey });
            IngredientPiece[] none = f.contents.GetPieces();
            Check.Equal(0, none.Length, "no pieces below an empty holder");
            Check.Equal(2, f.contents.GetKind(), "the configured kind stays");
            f.contents.AnimatePieces();
            f.contents.DestroyPieces();
            f.pieces[0].transform.parent = f.contents.transform;
            Check.Equal(1, f.contents.GetPieces().Length, "one piece");
            Check.Equal(0, f.contents.GetKind(), "the first piece's kind");
            CookingKit.Clear(126);
        }
    }
}
