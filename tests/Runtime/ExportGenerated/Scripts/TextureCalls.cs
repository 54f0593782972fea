using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of textures; refusals come back as "ExceptionType: message".
    public static class TextureCalls
    {
        public static object Make(int width, int height)
        {
            try
            {
                return new Texture2D(width, height);
            }
            catch (HalvoException e)
            {
                return "HalvoException: " + e.Message;
            }
        }

        public static Texture2D MakeRGBA(int width, int height, bool mipmap)
        {
            return new Texture2D(width, height, TextureFormat.RGBA32, mipmap);
        }

        public static int Width(Texture t) { return t.width; }
        public static int Height(Texture t) { return t.height; }

        // Sets the whole texture red, a 2 x 2 block at (1, 1) green, one pixel blue, applies, and reads back.
        public static Color[] Paint(Texture2D t)
        {
            Color[] red = new Color[t.width * t.height];
            for (int i = 0; i < red.Length; ++i)
                red[i] = new Color(1, 0, 0, 1);
            t.SetPixels(red);
            Color[] green = { new Color(0, 1, 0, 1), new Color(0, 1, 0, 1), new Color(0, 1, 0, 1), new Color(0, 1, 0, 1) };
            t.SetPixels(1, 1, 2, 2, green);
            t.SetPixel(0, 3, new Color(0, 0, 1, 1));
            t.Apply();
            Color[] back = t.GetPixels(0, 0, 2, 3);
            Color[] result = new Color[back.Length + 1];
            back.CopyTo(result, 0);
            result[back.Length] = t.GetPixel(0, 3);
            return result;
        }

        public static int LevelBlock(Texture2D t, int miplevel)
        {
            // The whole-level form addresses width >> miplevel by height >> miplevel, at least 1.
            t.SetPixels(new Color[] { new Color(1, 1, 1, 1) }, miplevel);
            return t.GetPixels(0, 0, 1, 1, miplevel).Length;
        }

        // Every pixel of the 4 x 4 level 0 a colour of its own, level 1's 2 x 2 four others, uploaded without
        // rebuilding the chain.
        public static void PaintDistinct(Texture2D t)
        {
            Color[] level0 = new Color[16];
            for (int i = 0; i < level0.Length; ++i)
                level0[i] = new Color(i / 16.0f, 1.0f - i / 16.0f, (i % 4) / 4.0f, 1.0f);
            t.SetPixels(level0);
            t.SetPixels(new Color[] { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1), new Color(1, 1, 1, 1) }, 1);
            t.Apply(false, false);
        }

        public static Color[] Block(Texture2D t, int x, int y, int w, int h, int miplevel)
        {
            return t.GetPixels(x, y, w, h, miplevel);
        }

        // The block read into the given array (its level 0 form for the miplevel -1): "none" or the refusal.
        public static string BlockInto(Texture2D t, int x, int y, int w, int h, Color[] into, int miplevel)
        {
            try
            {
                if (miplevel == -1)
                    t.GetPixels(x, y, w, h, into);
                else
                    t.GetPixels(x, y, w, h, into, miplevel);
                return "none";
            }
            catch (System.Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }

        public static bool Load(Texture2D t, byte[] bytes) { return t.LoadImage(bytes); }

        // Every pixel call and Apply, each caught: the messages joined by '|'.
        public static string EveryPixelCall(Texture2D t)
        {
            string result = "";
            for (int call = 0; call < 7; ++call)
            {
                try
                {
                    switch (call)
                    {
                        case 0: t.GetPixel(0, 0); break;
                        case 1: t.SetPixel(0, 0, new Color(1, 1, 1, 1)); break;
                        case 2: t.GetPixels(0, 0, 1, 1); break;
                        case 3: t.SetPixels(0, 0, 1, 1, new Color[1]); break;
                        case 4: t.SetPixels(new Color[16]); break;
                        case 5: t.GetPixels(0, 0, 1, 1, new Color[1]); break;
                        default: t.Apply(); break;
                    }
                    result += "none|";
                }
                catch (HalvoException e)
                {
                    result += e.Message + "|";
                }
            }
            return result;
        }

        public static void MakeUnreadable(Texture2D t) { t.Apply(true, true); }
    }
}
