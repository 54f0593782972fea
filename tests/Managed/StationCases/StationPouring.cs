using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Stations
{
    // The pouring container, the bowl that takes its pieces and the pieces' looks.
    public static class StationPouring
    {
        static readonly Vector3 ContainerHome = new Vector3(-2F, 2.5F, -1F);

        static string NamesOfChildren(Transform parent)
        {
            var names = new List<string>();
            foreach (Transform child in parent)
                names.Add(child.name);
            return string.Join(",", names.ToArray());
        }

        // A release over the bowl pours: the pieces, in the order they were found, go to the bowl at its
        // area's depth, each turned, touchable and showing one decal; stream and sparkle start; it goes.
        [Case]
        static void AReleaseOverTheBowlPoursThePiecesInOrder()
        {
            StationKit.Clear();
            DropBowl bowl = StationKit.Bowl();
            PouringContainer container = StationKit.PouringContainer(ContainerHome, 4, 3);
            var pieces = new List<ContainerPiece>(container.GetComponentsInChildren<ContainerPiece>());
            var order = new List<string>();
            foreach (ContainerPiece piece in pieces)
                order.Add(piece.name);
            Stepper.Step(1);
            FloorKit.TakeLog();

            StationKit.Drag(ContainerHome, new[] { new Vector3(-1F, 0F, 0F), StationKit.BowlAt + new Vector3(1F, 0.5F, 0F) });
            string log = FloorKit.TakeLog();
            Check.Equal(1, StationKit.Sounds(log, 4), "picked up");
            Check.Equal(1, StationKit.Sounds(log, 19), "poured");
            Check.Equal(1, StationKit.Sounds(log, 44), "the sparkle's sound");
            Check.Equal(2, FloorKit.Count(log, GameNamesStations.Logs.BowlPoint) + FloorKit.Count(log, GameNamesStations.Logs.BowlFlat),
                        "the bowl test logs the point and its flattened form");
            Check.That(container.done, "done");
            Check.That(ParticleHost.Emits(GameObject.Find(GameNamesStations.Objects.Stream).particleEmitter), "the stream flows");
            Check.Equal(GameNamesStations.Children.BowlArea + "," + string.Join(",", order.ToArray()), NamesOfChildren(bowl.transform),
                        "the pieces under the bowl in their order");
            Bounds b = bowl.collider.bounds;
            var turns = new HashSet<float>();
            foreach (ContainerPiece piece in pieces)
            {
                Check.That(piece.transform.parent == bowl.transform, piece.name + " in the bowl");
                Check.Near(StationKit.BowlAt.z + StationKit.BowlAreaZ, piece.transform.position.z, 1e-5, piece.name + " at the area's depth");
                Vector3 local = bowl.transform.InverseTransformPoint(piece.transform.position);
                float reach = b.extents.magnitude / DropBowl.SpreadDivisor + 1e-4F;
                Check.That(new Vector2(local.x, local.y - DropBowl.SpreadLift).magnitude <= reach, piece.name + " inside the lifted sphere");
                float turn = piece.transform.localRotation.eulerAngles.z;
                Check.That(turn >= ContainerPiece.LeastTurn - 1e-3F && turn <= ContainerPiece.MostTurn + 1e-3F, piece.name + " turned about z");
                turns.Add(turn);
                Check.That(piece.collider.enabled, piece.name + " touchable");
                int shown = 0;
                foreach (SpotDecal decal in piece.GetComponentsInChildren<SpotDecal>())
                    shown += decal.renderer.enabled ? 1 : 0;
                Check.Equal(1, shown, piece.name + " shows one decal");
            }
            Check.Equal(pieces.Count, turns.Count, "each piece its own turn");
            Stepper.Step(1);
            Check.That(container == null, "the container is gone");
            FloorKit.Clear();
        }

        // Only the last held frame's place decides; the release point does not move the container. A
        // release outside puts it home, the press's lift undone.
        [Case]
        static void TheLastHeldPlaceDecidesBetweenPouringAndGoingHome()
        {
            Vector3 over = StationKit.BowlAt + new Vector3(0.5F, 0.3F, 0F);
            Vector3 outside = new Vector3(2.5F, 3F, 0F);
            var rows = new[]
            {
                new { held = outside, release = outside, pours = false },
                new { held = outside, release = over, pours = false },
                new { held = over, release = outside, pours = true },
            };
            foreach (var row in rows)
            {
                StationKit.Clear();
                DropBowl bowl = StationKit.Bowl();
                PouringContainer container = StationKit.PouringContainer(ContainerHome, 2, 1);
                Stepper.Step(1);
                string label = (row.held == over ? "held over" : "held outside") + ", released " + (row.release == over ? "over" : "outside") + ": ";
                StationKit.Drag(ContainerHome, new[] { row.held }, row.release);
                Check.Equal(row.pours, container.done, label + "pours");
                Check.Equal(row.pours ? 2 : 0, bowl.GetComponentsInChildren<ContainerPiece>().Length, label + "pieces in the bowl");
                if (!row.pours)
                {
                    Check.Equal(ContainerHome, container.transform.position, label + "home, z as well");
                    Check.That(!container.dragging, label + "the drag ended");
                    Check.That(container.collider.enabled, label + "it can be taken again");
                }
                FloorKit.Clear();
            }
        }
    }
}
