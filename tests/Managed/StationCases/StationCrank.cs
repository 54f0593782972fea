using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Stations
{
    // The crank station over a real crank assembly, and the final station's wait for its two deliveries.
    public static class StationCrank
    {
        static readonly Vector3 PivotAt = new Vector3(0F, -1F, 0F);

        static CrankStation Station(GameObject assembly)
        {
            StationKit.Effect();
            GameObject holder = KitchenKit.Make(GameNamesStations.Objects.CrankStation, Vector3.zero);
            var station = holder.AddComponent<CrankStation>();
            station.crank = assembly;
            return station;
        }

        // The assembly comes on the first frame; the crank turned to its end sends the pieces to the marks;
        // the station is done only once the seventeenth squeeze has taken the assembly away, with one burst.
        [Case]
        static void TheCrankStationEndsOnlyWhenTheBagIsSqueezedEmpty()
        {
            StationKit.Clear();
            FirstMover first;
            SecondMover second;
            GameObject template = StationKit.CrankAssembly(PivotAt, out first, out second);
            CrankStation station = Station(template);
            Stepper.Step(1);
            Check.That(station.crank != null && station.crank != template, "the assembly is in on the first frame");
            Check.Equal(1, station.state, "waiting for the crank");
            GameObject assembly = station.crank;
            DragRotator rotator = assembly.GetComponentInChildren<DragRotator>();
            Check.That(assembly.GetComponent<DragRotator>() == null && rotator != null, "the crank sits below the instance");
            Check.That(station.Rotator() == rotator, "and the station finds it there");
            FloorKit.TakeLog();

            // About 4.33 s held on the handle, the finger still.
            Vector3 handle = rotator.transform.position;
            SceneFinger.Down(KitchenKit.Pixel(handle));
            int held = 0;
            while (!rotator.IsDone() && held < 400)
            {
                SceneFinger.Hold(KitchenKit.Pixel(handle));
                ++held;
                Check.That(!station.IsDone(), "not done while cranking");
            }
            Check.That(rotator.IsDone(), "the crank is done after " + held + " frames");
            Check.Near(0.65 / 0.15, held * Stepper.step, 0.05, "about 4.33 s");
            SceneFinger.Up(KitchenKit.Pixel(handle));
            Check.Equal(2, station.state, "the pieces sent to the marks");
            Check.That(first.transform.parent == assembly.transform && second.transform.parent == assembly.transform,
                       "the bag holds both pieces");

            // Presses on the second piece once both have arrived.
            Stepper.Step(100);
            Vector3 secondMark = assembly.transform.FindChild(GameNamesSteps.Shared.SecondMark).position;
            Check.Near(secondMark.x, second.transform.position.x, 1e-3, "the second piece at its mark");
            Check.That(first.HasArrived(), "the first piece arrived");
            int presses = 0;
            while (assembly != null && presses < 30)
            {
                Check.That(!station.IsDone(), "not done while the assembly stands");
                KitchenKit.Tap(second.transform.position);
                ++presses;
            }
            Check.Equal(17, presses, "seventeen squeezes empty the bag");
            Check.That(first == null && second == null, "the pieces went with the assembly");
            Stepper.Step(1);
            Check.That(station.IsDone(), "done once the assembly is gone");
            Check.Equal(1, StationKit.Sounds(FloorKit.TakeLog(), 15), "one burst");
            Stepper.Step(5);
            Check.Equal(3, station.state, "stays done");
            Check.Equal(17, GameObject.Find(GameNamesSteps.Shared.LayerReceiver).GetComponentsInChildren<LayerStacker>()[0].transform.childCount,
                        "the layers stay under the receiver");
            FloorKit.Clear();
        }

        // A station without its assembly says so once and waits; nothing throws frame after frame.
        [Case]
        static void ACrankStationWithoutItsAssemblySaysSoOnce()
        {
            StationKit.Clear();
            CrankStation station = Station(null);
            Stepper.Step(5);
            SteppedLogEntry[] log = Stepper.TakeLog();
            Check.Equal(1, Stepper.Count(log, GameNamesStations.Logs.NoAssembly + GameNamesStations.Objects.CrankStation, LogType.Error),
                        "one error naming the station");
            int exceptions = 0;
            foreach (SteppedLogEntry entry in log)
                exceptions += entry.type == LogType.Exception ? 1 : 0;
            Check.Equal(0, exceptions, "nothing thrown");
            Check.Equal(0, station.state, "it waits");
            Check.That(!station.IsDone(), "never done");
            FloorKit.Clear();
        }

        // The final station starts the crank on a count of exactly two; one that skips over two never does.
        [Case]
        static void TheFinalStationWaitsForExactlyTwoDeliveries()
        {
            var rows = new[]
            {
                new { counts = new[] { 1, 2 }, cranks = true },
                new { counts = new[] { 1, 3 }, cranks = false },
            };
            foreach (var row in rows)
            {
                StationKit.Clear();
                DeliveryContainer container = StationKit.Container();
                GameObject handle = KitchenKit.Pressable("Handle", new Vector3(0F, 3F, -0.5F), new Vector2(1F, 1F));
                var crank = handle.AddComponent<DragRotator>();
                crank.enabled = false;
                GameObject holder = KitchenKit.Make(GameNamesStations.Objects.FinalStation, Vector3.zero);
                holder.SetActive(false);
                holder.AddComponent("EllipsoidParticleEmitter");
                holder.AddComponent<ParticleSwitch>();
                TwoClipAnimator presenter = StationKit.Figure(GameNamesStations.Children.Presenter, Vector3.zero, holder);
                var station = holder.AddComponent<DeliveryCrankStation>();
                holder.SetActive(true);
                Stepper.Step(1);
                string label = "counts " + row.counts[0] + ", " + row.counts[1] + ": ";
                Check.That(station.container == container && station.crank == crank && station.presenter == presenter, label + "found its parts");
                Check.That(ParticleHost.Emits(holder.particleEmitter), label + "its particles run");
                Check.That(presenter.animation.IsPlaying(GameNamesFoundations.Clips.FirstClip), label + "the presenter's first clip");
                foreach (int count in row.counts)
                {
                    container.Delivered = count;
                    Stepper.Step(2);
                }
                Check.Equal(row.cranks, crank.enabled, label + "the crank woke");
                Check.Equal(row.cranks ? DeliveryCrankStation.DeliveryCrankState.Cranking : DeliveryCrankStation.DeliveryCrankState.WaitDeliveries,
                            station.state, label + "the state");
                if (row.cranks)
                {
                    Check.That(presenter.animation.IsPlaying(GameNamesFoundations.Clips.SecondClip), label + "the presenter's second clip");
                    crank.SetDone(true);
                    Stepper.Step(1);
                    Check.That(station.IsDone(), label + "done with the crank");
                }
                FloorKit.Clear();
            }
        }
    }
}
