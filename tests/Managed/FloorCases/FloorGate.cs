using HalvoEngine;

namespace HalvoCases.Floor
{
    // The arrival gate: a customer hidden inside while the arrival clip plays, shown half a second after the
    // gate opens, let out by a tap once no clip plays, and the gate ready again at the leaving clip's end.
    public static class FloorGate
    {
        [Case]
        static void TheGateTakesHidesShowsAndReleasesOneCustomer()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            ArrivalGate gate = f.gate;
            Check.That(gate.IsReady(), "ready at first");
            f.floor.SpawnTick();
            f.floor.CancelInvoke(GameNamesFloorCore.Messages.SpawnTick);
            GastrovellClientBehaviour customer = gate.customer;
            Check.That(!gate.IsReady() && gate.collider.enabled, "taken: busy, pressable");
            Vector3 expected = FloorControllerFixture.InsideAt - customer.GetAnchorOffset();
            Check.Near(0F, Vector3.Distance(expected, customer.transform.localPosition), 1e-4, "inside: the point minus the anchor");
            Check.That(!customer.IsShown() && !customer.collider.enabled, "hidden, not pressable");
            Check.That(gate.animation.IsPlaying(GameNames.Clips.GateArrive), "the arrival clip plays");

            // While a clip plays a tap does nothing, even on a shown customer.
            customer.SetShown(true);
            FloorControllerFixture.Tap(gate.gameObject);
            Check.That(customer.transform.parent == gate.transform && customer.SpotId < 0, "a tap during the clip: nothing");
            customer.SetShown(false);
            FloorControllerFixture.Run(1.05F);
            // No clip, but the customer not yet shown: nothing either.
            FloorControllerFixture.Tap(gate.gameObject);
            Check.That(customer.transform.parent == gate.transform && gate.collider.enabled, "a tap before it shows: nothing");

            gate.OpenGate();
            FloorControllerFixture.Run(0.45F);
            Check.That(!customer.IsShown(), "not yet shown");
            FloorControllerFixture.Run(0.1F);
            Check.That(customer.IsShown(), "shown half a second after opening");

            FloorControllerFixture.Tap(gate.gameObject);
            Check.That(customer.transform.parent == f.floor.transform, "out on the floor");
            Check.That(customer.collider.enabled && !gate.collider.enabled, "the customer pressable, the gate not");
            Check.Equal(1, customer.SpotId, "sent to the first free spot");
            Check.That(gate.animation.IsPlaying(GameNames.Clips.GateLeave), "the leaving clip plays");
            Check.That(!gate.IsReady(), "not ready until the clip says so");

            // A second tap finds no gate collider: whatever stands behind it, the gate does nothing.
            FloorControllerFixture.Run(1.05F);
            Vector3 at = customer.transform.position;
            FloorControllerFixture.Tap(gate.gameObject);
            Check.That(customer.transform.position == at && customer.SpotId == 1, "a second tap releases nothing");
            gate.SetReady();
            Check.That(gate.IsReady(), "ready again");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void TheGateLightsPlayAndStopWithTheSteps()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            HalvoEngine.Animation light = f.gate.lightAnimations[0];
            f.gate.PlayLights();
            Check.That(light.isPlaying, "lights play");
            f.gate.OpenGate();
            Check.That(!light.isPlaying, "opening stops them");
            f.gate.PlayLights();
            f.gate.SetReady();
            Check.That(!light.isPlaying, "ready stops them");
            f.gate.PlayThirdClip();
            Check.That(f.gate.animation.IsPlaying(GameNamesFloorCore.Clips.GateThird), "the third clip");
            FloorControllerFixture.Clear();
        }
    }
}
