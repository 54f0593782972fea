using HalvoEngine;

namespace HalvoCases
{
    // On-screen sticks for the game cases, and fingers fed to the stepper.
    public static class Fingers
    {
        // A stick whose picture rests at the inset (screen pixels), started by one stepped frame.
        public static ScreenStick MakeStick(string name, Rect inset, bool touchPad = false)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            // Placed by its inset alone: a GUI element's transform scale stretches it over the screen.
            holder.transform.localScale = new Vector3(0F, 0F, 1F);
            var picture = holder.AddComponent("GUITexture") as GUITexture;
            picture.pixelInset = inset;
            var stick = holder.AddComponent<ScreenStick>();
            stick.isTouchPad = touchPad;
            stick.touchZone = inset;
            holder.SetActive(true);
            Stepper.Step(1);
            return stick;
        }

        // Down at the point for one frame.
        public static void Down(int id, Vector2 at)
        {
            Stepper.Touch(id, TouchPhase.Began, at);
            Stepper.Step(1);
        }

        public static void Move(int id, Vector2 to)
        {
            Stepper.Touch(id, TouchPhase.Moved, to);
            Stepper.Step(1);
        }

        // Held still for that many frames.
        public static void Hold(int id, Vector2 at, int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                Stepper.Touch(id, TouchPhase.Stationary, at);
                Stepper.Step(1);
            }
        }

        public static void Up(int id, Vector2 at)
        {
            Stepper.Touch(id, TouchPhase.Ended, at);
            Stepper.Step(1);
        }
    }
}
