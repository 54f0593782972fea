using HalvoEngine;

namespace HalvoBench
{
    // A sprite as small as the timer can step: it counts its steps.
    public class CountingSprite : ITimedSprite
    {
        public int steps;

        public bool StepAnimation(float elapsed)
        {
            ++steps;
            return true;
        }

        public ITimedSprite PreviousTimed { get; set; }
        public ITimedSprite NextTimed { get; set; }
    }

    // The managed halves of the sprite kit benchmarks.
    public static class SpriteKitLoops
    {
        static ITimedSprite[] sprites = new ITimedSprite[0];

        // The timer's list holds that many sprites, and the plain loop's array the same ones.
        public static int ListSprites(int count)
        {
            foreach (ITimedSprite sprite in sprites)
                SpriteAnimationTimer.Unregister(sprite);
            sprites = new ITimedSprite[count];
            for (int i = 0; i < count; ++i)
            {
                sprites[i] = new CountingSprite();
                SpriteAnimationTimer.Register(sprites[i]);
            }
            int listed = 0;
            for (ITimedSprite walk = SpriteAnimationTimer.Head; walk != null; walk = walk.NextTimed)
                ++listed;
            return listed;
        }

        public static void TimerTick()
        {
            SpriteAnimationTimer.StepListed(1F / 60F);
        }

        // The same steps through the interface over an array.
        public static void PlainTick()
        {
            ITimedSprite[] all = sprites;
            for (int i = 0; i < all.Length; ++i)
                all[i].StepAnimation(1F / 60F);
        }

        static FrameAnimation animation;
        static SPRITE_FRAME[] frames;

        public static void MakeAnimation()
        {
            frames = new SPRITE_FRAME[12];
            for (int i = 0; i < frames.Length; ++i)
            {
                frames[i] = new SPRITE_FRAME(0F);
                frames[i].uvRectangle = new Rect(i / 12F, 0F, 1F / 12F, 1F);
            }
            animation = new FrameAnimation();
            animation.SetFrames(frames);
            animation.repeatCount = -1;
            animation.pingPong = true;
        }

        // 10^6 steps of an endless ping-pong animation.
        public static float StepAnimation()
        {
            var frame = new SPRITE_FRAME(0F);
            float sum = 0F;
            for (int i = 0; i < 1000000; ++i)
            {
                animation.GetNextFrame(ref frame);
                sum += frame.uvRectangle.x;
            }
            return sum;
        }

        // The same frames copied by an index that runs to the end and back.
        public static float CopyFrames()
        {
            var frame = new SPRITE_FRAME(0F);
            float sum = 0F;
            int index = 0;
            int step = 1;
            SPRITE_FRAME[] all = frames;
            for (int i = 0; i < 1000000; ++i)
            {
                int next = index + step;
                if (next < 0 || next >= all.Length)
                {
                    step = -step;
                    next = index + step;
                }
                index = next;
                frame = all[index];
                sum += frame.uvRectangle.x;
            }
            return sum;
        }

        static InputDispatcher[] dispatchers = new InputDispatcher[0];
        static Camera camera;

        // The camera the dispatchers' rays go through, and the dispatchers the engine made, placed, the first
        // of them wanting moves; answers how many there are.
        public static int Prepare(int wanting)
        {
            var view = new GameObject("Bench camera");
            view.transform.position = new Vector3(0F, 0F, -30F);
            camera = view.AddComponent("Camera") as Camera;
            InputDispatcher.RayCamera = camera;
            // The device: touches only.
            InputDispatcher.platformOverride = 8;
            Object[] found = Object.FindObjectsOfType(typeof(InputDispatcher));
            dispatchers = new InputDispatcher[found.Length];
            // 20 x 10 boxes 1.2 apart, facing the camera.
            for (int i = 0; i < found.Length; ++i)
            {
                dispatchers[i] = (InputDispatcher)found[i];
                dispatchers[i].receivesMoves = i < wanting;
                dispatchers[i].transform.position = new Vector3(-11.4F + 1.2F * (i % 20), -5.4F + 1.2F * (i / 20), 0F);
            }
            return dispatchers.Length;
        }

        // How many of the first boxes a ray through their pixel finds.
        public static int CountHits(int wanting)
        {
            int hit = 0;
            for (int i = 0; i < wanting && i < dispatchers.Length; ++i)
            {
                RaycastHit record;
                Vector3 at = camera.WorldToScreenPoint(dispatchers[i].transform.position);
                if (Physics.Raycast(camera.ScreenPointToRay(at), out record) && record.collider.gameObject == dispatchers[i].gameObject)
                    ++hit;
            }
            return hit;
        }

        // The pixel of dispatcher i, for the fingers.
        public static float PixelX(int i)
        {
            return camera.WorldToScreenPoint(dispatchers[i].transform.position).x;
        }

        public static float PixelY(int i)
        {
            return camera.WorldToScreenPoint(dispatchers[i].transform.position).y;
        }

        public static int Dispatchers()
        {
            return dispatchers.Length;
        }

        public static int RayCasts()
        {
            return InputDispatcher.rayCasts;
        }

        // A frame of the dispatchers: the first polls the touches, the last clears the guard.
        public static void DispatchFrame()
        {
            dispatchers[0].PollInput();
            dispatchers[dispatchers.Length - 1].ClearFrameGuard();
        }

        // The same touches, each cast as a ray and nothing more.
        public static int RaycastFrame()
        {
            Touch[] touches = Input.touches;
            int hits = 0;
            RaycastHit record;
            for (int i = 0; i < touches.Length; ++i)
            {
                Vector2 at = touches[i].position;
                if (Physics.Raycast(camera.ScreenPointToRay(new Vector3(at.x, at.y, 0F)), out record, float.PositiveInfinity, -5))
                    ++hits;
            }
            return hits;
        }
    }
}
