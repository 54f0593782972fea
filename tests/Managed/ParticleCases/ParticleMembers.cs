using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Particles
{
    // The legacy particle members as scripts use them: bursts, emission switches and bounds, clearing, and
    // the animator's five colours.
    public static class ParticleMembers
    {
        static GameObject Fountain(string name, out ParticleEmitter emitter)
        {
            var gameObject = new GameObject(name);
            emitter = gameObject.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            return gameObject;
        }

        [Case]
        static void BurstsAndClearing()
        {
            ParticleEmitter emitter;
            GameObject gameObject = Fountain("bursts", out emitter);
            if (!Check.NotNull(emitter, "the ellipsoid emitter as a ParticleEmitter"))
                return;
            Check.That(gameObject.particleEmitter == emitter, "the game object's shortcut");
            Check.Equal(50F, emitter.minEmission, "default minEmission");
            Check.Equal(50F, emitter.maxEmission, "default maxEmission");
            emitter.Emit(7);
            Check.Equal(7, ParticleHost.Count(emitter), "Emit(7)");
            emitter.Emit(0);
            emitter.Emit(-1);
            emitter.Emit(int.MinValue);
            Check.Equal(7, ParticleHost.Count(emitter), "zero and negative counts emit nothing");
            emitter.Emit(20000);
            Check.Equal(16250, ParticleHost.Count(emitter), "the cap");
            emitter.ClearParticles();
            Check.Equal(0, ParticleHost.Count(emitter), "cleared");
            emitter.emit = false;
            Check.That(!ParticleHost.Emits(emitter), "emit off");
            emitter.emit = true;
            Check.That(ParticleHost.Emits(emitter), "emit on");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }

        [Case]
        static void EmitWithoutACountDrawsBetweenTheBounds()
        {
            ParticleEmitter emitter;
            GameObject gameObject = Fountain("random", out emitter);
            ParticleHost.SetEmission(emitter, 2F, 5F);
            Check.Equal(2F, emitter.minEmission, "minEmission");
            Check.Equal(5F, emitter.maxEmission, "maxEmission");
            bool sawLow = false;
            for (int i = 0; i < 200; ++i)
            {
                emitter.ClearParticles();
                emitter.Emit();
                int count = ParticleHost.Count(emitter);
                // Random.Range(2, 5) truncated: 2, 3 or 4 (5 only for a draw of exactly 5).
                if (!Check.That(count >= 2 && count <= 5, "burst " + i + " of " + count))
                    break;
                sawLow = sawLow || count == 2;
            }
            Check.That(sawLow, "some bursts of 2");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }

        [Case]
        static void ColorAnimationNeedsFiveColours()
        {
            var gameObject = new GameObject("colours");
            var animator = gameObject.AddComponent("ParticleAnimator") as ParticleAnimator;
            if (!Check.NotNull(animator, "the animator"))
                return;
            Color[] keys = animator.colorAnimation;
            Check.Equal(5, keys.Length, "five keys");
            Check.Equal(10F / 255F, keys[0].a, "the first key fades in");
            try
            {
                animator.colorAnimation = new Color[4];
                Check.Fail("four colours were taken");
            }
            catch (HalvoException e)
            {
                Check.Equal(" Array needs to contain exactly 5 Colors for colorAnimation.", e.Message, "four colours");
            }
            try
            {
                animator.colorAnimation = null;
                Check.Fail("null was taken");
            }
            catch (Exception e)
            {
                Check.That(e.Message.Contains("(null)"), "null raises (null): " + e.GetType().Name + " " + e.Message);
            }
            Check.Equal(10F / 255F, animator.colorAnimation[0].a, "refused sets change nothing");
            var set = new Color[5];
            for (int i = 0; i < 5; ++i)
                set[i] = new Color(0.5F, 0F, 1F, 2F);
            animator.colorAnimation = set;
            Color read = animator.colorAnimation[3];
            Check.Equal(128F / 255F, read.r, "0.5 rounds to 128");
            Check.Equal(0F, read.g, "0");
            Check.Equal(1F, read.b, "1");
            Check.Equal(1F, read.a, "2 clamps to 1");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }
    }
}
