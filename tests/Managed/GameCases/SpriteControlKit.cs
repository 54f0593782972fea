using System;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases
{
    // The abstract control with its definitions in a plain field, its quad set up when it wakes.
    public class FixtureControl : SpriteControl
    {
        public AnimationDefinition[] stored;

        public override AnimationDefinition[] AnimationDefinitions
        {
            get
            {
                if (stored == null)
                    stored = new AnimationDefinition[0];
                return stored;
            }
            set { stored = value; }
        }

        public override void Awake()
        {
            base.Awake();
            Init();
        }
    }

    // Controls over a strip of four cells: cell i is the texture rectangle (i / 4, 0, 1 / 4, 1).
    public static class ControlKit
    {
        public static readonly List<GameObject> made = new List<GameObject>();

        public static Rect Cell(int i)
        {
            return new Rect(i * 0.25F, 0F, 0.25F, 1F);
        }

        public static SpriteFrameRecord Record(int cell)
        {
            var record = new SpriteFrameRecord();
            record.uvRectangle = Cell(cell);
            return record;
        }

        public static AnimationDefinition Definition(string name, float rate, AnimationEndAction end, params int[] cells)
        {
            var definition = new AnimationDefinition(name);
            definition.frameRate = rate;
            definition.endAction = end;
            definition.texturePaths = new string[cells.Length];
            definition.frameRecords = new SpriteFrameRecord[cells.Length];
            for (int i = 0; i < cells.Length; ++i)
            {
                definition.texturePaths[i] = name + "/" + i;
                definition.frameRecords[i] = Record(cells[i]);
            }
            return definition;
        }

        // Made on an inactive object, its fields set by setUp, then woken: Awake sees the definitions.
        public static T Make<T>(string name, Action<T> setUp, params AnimationDefinition[] definitions) where T : SpriteControl
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            T control = holder.AddComponent<T>();
            control.AnimationDefinitions = definitions;
            control.width = 1F;
            control.height = 1F;
            if (setUp != null)
                setUp(control);
            holder.SetActive(true);
            made.Add(holder);
            return control;
        }

        public static T Make<T>(string name, params AnimationDefinition[] definitions) where T : SpriteControl
        {
            return Make<T>(name, null, definitions);
        }

        public static Mesh MeshOf(SpriteRoot sprite)
        {
            MeshFilter filter = sprite.GetComponent<MeshFilter>();
            return filter != null ? filter.sharedMesh : null;
        }

        // The cell the quad shows, from its texture coordinates; -1 when they match no cell.
        public static int ShownCell(SpriteRoot sprite)
        {
            Vector2[] uv = MeshOf(sprite).uv;
            return CellOf(uv);
        }

        public static int CellOf(Vector2[] uv)
        {
            if (uv == null || uv.Length < 4)
                return -1;
            for (int i = 0; i < 4; ++i)
            {
                Rect r = Cell(i);
                if (Math.Abs(uv[1].x - r.x) < 1e-5 && Math.Abs(uv[2].x - (r.x + r.width)) < 1e-5 &&
                    Math.Abs(uv[1].y - r.y) < 1e-5 && Math.Abs(uv[0].y - (r.y + r.height)) < 1e-5)
                    return i;
            }
            return -1;
        }

        public static bool Listed(ITimedSprite sprite)
        {
            for (ITimedSprite walk = SpriteAnimationTimer.Head; walk != null; walk = walk.NextTimed)
            {
                if (walk == sprite)
                    return true;
            }
            return false;
        }

        // What the action logged.
        public static string Logged(Action action)
        {
            Host.StartCapture();
            Host.TakeLog();
            action();
            string log = Host.TakeLog();
            Host.StopCapture();
            return log;
        }

        public static void Clear()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    HalvoEngine.Object.DestroyImmediate(holder);
            }
            made.Clear();
        }
    }
}
