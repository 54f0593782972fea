using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Pizza
{
    // The spreading tool and the game's steps from the full spread to the result overlay.
    public static class PizzaSpread
    {
        static int Blobs(PizzaFixture f)
        {
            return f.pizza.GetComponentsInChildren<SpreadBlob>().Length;
        }

        // With no ingredients, and with the one ingredient placed before the spread is full, the same steps
        // follow the 151st blob: the tool goes, the blobs go a frame later with the pizza's animation, the
        // celebration, and 3 s after it the overlay in variant 1 with the game camera off.
        [Case]
        static void TheFullSpreadLeadsToTheOverlay()
        {
            foreach (bool early in new[] { false, true })
            {
                string label = early ? "an ingredient placed early: " : "no ingredients: ";
                PizzaKit.Clear(63);
                PizzaFixture f = early ? new PizzaFixture(1) : new PizzaFixture();
                if (early)
                {
                    f.DragIngredient(f.ingredients[0], new Vector3(0.5F, 1.0F, 0F));
                    Check.That(f.ingredients[0].placed, label + "placed while spreading");
                    Check.Equal(0, f.controller.remaining.Count, label + "counted at once");
                    Check.Equal(PizzaGameController.Spreading, f.controller.state, label + "still spreading");
                }
                PizzaKit.TakeLog();
                f.PressTool();
                string pressLog = PizzaKit.TakeLog();
                Check.Equal(1, PizzaKit.Requests(pressLog, "Sound0"), label + "the first press's sound");
                Check.Equal(1, PizzaKit.Requests(pressLog, "Sound1"), label + "the character reacts and holds");
                Check.That(f.tool.detached && f.tool.transform.parent == null, label + "out of the character's hand");
                Check.That(f.character.idleHeld, label + "the character holds its idle");
                SpriteControl toolSprite = f.tool.GetComponent<SpriteControl>();
                Check.That(toolSprite.CurrentAnimation != null && toolSprite.CurrentAnimation.index == 0, label + "the tool animates");

                List<Vector3> rows = PizzaFixture.Rows();
                int next = 0;
                while (f.tool.blobs.Count < PizzaDragItem.FullAbove && next < rows.Count)
                    f.DragTipOver(new[] { rows[next++] });
                Check.Equal(150, f.tool.blobs.Count, label + "150 blobs");
                Check.That(!f.tool.IsFull() && !f.tool.full, label + "150 do not fill it");
                Check.Equal(PizzaGameController.Spreading, f.controller.state, label + "spreading on");
                f.DragTipOver(new[] { rows[next++] });
                Check.Equal(151, f.tool.blobs.Count, label + "the 151st blob");
                Check.That(f.tool.IsFull() && f.tool.full, label + "full");
                Check.Equal(151, Blobs(f), label + "every blob on the pizza");
                // The main camera goes off with the game: the finger is lifted where it stands.
                Vector2 lastPixel = SceneFinger.PixelOf(rows[next - 1] - PizzaFixture.TipOffset);

                // The frame of the fill may already have taken the controller's step: states from it on.
                var states = new List<int>();
                var toolGone = new List<bool>();
                var blobsLeft = new List<int>();
                float celebrationTime = -1F;
                states.Add(f.controller.state);
                toolGone.Add(f.tool == null);
                blobsLeft.Add(Blobs(f));
                for (int frame = 0; frame < 5; ++frame)
                {
                    Stepper.Step(1);
                    if (f.controller.state == PizzaGameController.WaitingForEnd && celebrationTime < 0F)
                        celebrationTime = Time.time;
                    states.Add(f.controller.state);
                    toolGone.Add(f.tool == null);
                    blobsLeft.Add(Blobs(f));
                }
                int first = states.IndexOf(PizzaGameController.SpreadFinished);
                Check.That(first == 0 || first == 1, label + "state 1 at the fill or the frame after: " + first);
                Check.Equal("1,2,3,4", string.Join(",", states.GetRange(first, 4).ConvertAll(s => s.ToString()).ToArray()),
                            label + "one state a frame");
                // Destroyed at the end of their frames: the tool after the state-1 frame, the blobs after state 2's.
                Check.That(toolGone[first] && blobsLeft[first] == 151, label + "the tool goes, the blobs stay");
                Check.Equal(0, blobsLeft[first + 1], label + "the blobs go a frame later");
                Check.That(f.pizzaSprite.CurrentAnimation != null && f.pizzaSprite.CurrentAnimation.index == 0,
                           label + "the pizza's animation 0");
                Check.That(f.helperClips.IsPlaying(GameNamesFoundations.Clips.SecondClip), label + "the helper's second clip");
                string log = PizzaKit.TakeLog();
                Check.Equal("Sound3,Sound3,Sound3,Sound15,Sound15", PizzaKit.RequestOrder(log).Replace("Sound2,", ""),
                            label + "the end's sounds: spread done, first clip, second clip, last placed, celebration");

                // FinishGame 3 s after the celebration's frame, not before.
                Check.That(celebrationTime > 0F, label + "the celebration's frame");
                while (f.gameCamera.enabled && Time.time < celebrationTime + 4F)
                    Stepper.Step(1);
                float after = Time.time - celebrationTime;
                Check.That(after >= 3F - 1e-4F && after < 3F + 1F / 64F + 1e-4F, label + "the overlay 3 s after: " + after);
                Check.That(!f.gameCamera.enabled, label + "the game camera off");
                Check.That(f.overlayCamera.enabled, label + "the overlay camera on");
                Check.That(InputDispatcher.RayCamera == f.overlayCamera, label + "presses through the overlay's view");
                Check.That(f.countdown.enabled, label + "the countdown enabled");
                Check.Equal(1, f.countdown.resultVariant, label + "variant 1");
                Check.That(f.overlay == f.controller.overlay, label + "the overlay found");
                SceneFinger.Up(lastPixel);
            }
            PizzaKit.Clear(63);
        }

        // A blob needs a tip step above 0.1 and no blob within 0.2; the step point moves on even where no blob
        // goes, stands still with the pointer and is forgotten at the release; outside the inner area none.
        [Case]
        static void BlobsNeedAStepAndRoom()
        {
            PizzaKit.Clear(64);
            var f = new PizzaFixture();
            f.PressTool();
            f.DragTipOver(new[] { new Vector3(-1F, -1F, 0F), new Vector3(0F, 0F, 0F) });
            int n = f.tool.blobs.Count;
            Check.That(f.tool.dragging && f.tool.pickedUp, "the tool is dragged");
            Check.That(n >= 1, "a blob at the centre");
            Vector3 centre = f.tool.blobs[n - 1].transform.position;
            Check.Near(PizzaFixture.BlobZ, centre.z, 1e-5, "at the prefab's z");
            Check.That(centre.x > -0.01F && centre.x < 0.01F && centre.y > -0.01F && centre.y < 0.01F, "where the tip is");

            var steps = new[] {
                // tip x, blobs after, what it shows
                new { x = 0F, blobs = n, what = "a still pointer" },
                new { x = 0.09F, blobs = n, what = "a step of 0.09" },
                new { x = 0.15F, blobs = n, what = "a step above 0.1 within 0.2 of a blob" },
                new { x = 0.24F, blobs = n, what = "0.09 from the moved step point" },
                new { x = 0.27F, blobs = n + 1, what = "0.12 on, 0.27 from the blob" },
                new { x = 1.9F, blobs = n + 1, what = "outside the inner area" },
            };
            foreach (var step in steps)
            {
                f.DragTipOver(new[] { new Vector3(step.x, 0F, 0F), new Vector3(step.x, 0F, 0F) });
                Check.Equal(step.blobs, f.tool.blobs.Count, step.what);
            }
            Check.That(f.tool.lastBlobPoint != Vector3.zero, "a step point while dragging");
            SceneFinger.Up(SceneFinger.PixelOf(f.tool.transform.position));
            Check.That(!f.tool.dragging && f.tool.lastBlobPoint == Vector3.zero, "the release forgets the step point");

            // The nearness test itself, about the centre blob.
            foreach (var probe in new[] { new { dx = 0.19F, near = true }, new { dx = 0.1999F, near = true },
                                          new { dx = 0.2001F, near = false }, new { dx = 0.5F, near = false } })
                Check.Equal(probe.near, f.tool.IsNearExistingBlob(centre + new Vector3(0F, -probe.dx, 0F)), "near at " + probe.dx);
            PizzaKit.Clear(64);
        }

        // The spreading sound waits while the effects source plays anything; a silent source takes it at once.
        [Case]
        static void TheSpreadSoundWaitsForTheEffectsSource()
        {
            PizzaKit.Clear(65);
            var f = new PizzaFixture(new[] { SceneClips.Clip("Sound3", 30F) });
            f.PressTool();
            f.sound.Play(SoundBehavior.SoundEnum.Sound3);
            Check.That(f.sound.IsPlaying(), "the effects source plays");
            PizzaKit.TakeLog();
            List<Vector3> rows = PizzaFixture.Rows();
            f.DragTipOver(rows.GetRange(0, 5));
            int placed = f.tool.blobs.Count;
            Check.That(placed >= 4, "blobs went down: " + placed);
            Check.Equal(0, PizzaKit.Requests(PizzaKit.TakeLog(), "Sound2"), "no spreading sound while another plays");
            f.sound.Stop();
            f.DragTipOver(rows.GetRange(5, 3));
            // Without a clip the source stays silent, so each blob asks again.
            Check.Equal(3, PizzaKit.Requests(PizzaKit.TakeLog(), "Sound2"), "a sound per blob on a silent source");
            PizzaKit.TakeLog();
            f.PressTool();
            Check.Equal(0, PizzaKit.Requests(PizzaKit.TakeLog(), "Sound0"), "a later press is silent");
            SceneFinger.Up(SceneFinger.PixelOf(f.tool.transform.position));
            PizzaKit.Clear(65);
        }
    }
}
