using HalvoEngine;

namespace HalvoBench
{
    // The managed halves of the sprite control benchmark: controls on their own meshes, each advanced one
    // frame a tick by the animation timer, against a plain loop writing the same frames' rectangles into
    // the same kind of UV arrays and handing them to meshes.
    public static class SpriteControlLoops
    {
        const int FrameCount = 12;
        // Exact in binary: every tick is exactly one frame.
        const float Tick = 1F / 64F;

        static CompositeSpriteControl[] controls = new CompositeSpriteControl[0];
        static SPRITE_FRAME[] frames;
        static Mesh[] meshes = new Mesh[0];
        static Vector2[][] uvs = new Vector2[0][];
        static int[] shown = new int[0];

        static AnimationDefinition Strip()
        {
            var definition = new AnimationDefinition("Strip");
            definition.texturePaths = new string[FrameCount];
            definition.frameRecords = new SpriteFrameRecord[FrameCount];
            for (int i = 0; i < FrameCount; ++i)
            {
                definition.texturePaths[i] = "frame" + i;
                definition.frameRecords[i] = new SpriteFrameRecord();
                definition.frameRecords[i].uvRectangle = new Rect(i / (float)FrameCount, 0F, 1F / FrameCount, 1F);
            }
            definition.frameRate = 64F;
            definition.repeatCount = -1;
            return definition;
        }

        // That many playing controls in the timer's list, each woken on an inactive object with its
        // definition; answers how many the list holds.
        public static int MakeControls(int count)
        {
            AnimationDefinition strip = Strip();
            controls = new CompositeSpriteControl[count];
            for (int i = 0; i < count; ++i)
            {
                var holder = new GameObject("Control");
                holder.SetActive(false);
                CompositeSpriteControl control = holder.AddComponent<CompositeSpriteControl>();
                control.definitions = new[] {strip};
                control.width = 1F;
                control.height = 1F;
                // Anchored by a corner, a frame change moves texture coordinates only.
                control.anchor = AnchorMode.MiddleCenter;
                holder.SetActive(true);
                // The bench's script assets list no messages: the wake-up runs here.
                control.Awake();
                control.Start();
                control.PlayAnimation(0);
                controls[i] = control;
            }
            int listed = 0;
            for (ITimedSprite walk = SpriteAnimationTimer.Head; walk != null; walk = walk.NextTimed)
                ++listed;
            return listed;
        }

        // The same number of meshes, UV arrays and frame positions for the plain loop.
        public static int MakePlain(int count)
        {
            frames = new SPRITE_FRAME[FrameCount];
            for (int i = 0; i < FrameCount; ++i)
            {
                frames[i] = new SPRITE_FRAME(0F);
                frames[i].uvRectangle = new Rect(i / (float)FrameCount, 0F, 1F / FrameCount, 1F);
            }
            meshes = new Mesh[count];
            uvs = new Vector2[count][];
            shown = new int[count];
            for (int i = 0; i < count; ++i)
            {
                meshes[i] = new Mesh();
                meshes[i].vertices = new Vector3[4];
                uvs[i] = new Vector2[4];
                meshes[i].uv = uvs[i];
            }
            return count;
        }

        public static void ControlTick()
        {
            SpriteAnimationTimer.StepListed(Tick);
        }

        // Which frame control i shows, for the check that every tick moves each by one.
        public static int ShownFrame(int i)
        {
            return controls[i].CurrentAnimation != null ? controls[i].CurrentAnimation.CurrentFrame : -1;
        }

        public static void PlainTick()
        {
            for (int i = 0; i < meshes.Length; ++i)
            {
                int next = shown[i] + 1;
                if (next >= FrameCount)
                    next = 0;
                shown[i] = next;
                Rect r = frames[next].uvRectangle;
                Vector2[] uv = uvs[i];
                uv[0] = new Vector2(r.x, r.y + r.height);
                uv[1] = new Vector2(r.x, r.y);
                uv[2] = new Vector2(r.x + r.width, r.y);
                uv[3] = new Vector2(r.x + r.width, r.y + r.height);
                meshes[i].uv = uv;
            }
        }
    }
}
