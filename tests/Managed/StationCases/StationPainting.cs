using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Stations
{
    // The tilt-painting station's three activities in turn, its music and its ends.
    public static class StationPainting
    {
        static readonly Vector3 ContainerHome = new Vector3(-2.5F, 3F, -1F);

        static int StepUntil(System.Func<bool> until, int limit)
        {
            int frames = 0;
            while (!until() && frames < limit)
            {
                Stepper.Step(1);
                ++frames;
            }
            return frames;
        }

        // Painting, then pouring, then stirring; gravity normal from its start, its music an introduction and
        // then a loop until it ends; the poured pieces below the painter play their last animation.
        [Case]
        static void PaintingPouringAndStirringComeInTurn()
        {
            StationKit.Clear();
            Physics.gravity = new Vector3(0F, -98.1F, 0F);
            StationKit.Effect();
            TiltPaintStation station = StationKit.PaintStation(Vector3.zero);
            TiltPainter painter = station.GetComponentInChildren<TiltPainter>();
            // The bowl sits below the painter child, so the pieces it takes are the painter's too.
            DropBowl bowl = StationKit.Bowl();
            bowl.transform.parent = painter.transform;
            PouringContainer container = StationKit.PouringContainer(ContainerHome, 3, 1);
            CharacterAnimator cook;
            StirringTool spoon = StationKit.Spoon(out cook);
            cook.enabled = false;
            Stepper.Step(1);
            FloorKit.TakeLog();

            station.enabled = true;
            Stepper.Step(1);
            Check.Equal(new Vector3(0F, -9.81F, 0F), Physics.gravity, "normal gravity");
            Check.That(painter.enabled, "the painter works");
            Check.That(station.audio != null && station.audio.clip == station.introClip && station.audio.isPlaying, "the introduction plays");
            Check.Equal(TiltPaintStation.TiltPaintStationState.Painting, station.state, "painting");
            int waited = StepUntil(() => station.audio.clip == station.loopClip, 60);
            Check.That(station.audio.clip == station.loopClip && station.audio.loop && station.audio.isPlaying, "then the loop, after " + waited);

            painter.done = true;
            Stepper.Step(2);
            Check.Equal(TiltPaintStation.TiltPaintStationState.Pouring, station.state, "pouring");
            Check.That(!painter.enabled && painter != null, "the painter stops, its object stays");
            Check.Null(GameObject.Find(GameNamesSteps.Shared.Brush), "the brush is gone");
            Check.That(station.figure.animation.IsPlaying(GameNamesFoundations.Clips.FirstClip), "the figure's first clip");
            FloorKit.TakeLog();

            StationKit.Drag(ContainerHome, new[] { new Vector3(-1F, 0F, 0F), StationKit.BowlAt });
            Stepper.Step(1);
            Check.That(container == null, "the container poured and went");
            Check.Equal(TiltPaintStation.TiltPaintStationState.Stirring, station.state, "stirring");
            Check.That(cook.enabled, "the cook wakes");
            Check.Equal(1, StationKit.Sounds(FloorKit.TakeLog(), 0), "and reacts");
            Check.That(station.figure.animation.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the figure's second clip");
            Check.That(station.audio.isPlaying, "the loop goes on");

            spoon.stirTime = spoon.requiredTime;
            Stepper.Step(2);
            Check.Equal(TiltPaintStation.TiltPaintStationState.Finishing, station.state, "finishing");
            Check.Equal(1, StationKit.Sounds(FloorKit.TakeLog(), 15), "one burst");
            Check.Equal(station.transform.position + new Vector3(0F, 0F, -5F), station.effect.transform.position, "the burst in front of the station");
            ContainerPiece[] pieces = painter.GetComponentsInChildren<ContainerPiece>();
            Check.Equal(3, pieces.Length, "the poured pieces below the painter");
            foreach (ContainerPiece piece in pieces)
            {
                var sprite = piece.GetComponent<CompositeSpriteControl>();
                Check.That(sprite.Animating && sprite.CurrentAnimIndex == 0, piece.name + " plays its last animation");
            }
            Check.That(!station.IsDone(), "not yet done");
            waited = StepUntil(() => station.IsDone(), 80);
            Check.Near(64, waited, 2, "done a second later");
            Check.That(!station.audio.isPlaying, "the music stops");
            FloorKit.Clear();
        }

        // Without a container or a spoon their states end on their first frames.
        [Case]
        static void AMissingContainerOrToolEndsItsStateAtOnce()
        {
            StationKit.Clear();
            StationKit.Effect();
            TiltPaintStation station = StationKit.PaintStation(Vector3.zero);
            Stepper.Step(1);
            station.enabled = true;
            Stepper.Step(1);
            station.painter.done = true;
            var seen = KitchenKit.Record(() => (int)station.state, 4);
            Check.Equal("1,2,4,4", string.Join(",", seen.ConvertAll(x => x.ToString()).ToArray()), "pouring and stirring a frame each");
            FloorKit.Clear();
        }
    }
}
