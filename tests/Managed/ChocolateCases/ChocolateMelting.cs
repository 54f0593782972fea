using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Chocolate
{
    // The melting stage: chunks dropped into the pot, the spoon stirred around the mixture until the
    // chocolate has melted, the chunks shrinking and fading, and the dipping pot's splashes.
    public static class ChocolateMelting
    {
        sealed class Melting
        {
            public ChocolatePotBehavior pot;
            public ChocolateSpoon spoon;
            public List<MeltingChunk> melting = new List<MeltingChunk>();
            public ChocolateChunk chunk;
            public ChocolateKit.Directors directors;
        }

        static readonly Vector3 PotAt = new Vector3(0F, -1F, 1F);

        static Melting MakeMelting()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            var made = new Melting();
            made.pot = ChocolateKit.Pot("MeltPot", 1, PotAt);
            ChocolateKit.Pot("DipPot", 2, new Vector3(0F, -20F, 1F));
            ChocolateKit.Hand("DipHand", 2, new Vector3(3F, -20F, 0F));
            made.spoon = ChocolateKit.Spoon(new Vector3(0F, -1F, 0.5F));
            for (int i = 0; i < 2; ++i)
                made.melting.Add(ChocolateKit.Melting("Melting" + i, PotAt + new Vector3(-0.5F + i, 0F, -0.3F)));
            made.chunk = ChocolateKit.Chunk("Chunk", new Vector3(-2.5F, 3.5F, 0F));
            ChocolateKit.SideCharacter("Side");
            made.directors = ChocolateKit.MakeDirectors(new List<GameObject>(), new List<GameObject>());
            Stepper.Step(1);
            return made;
        }

        static void DragChunkTo(ChocolateChunk chunk, Vector3 to)
        {
            Vector3 from = chunk.transform.position;
            SceneFinger.Down(ChocolateKit.PixelOf(from));
            SceneFinger.Move(ChocolateKit.PixelOf(to));
            SceneFinger.Hold(ChocolateKit.PixelOf(to));
            SceneFinger.Up(ChocolateKit.PixelOf(to));
        }

        [Case]
        static void AChunkOutsideOnlyReturnsAndOverThePotFillsIt()
        {
            Melting m = MakeMelting();
            Vector3 start = m.chunk.transform.position;
            foreach (MeltingChunk chunk in m.melting)
                Check.That(!chunk.renderer.enabled, chunk.name + " hidden at start");
            Check.That(!m.spoon.collider.enabled, "the spoon waits for a chunk");
            AudioSource fill = m.pot.transform.FindChild(GameNamesChocolate.Children.FillSound).audio;
            // The pot's box is 4 x 2 around (0, -1): x and y alone decide; its z is never compared.
            var outside = new[] { new Vector3(2.1F, -1F, 0F), new Vector3(0F, 0.1F, 0F), new Vector3(-2.1F, -1.5F, 0F) };
            foreach (Vector3 at in outside)
            {
                FloorKit.TakeLog();
                DragChunkTo(m.chunk, at);
                Check.Equal(start, m.chunk.transform.position, "released at " + at + ": back where it was pressed");
                Check.That(!fill.isPlaying && !m.spoon.collider.enabled, "released at " + at + ": nothing filled");
                Check.Equal(0, ChocolateKit.Requests(FloorKit.TakeLog(), "Sound3"), "released at " + at + ": no clips");
                Check.Equal(1, m.chunk.transform.GetChildCount(), "its sprite child stays");
            }

            DragChunkTo(m.chunk, new Vector3(1.9F, -0.2F, 0F));
            string log = FloorKit.TakeLog();
            Check.Equal(start, m.chunk.transform.position, "back at its start after the drop too");
            Check.That(fill.isPlaying, "the fill sound");
            foreach (MeltingChunk chunk in m.melting)
                Check.That(chunk.renderer.enabled, chunk.name + " shown");
            Check.That(m.spoon.collider.enabled, "the spoon can be pressed");
            Check.Equal(1, ChocolateKit.Requests(log, "Sound3"), "every two-clip animator's second clip");
            Check.That(GameObject.Find("Side").animation.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the second clip plays");
            Stepper.Step(1);
            Check.Equal(0, m.chunk.transform.GetChildCount(), "its sprite child destroyed");
            Check.NotNull(m.chunk.gameObject, "the chunk itself stays");

            // Again, without a child: fills again, destroys nothing.
            fill.Stop();
            m.spoon.collider.enabled = false;
            DragChunkTo(m.chunk, new Vector3(0F, -1F, 0F));
            Stepper.Step(1);
            Check.That(fill.isPlaying && m.spoon.collider.enabled, "filled again");
            Check.NotNull(m.chunk.gameObject, "nothing destroyed");
            ChocolateKit.Clear();
        }

        [Case]
        static void AngleBetweenIsCounterClockwiseInDegrees()
        {
            Melting m = MakeMelting();
            var rows = new[] {
                new { a = new Vector2(0F, 1F), b = new Vector2(0F, 3F), angle = 0.0 },
                new { a = new Vector2(0F, 1F), b = new Vector2(0F, -2F), angle = 180.0 },
                new { a = new Vector2(0F, 1F), b = new Vector2(-1F, 0F), angle = 90.0 },
                new { a = new Vector2(0F, 1F), b = new Vector2(1F, 0F), angle = 270.0 },
                new { a = new Vector2(1F, 0F), b = new Vector2(1F, 1F), angle = 45.0 },
            };
            foreach (var row in rows)
                Check.Near(row.angle, m.spoon.AngleBetween(row.a, row.b), 1e-3, "from " + row.a + " to " + row.b);
            ChocolateKit.Clear();
        }

        // The pointer on a circle of radius 2 around the mixture, at that angle from +x in degrees.
        static Vector2 OnCircle(float degrees)
        {
            float r = degrees * 0.017453292F;
            return ChocolateKit.PixelOf(new Vector3(2F * Mathf.Cos(r), -1F + 2F * Mathf.Sin(r), 0F));
        }

        // Melting grows 0.2 per second only on frames the spoon turned more than 2 degrees; the mixture's
        // alpha is the progress, its scale follows above 0.7, the first frame above 0.9 completes it.
        [Case]
        static void StirringMeltsOnlyOnFramesThatTurnMoreThanTwoDegrees()
        {
            Melting m = MakeMelting();
            m.spoon.EnableCollider();
            FloorKit.TakeLog();
            Vector3 spoonAt = m.spoon.transform.position;
            SceneFinger.Down(ChocolateKit.PixelOf(spoonAt));
            Check.That(m.spoon.stirring, "pressed");
            AudioSource loop = m.pot.transform.FindChild(GameNamesChocolate.Children.StirLoop).audio;
            Check.That(loop.isPlaying, "the stirring loop plays while held");
            // Frames of 2 degrees and less count nothing.
            float angle = 0F;
            float before = m.spoon.progress;
            // The press frame's own turn (from nothing to the spoon's angle) may count once.
            int countedBefore = Mathf.RoundToInt(before / (Stepper.DefaultStep * 0.2F));
            foreach (float turn in new[] { 0F, 1F, 1.9F, 0F })
            {
                angle += turn;
                SceneFinger.Move(OnCircle(angle));
            }
            Check.Near(before, m.spoon.progress, 1e-6, "still or small turns do not melt");
            // The spoon sits on the circle of radius 3, 1.5 in front of the mixture.
            Vector3 mixture = m.spoon.mixture.transform.position;
            Vector3 spoon = m.spoon.transform.position;
            Check.Near(3.0, new Vector2(spoon.x - mixture.x, spoon.y - mixture.y).magnitude, 0.01, "on its circle");
            Check.Near(mixture.z - 1.5, spoon.z, 1e-5, "in front of the mixture");

            // Turns of 3 degrees a frame: 0.2 / 64 per frame.
            float expected = m.spoon.progress;
            int frames = 0;
            bool sawScaleBelow = false;
            while (!m.spoon.melted && frames < 400)
            {
                angle += 3F;
                SceneFinger.Move(OnCircle(angle));
                ++frames;
                expected += Stepper.DefaultStep * 0.2F;
                Check.Near(expected, m.spoon.progress, 1e-5, "progress at frame " + frames);
                Color alpha = m.spoon.mixtureSprite.color;
                if (expected < 1F)
                    Check.Near(m.spoon.progress, alpha.a, 1e-5, "the mixture's alpha is the progress at frame " + frames);
                float scale = m.spoon.mixture.transform.localScale.x;
                if (m.spoon.progress > 0.7F)
                    Check.Near(m.spoon.progress, scale, 1e-5, "the scale follows above 0.7, frame " + frames);
                else
                {
                    Check.Equal(1F, scale, "no scale change at or below 0.7, frame " + frames);
                    sawScaleBelow = true;
                }
                Check.Equal(m.spoon.progress > 0.9F, m.spoon.melted, "melted exactly when above 0.9, frame " + frames);
                // The swirls keep their world orientation.
                Quaternion world = m.spoon.swirlSprites[0].transform.rotation;
                Check.Near(0.0, Quaternion.Angle(Quaternion.identity, world), 0.05, "swirl upright at frame " + frames);
            }
            Check.That(sawScaleBelow, "the scale waited");
            // 4.5 s of counted frames.
            Check.That(frames + countedBefore >= 288 && frames + countedBefore <= 289, "melted after " + (frames + countedBefore) + " counted frames");
            Check.That(!loop.isPlaying, "the loop stops with the melting");
            string log = FloorKit.TakeLog();
            Check.Equal(1, ChocolateKit.Requests(log, "Sound15"), "the melting director's celebration");
            foreach (MeltingChunk chunk in m.melting)
            {
                Check.Near(1.0 - m.spoon.progress / 0.2 * 0.18, chunk.scale, 1e-4, chunk.name + " shrunk as the chocolate melted");
                Check.That(chunk.scale < 0.2F && chunk.fading, chunk.name + " fading");
            }
            // Melted: further frames change nothing.
            float done = m.spoon.progress;
            SceneFinger.Move(OnCircle(angle + 10F));
            Check.Equal(done, m.spoon.progress, "melted: stirring is over");
            SceneFinger.Up(OnCircle(angle + 10F));
            ChocolateKit.Clear();
        }

        [Case]
        static void ReleasingTheSpoonStopsTheLoop()
        {
            Melting m = MakeMelting();
            m.spoon.EnableCollider();
            SceneFinger.Down(ChocolateKit.PixelOf(m.spoon.transform.position));
            SceneFinger.Move(OnCircle(10F));
            AudioSource loop = m.pot.transform.FindChild(GameNamesChocolate.Children.StirLoop).audio;
            AudioSource stir = m.pot.transform.FindChild(GameNamesChocolate.Children.StirSound).audio;
            Check.That(loop.isPlaying && stir.isPlaying, "loop and stir sound while stirring");
            SceneFinger.Up(OnCircle(10F));
            Check.That(!m.spoon.stirring && !loop.isPlaying, "released: the loop stops");
            float progress = m.spoon.progress;
            SceneFinger.Move(OnCircle(40F));
            Check.Equal(progress, m.spoon.progress, "no stirring after the release");
            ChocolateKit.Clear();
        }

        [Case]
        static void AChunkFadesForASecondOnceSmall()
        {
            Melting m = MakeMelting();
            MeltingChunk chunk = m.melting[0];
            chunk.scale = 0.2F;
            chunk.ShrinkStep();
            Check.That(chunk.fading, "below 0.2: fading");
            Stepper.Step(32);
            Check.Near(0.5, chunk.sprite.color.a, 0.02, "half way");
            Stepper.Step(40);
            float last = chunk.sprite.color.a;
            Check.That(last > 0F && last < 0.05F, "the last alpha set stays: " + last);
            Stepper.Step(10);
            Check.Equal(last, chunk.sprite.color.a, "unchanged after the fade");
            ChocolateKit.Clear();
        }

        // A splash jumps once, animates, goes back; while busy it ignores jumps. Half of them jump per call.
        [Case]
        static void ABusySplashIgnoresJumpsAndHalfJumpPerCall()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            ChocolateSplash splash = ChocolateKit.Splash("Splash", new Vector3(1F, -2F, 0F));
            Stepper.Step(1);
            Vector3 start = splash.transform.position;
            Check.That(!splash.renderer.enabled, "hidden at start");
            splash.Jump(3F);
            Check.That(splash.busy && splash.renderer.enabled, "jumping, shown");
            Check.Near(3.0, splash.transform.position.x, 1e-5, "from the given x");
            splash.Jump(-3F);
            Check.Near(3.0, splash.transform.position.x, 1e-5, "a jump while jumping is ignored");
            Stepper.Step(20);
            // Cubic in: at 20/32 of the way the splash has come (20/32)^3 of the 1.5 up.
            float early = 19F / 32F, late = 20F / 32F;
            float risen = splash.transform.position.y - start.y;
            Check.That(risen >= 1.5F * early * early * early - 0.01F && risen <= 1.5F * late * late * late + 0.01F,
                       "eased in (cubic): " + risen);
            Stepper.Step(13);
            Check.Near(start.y + 1.5, splash.transform.position.y, 1e-3, "at its target");
            Check.That(splash.busy && splash.GetComponent<SpriteControl>().Animating, "animating");
            splash.Jump(-3F);
            Check.Near(3.0, splash.transform.position.x, 1e-5, "a jump while animating is ignored");
            Stepper.Step(20);
            Check.That(!splash.busy, "idle again");
            Check.Equal(start, splash.transform.position, "back at its start");
            Check.That(splash.renderer.enabled, "the renderer stays on");
            splash.Jump(-1F);
            Check.That(splash.busy, "a new jump once idle");
            ChocolateKit.Clear();

            // SplashAt over 20 idle splashes, seeded: each jumps on a draw of 0.
            ChocolateKit.Stage();
            GameObject pot = ChocolateKit.Pot("DipPot", 2, new Vector3(0F, -4F, 1F)).gameObject;
            var splashes = new List<ChocolateSplash>();
            for (int i = 0; i < 200; ++i)
                splashes.Add(ChocolateKit.Splash("Splash" + i, new Vector3(0F, -2F, 0F)));
            Stepper.Step(1);
            pot.GetComponent<ChocolatePotBehavior>().SplashAt(1F);
            int jumped = 0;
            foreach (ChocolateSplash each in splashes)
                if (each.busy)
                {
                    ++jumped;
                    Check.Near(-1.0, each.transform.position.x, 1e-5, "2 left of the skewer");
                }
            Check.That(jumped > 70 && jumped < 130, "about half jump: " + jumped);
            ChocolateKit.Clear();
        }
    }
}
