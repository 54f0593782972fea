using System.Runtime.CompilerServices;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // A state's speed and time read natively (tests/Managed/TweenCases/ManagedTweenToolsCaseHost.cpp):
    // scripts can only set them.
    public static class AnimationStates
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Speed(AnimationState state);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double Time(AnimationState state);
    }

    // The animation tools on a legacy animation with two states, whose clips move the object 2 units a
    // second.
    public static class TweenAnimationTools
    {
        static HalvoEngine.Animation Animated(GameObject owner)
        {
            var animation = owner.AddComponent("Animation") as HalvoEngine.Animation;
            foreach (string name in new[] { "walk", "wave" })
            {
                var clip = new AnimationClip();
                clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 4));
                animation.AddClip(clip, name);
            }
            animation.clip = animation.GetClip("walk");
            return animation;
        }

        static void Speeds(HalvoEngine.Animation animation, float walk, float wave, string label)
        {
            Check.Equal(walk, AnimationStates.Speed(animation["walk"]), label + ": walk");
            Check.Equal(wave, AnimationStates.Speed(animation["wave"]), label + ": wave");
        }

        [Case]
        static void SpeedsByNameAllButNamedAndAll()
        {
            GameObject owner = Object("owner");
            HalvoEngine.Animation animation = Animated(owner);
            AnimationTools.SetSpeed(animation, 2F);
            Speeds(animation, 2F, 2F, "every state");
            AnimationTools.SetSpeedByName(animation, 0.5F, "walk", true);
            Speeds(animation, 2F, 0.5F, "all but the named");
            AnimationTools.SetSpeed(animation, 4F, "walk");
            Speeds(animation, 4F, 0.5F, "the named only");
            AnimationTools.SetSpeedByName(animation, 1F, "WAVE", false);
            Speeds(animation, 4F, 0.5F, "names compare exactly");
            Clear(owner);
        }

        [Case]
        static void PosesStopAndPlaysRunAtSpeedOne()
        {
            GameObject owner = Object("owner");
            HalvoEngine.Animation animation = Animated(owner);
            AnimationTools.PoseAtNormalizedTime(animation, 0.5F);
            Check.That(!animation.isPlaying, "the pose ends stopped");
            Check.Near(2.0, owner.transform.localPosition.x, 1e-4, "with the pose at half the clip sampled");
            animation.Play();
            AnimationTools.PoseAtTime(animation, 0.5F);
            Check.That(!animation.isPlaying, "a playing animation ends stopped too");
            Check.Near(1.0, owner.transform.localPosition.x, 1e-4, "the pose at 0.5 s");
            AnimationTools.ShowLastFrame(animation);
            Check.Near(4.0, owner.transform.localPosition.x, 1e-4, "the last frame");

            AnimationTools.SetSpeed(animation, 2F);
            AnimationTools.PlayFromTime(animation, 1F);
            Check.That(animation.isPlaying, "playing");
            Check.Near(2.0, owner.transform.localPosition.x, 1e-4, "from 1 s");
            Check.Near(1.0, AnimationStates.Time(animation["walk"]), 1e-6, "its time");
            Speeds(animation, 1F, 1F, "from a time");
            AnimationTools.SetSpeed(animation, 2F);
            AnimationTools.PlayFromNormalizedTime(animation, 0.25F);
            Check.That(animation.isPlaying, "playing again");
            Check.Near(1.0, owner.transform.localPosition.x, 1e-4, "from a quarter");
            Speeds(animation, 1F, 1F, "from a normalized time");
            Clear(owner);
        }
    }
}
