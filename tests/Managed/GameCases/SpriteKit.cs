using System;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases
{
    // The least a concrete mesh sprite needs: no animations.
    public class PlainSprite : SpriteRoot
    {
        public override void PlayAnimationByIndex(int index)
        {
        }

        public override int GetAnimationIndex(string name)
        {
            return -1;
        }

        public override Vector2 GetDefaultPixelSize(Func<string, string> pathFromGuid, Func<string, Texture2D> loadTexture)
        {
            return Vector2.zero;
        }
    }

    // An animated sprite that joins the animation timer when it plays and notes the steps it is given.
    public class TimedSprite : SpriteBase
    {
        public readonly List<float> steps = new List<float>();
        public int plays;
        public bool leaveOnStep;
        public ITimedSprite dropOnStep;

        public override void PlayAnimationByIndex(int index)
        {
            PlayAnimation(index);
        }

        public override int GetAnimationIndex(string name)
        {
            return -1;
        }

        public override Vector2 GetDefaultPixelSize(Func<string, string> pathFromGuid, Func<string, Texture2D> loadTexture)
        {
            return Vector2.zero;
        }

        public override void StopTimedAnimation()
        {
            SpriteAnimationTimer.Unregister(this);
            animating = false;
        }

        public override void StartTimedAnimation()
        {
            SpriteAnimationTimer.Register(this);
            animating = true;
        }

        public override void PlayAnimation(int index)
        {
            ++plays;
            currentAnimIndex = index;
            if (!animating)
                StartTimedAnimation();
        }

        public override void StopAnimation()
        {
            StopTimedAnimation();
        }

        public override bool StepAnimation(float elapsed)
        {
            steps.Add(elapsed);
            if (dropOnStep != null)
                SpriteAnimationTimer.Unregister(dropOnStep);
            if (leaveOnStep)
                SpriteAnimationTimer.Unregister(this);
            return true;
        }
    }

    // A sprite class that plays nothing.
    public class StillSprite : SpriteBase
    {
        public override void PlayAnimationByIndex(int index)
        {
        }

        public override int GetAnimationIndex(string name)
        {
            return -1;
        }

        public override Vector2 GetDefaultPixelSize(Func<string, string> pathFromGuid, Func<string, Texture2D> loadTexture)
        {
            return Vector2.zero;
        }

        public override void StopTimedAnimation()
        {
            SpriteAnimationTimer.Unregister(this);
            animating = false;
        }

        public override void StartTimedAnimation()
        {
            SpriteAnimationTimer.Register(this);
            animating = true;
        }
    }

    public static class SpriteKit
    {
        public static string Text(Vector3 v)
        {
            return "(" + Round(v.x) + ", " + Round(v.y) + ", " + Round(v.z) + ")";
        }

        public static string Text(Vector2 v)
        {
            return "(" + Round(v.x) + ", " + Round(v.y) + ")";
        }

        static string Round(float value)
        {
            double rounded = Math.Round(value, 4);
            return (rounded == 0.0 ? 0.0 : rounded).ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        public static string Join(Vector3[] points)
        {
            var parts = new string[points != null ? points.Length : 0];
            for (int i = 0; i < parts.Length; ++i)
                parts[i] = Text(points[i]);
            return string.Join(" ", parts);
        }

        public static string Join(Vector2[] points)
        {
            var parts = new string[points != null ? points.Length : 0];
            for (int i = 0; i < parts.Length; ++i)
                parts[i] = Text(points[i]);
            return string.Join(" ", parts);
        }

        // A standalone sprite woken on a new object, its mesh object set up.
        public static T Make<T>(string name) where T : SpriteRoot
        {
            var holder = new GameObject(name);
            T sprite = holder.AddComponent<T>();
            sprite.Init();
            return sprite;
        }

        public static Mesh MeshOf(SpriteRoot sprite)
        {
            return sprite.GetComponent<MeshFilter>().sharedMesh;
        }
    }
}
