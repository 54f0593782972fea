using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // Showing the result overlay: its camera and GUI layer come on together, presses go through its view
    // from then on, and the countdown starts with the variant handed over.
    public static class OverlayShow
    {
        [Case]
        static void PressesGoThroughTheOverlaysViewOnlyOnceItShows()
        {
            MiniGameKit.Clear();
            OverlayKit kit = OverlayKit.Start();
            PressCounter scene = OverlayKit.Pressable("Scene thing", Vector3.zero);
            PressCounter shown = OverlayKit.Pressable("Overlay thing", OverlayKit.OverlayAt);
            GUILayer layer = kit.overlayCamera.GetComponent<GUILayer>();
            Stepper.Step(1);
            Check.That(!kit.overlayCamera.enabled && !layer.enabled, "hidden: camera and layer off");
            Check.That(!kit.countdown.enabled, "hidden: the countdown waits");

            SceneFinger.Down(OverlayKit.Centre);
            SceneFinger.Up(OverlayKit.Centre);
            Check.Equal(1, scene.presses, "hidden: the scene's camera casts the ray");
            Check.Equal(0, shown.presses, "hidden: nothing of the overlay is hit");

            kit.overlay.Show(0);
            Stepper.Step(1);
            Check.That(kit.overlayCamera.enabled && layer.enabled, "shown: camera and layer on");
            Check.That(InputDispatcher.RayCamera == kit.overlayCamera, "shown: the overlay's camera casts the rays");
            Check.That(kit.countdown.enabled && kit.countdown.resultVariant == 0, "shown: the countdown runs variant 0");
            SceneFinger.Down(OverlayKit.Centre);
            SceneFinger.Up(OverlayKit.Centre);
            Check.Equal(1, scene.presses, "shown: the scene is not hit");
            Check.Equal(1, shown.presses, "shown: the overlay is hit");

            kit.overlay.Show(1);
            Stepper.Step(1);
            Check.That(kit.overlayCamera.enabled && layer.enabled && InputDispatcher.RayCamera == kit.overlayCamera,
                       "twice: the same camera on");
            Check.Equal(1, kit.countdown.resultVariant, "twice: the newer variant");
            kit.overlay.SetCameraActive(kit.overlayCamera.gameObject, false);
            Check.That(!kit.overlayCamera.enabled && !layer.enabled, "switched off: camera and layer off");
            MiniGameKit.Clear();
        }

        [Case]
        static void TheVariantPicksTheDishShown()
        {
            var rows = new[]
            {
                new { variant = 0, zero = true, one = false },
                new { variant = 1, zero = false, one = true },
                new { variant = 2, zero = false, one = false },
                new { variant = -1, zero = false, one = false },
            };
            foreach (var row in rows)
            {
                string label = "variant " + row.variant + ": ";
                MiniGameKit.Clear();
                OverlayKit kit = OverlayKit.Start();
                kit.overlay.Show(row.variant);
                Stepper.Step(1);
                Check.Equal(row.zero, kit.dishZero.renderer.enabled, label + "the variant-0 dish (" + kit.dishZero.name + ")");
                Check.Equal(row.one, kit.dishOne.renderer.enabled, label + "the variant-1 dish (" + kit.dishOne.name + ")");
                Check.That(!kit.light.enabled, label + "the machine waits, its light off");
                // With no dish shown, the stages have no sprite to set: only the steam follows them.
                kit.display.SetPhase(1);
                Check.Equal(1, kit.display.phase, label + "the stage kept");
                Check.That(ParticleHost.Emits(kit.steam), label + "steam at stage 1");
                kit.display.SetPhase(7);
                Check.Equal(7, kit.display.phase, label + "an unknown stage kept");
                Check.That(ParticleHost.Emits(kit.steam), label + "an unknown stage changes nothing else");
                kit.display.SetPhase(0);
                Check.That(!ParticleHost.Emits(kit.steam), label + "no steam at stage 0");
                MiniGameKit.Clear();
            }
        }
    }
}
