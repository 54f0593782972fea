using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases
{
    // A receiver of the dispatcher's messages that notes each one: who got what, for which dispatcher,
    // finger and position.
    public class TouchListener : MonoBehaviour
    {
        public static readonly List<string> journal = new List<string>();

        void Note(string message, TouchHitEvent hit)
        {
            string dispatcher = hit.dispatcher != null ? hit.dispatcher.gameObject.name : "none";
            journal.Add(gameObject.name + " " + message + " " + dispatcher + " " + hit.fingerId + " " +
                        Mathf.RoundToInt(hit.screenPosition.x) + "," + Mathf.RoundToInt(hit.screenPosition.y));
        }

        void OnPressBegan(TouchHitEvent hit) { Note("press", hit); }
        void OnPressEnded(TouchHitEvent hit) { Note("release", hit); }
        void OnPressMoved(TouchHitEvent hit) { Note("move", hit); }
        void OnPressBeganAnywhere(TouchHitEvent hit) { Note("press-anywhere", hit); }
        void OnPressEndedAnywhere(TouchHitEvent hit) { Note("release-anywhere", hit); }
    }

    // A small scene for the touch cases: a camera at z = -10 looking along +z and unit boxes with
    // dispatchers and listeners in front of it.
    public static class TouchScene
    {
        public static readonly List<GameObject> made = new List<GameObject>();

        public static Camera MakeCamera(string name, bool main = true)
        {
            // The stepper's screen size, open before the camera measures it.
            if (Screen.width != 768 || Screen.height != 1024)
                ScreenHost.Open(768, 1024);
            var holder = new GameObject(name);
            holder.transform.position = new Vector3(0F, 0F, -10F);
            var camera = holder.AddComponent("Camera") as Camera;
            if (main)
                holder.tag = "MainCamera";
            made.Add(holder);
            return camera;
        }

        public static InputDispatcher MakeTarget(string name, Vector3 at, bool receivesMoves = false)
        {
            var holder = new GameObject(name);
            holder.transform.position = at;
            holder.AddComponent<BoxCollider>();
            holder.AddComponent<TouchListener>();
            var dispatcher = holder.AddComponent<InputDispatcher>();
            dispatcher.receivesMoves = receivesMoves;
            made.Add(holder);
            return dispatcher;
        }

        public static GameObject MakeListener(string name)
        {
            var holder = new GameObject(name);
            holder.AddComponent<TouchListener>();
            made.Add(holder);
            return holder;
        }

        // The pixel of a world point through the camera.
        public static Vector2 PixelOf(Camera camera, Vector3 at)
        {
            Vector3 screen = camera.WorldToScreenPoint(at);
            return new Vector2(screen.x, screen.y);
        }

        // A frame with no input, so the stepper has opened its screen and the colliders are in the world.
        public static void Settle()
        {
            Stepper.Step(1);
            TouchListener.journal.Clear();
        }

        public static string Journal()
        {
            string text = string.Join("|", TouchListener.journal.ToArray());
            TouchListener.journal.Clear();
            return text;
        }

        public static void Clear()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
            made.Clear();
            TouchListener.journal.Clear();
            InputDispatcher.RayCamera = null;
            InputDispatcher.platformOverride = -1;
        }
    }
}
