using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Animation
{
    // The Animation component and its states as scripts see them: state lookups and their one managed
    // object, the enumerator, the overload defaults, culling properties and posing from a clip.
    public static class AnimationComponent
    {
        static AnimationClip Moving(float to)
        {
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, to));
            return clip;
        }

        static HalvoEngine.Animation Animated(string name, out GameObject gameObject, params string[] clips)
        {
            gameObject = new GameObject(name);
            var animation = gameObject.AddComponent("Animation") as HalvoEngine.Animation;
            for (int i = 0; i < clips.Length; ++i)
                animation.AddClip(Moving(i + 1), clips[i]);
            return animation;
        }

        static void ExpectOutOfBounds(System.Collections.IEnumerator states, int index)
        {
            try
            {
                object state = states.Current;
                Check.Fail("index " + index + " passed: " + Check.Show(state));
            }
            catch (Exception e)
            {
                Check.Equal("HalvoException", e.GetType().Name, "index " + index + ": the exception");
                Check.Equal("Animation State out of bounds!", e.Message, "index " + index + ": the message");
            }
        }

        [Case]
        static void StatesByNameIndexAndEnumerator()
        {
            GameObject gameObject;
            var animation = Animated("states", out gameObject, "a", "b", "c");
            if (!Check.NotNull(animation, "the component"))
                return;
            Check.Equal(3, animation.GetClipCount(), "clips");
            System.Collections.IEnumerator states = animation.GetEnumerator();
            ExpectOutOfBounds(states, -1);
            Check.That(states.MoveNext(), "the first state");
            Check.That(ReferenceEquals(states.Current, states.Current), "by index: the same object");
            Check.That(states.MoveNext() && states.MoveNext() && !states.MoveNext(), "three states");
            ExpectOutOfBounds(states, 3);
            Check.That(!states.MoveNext(), "past the end it stays false");
            AnimationState first = animation["a"];
            Check.That(first != null, "a state by name");
            Check.That(ReferenceEquals(first, animation["a"]), "asked twice: the same object");
            Check.Equal("a", first.name, "its name");
            Check.That(first.clip != null, "its clip");
            int count = 0;
            foreach (AnimationState state in animation)
            {
                Check.That(state != null, "an enumerated state");
                ++count;
            }
            Check.Equal(3, count, "three clips enumerate as three states");
            Check.Null(animation["none"], "no such state");
            Check.Null(animation.GetClip("none"), "no such clip");
            Check.That(animation.GetClip("b") != null, "the clip of b");
            HalvoEngine.Object.DestroyImmediate(animation);
            Check.Throws<NullReferenceException>(delegate { first.speed = 1; }, "a state of a destroyed component");
            Check.That(first == null, "reads as null");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }

        [Case]
        static void PlayingAndItsDefaults()
        {
            GameObject one;
            GameObject two;
            var a = Animated("one", out one, "walk", "run");
            var b = Animated("two", out two, "walk", "run");
            Check.That(a.Play("walk"), "Play answers true");
            Check.That(a.isPlaying && a.IsPlaying("walk") && !a.IsPlaying("run"), "walk plays");
            b.Play("walk");
            a.CrossFade("run");
            b.CrossFade("run", 0.3f);
            Check.That(a.IsPlaying("run") && b.IsPlaying("run"), "both fade run in");
            // One step a third of the way into a 0.3 s fade: the same weights on both.
            Host.AdvanceAnimation(a, 0.1f);
            Host.AdvanceAnimation(b, 0.1f);
            Check.Near(1.0 / 3.0, Host.AnimationWeight(a, "run"), 1e-4, "run fades in over 0.3 s");
            Check.Near(2.0 / 3.0, Host.AnimationWeight(a, "walk"), 1e-4, "walk fades out over 0.3 s");
            Check.Near(Host.AnimationWeight(b, "run"), Host.AnimationWeight(a, "run"), 1e-6, "run: the same weight as the explicit 0.3");
            Check.Near(Host.AnimationWeight(b, "walk"), Host.AnimationWeight(a, "walk"), 1e-6, "walk: the same weight as the explicit 0.3");
            Host.StartCapture();
            Check.That(a.Play("nothing"), "an unknown name still answers true");
            Check.Null(a.PlayQueued("nothing"), "queued forms answer null");
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("The animation state nothing could not be played because it couldn't be found!"),
                       "the error: " + Check.Show(log));
            AnimationState queued = a.PlayQueued("walk", QueueMode.PlayNow);
            Check.That(queued != null && queued.name == "walk - Queued Clone", "the clone");
            Check.That(a.IsPlaying("walk"), "walk plays through its clone");
            a.Stop();
            Check.That(!a.isPlaying, "stopped");
            a.Sample();
            a.SyncLayer(1);
            a.SyncLayer(1);
            HalvoEngine.Object.DestroyImmediate(one);
            HalvoEngine.Object.DestroyImmediate(two);
        }

        [Case]
        static void CullingProperties()
        {
            GameObject gameObject;
            var animation = Animated("culling", out gameObject, "a");
            Check.Equal(AnimationCullingType.AlwaysAnimate, animation.cullingType, "the default");
            animation.animateOnlyIfVisible = true;
            Check.Equal(AnimationCullingType.BasedOnRenderers, animation.cullingType, "only if visible");
            animation.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            Check.Equal(AnimationCullingType.BasedOnUserBounds, animation.cullingType, "bounds set: type 3");
            Check.That(!animation.animateOnlyIfVisible, "no longer only if visible");
            Check.Equal(new Vector3(1, 2, 3), animation.localBounds.center, "the centre");
            animation.animateOnlyIfVisible = false;
            Check.Equal(AnimationCullingType.AlwaysAnimate, animation.cullingType, "false gives type 0");
            Check.Equal(Vector3.zero, animation.localBounds.extents, "type 0: zero bounds");
            animation.wrapMode = WrapMode.Loop;
            Check.Equal(WrapMode.Loop, animation.wrapMode, "wrap mode");
            animation.animatePhysics = true;
            Check.That(animation.animatePhysics, "animate physics");
            animation.playAutomatically = false;
            Check.That(!animation.playAutomatically, "play automatically");
            AnimationClip clip = animation.GetClip("a");
            animation.clip = clip;
            Check.That(animation.clip == clip, "the default clip");
            Check.That(animation.Play(), "the default clip plays");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }

        [Case]
        static void SamplingAClip()
        {
            var gameObject = new GameObject("posed");
            var animation = gameObject.AddComponent("Animation") as HalvoEngine.Animation;
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, 2, 4));
            clip.SetCurve("", typeof(Transform), "localScale.x", new AnimationCurve(new Keyframe(0, 9, 0, 0)));
            clip.SetCurve("", typeof(HalvoEngine.Animation), "m_PlayAutomatically", AnimationCurve.Linear(0, 0.002f, 1, 0.002f));
            gameObject.transform.localPosition = new Vector3(0, 0, 5);
            animation.playAutomatically = false;
            gameObject.SampleAnimation(clip, 1);
            Check.Near(2, gameObject.transform.localPosition.y, 1e-5, "the curve at 1");
            Check.Near(1, gameObject.transform.localScale.x, 1e-5, "a one-key curve is not sampled");
            Check.That(animation.playAutomatically, "0.002 switches a bool on");
            clip.SetCurve("", typeof(HalvoEngine.Animation), "m_PlayAutomatically", AnimationCurve.Linear(0, 0.0005f, 1, 0.0005f));
            gameObject.SampleAnimation(clip, 1);
            Check.That(!animation.playAutomatically, "0.0005 switches it off");

            var still = new AnimationClip();
            var zero = AnimationCurve.Linear(0, 0, 1, 0);
            still.SetCurve("", typeof(Transform), "localRotation.x", zero);
            still.SetCurve("", typeof(Transform), "localRotation.y", zero);
            still.SetCurve("", typeof(Transform), "localRotation.z", zero);
            still.SetCurve("", typeof(Transform), "localRotation.w", zero);
            gameObject.transform.localRotation = new Quaternion(0, 1, 0, 0);
            gameObject.SampleAnimation(still, 0.5f);
            Check.Near(1, gameObject.transform.localRotation.w, 1e-5, "a zero-length rotation writes the identity");
            HalvoEngine.Object.DestroyImmediate(gameObject);
        }
    }
}
