using HalvoEngine;

namespace HalvoCases
{
    // One finger fed to the stepper, one frame each, at the main camera's pixels.
    public static class SceneFinger
    {
        // The pixel of a world point's x and y on the main camera's screen.
        public static Vector2 PixelOf(Vector3 at)
        {
            Vector3 screen = Camera.main.WorldToScreenPoint(at);
            return new Vector2(screen.x, screen.y);
        }

        public static void Down(Vector2 at) { Stepper.Touch(0, TouchPhase.Began, at); Stepper.Step(1); }
        public static void Move(Vector2 to) { Stepper.Touch(0, TouchPhase.Moved, to); Stepper.Step(1); }
        public static void Hold(Vector2 at) { Stepper.Touch(0, TouchPhase.Stationary, at); Stepper.Step(1); }
        public static void Up(Vector2 at) { Stepper.Touch(0, TouchPhase.Ended, at); Stepper.Step(1); }
    }

    // Sounds and legacy clips a scene's scripts ask for by name.
    public static class SceneClips
    {
        public static AudioClip Clip(string name, float seconds = 1F)
        {
            return AudioClip.Create(name, (int)(seconds * 8000), 1, 8000, false, false);
        }

        // A clip that holds the object where it is.
        static AnimationClip Still()
        {
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.Linear(0, 0, 1, 0));
            return clip;
        }

        // An object with an Animation holding one-second clips of those names.
        public static HalvoEngine.Animation Animated(GameObject holder, params string[] clips)
        {
            var animation = holder.AddComponent("Animation") as HalvoEngine.Animation;
            animation.playAutomatically = false;
            foreach (string clip in clips)
                animation.AddClip(Still(), clip);
            return animation;
        }
    }
}
