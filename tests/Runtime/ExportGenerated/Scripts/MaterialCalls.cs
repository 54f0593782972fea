using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of materials.
    public static class MaterialCalls
    {
        public static Material Make(string text) { return new Material(text); }

        public static Color MainColorThroughName(Material m, Color value)
        {
            m.color = value;
            return m.GetColor("_Color");
        }

        public static Color MainColor(Material m) { return m.color; }

        // The shortcut and the named getter after the shortcut's setter: both must be the value.
        public static bool MainOffsetAgrees(Material m, Vector2 value)
        {
            m.mainTextureOffset = value;
            Vector2 named = m.GetTextureOffset("_MainTex");
            Vector2 shortcut = m.mainTextureOffset;
            return named.x == value.x && named.y == value.y && shortcut.x == value.x && shortcut.y == value.y;
        }

        public static Vector2 MainScale(Material m, Vector2 value)
        {
            m.mainTextureScale = value;
            return m.mainTextureScale;
        }

        public static Vector2 ScaleRoundTrip(Material m, string name, Vector2 value)
        {
            m.SetTextureScale(name, value);
            return m.GetTextureScale(name);
        }

        public static Texture TextureOf(Material m, string name) { return m.GetTexture(name); }
        public static void SetTexture(Material m, string name, Texture t) { m.SetTexture(name, t); }
        public static void SetMainTexture(Material m, Texture t) { m.mainTexture = t; }
        public static Texture MainTexture(Material m) { return m.mainTexture; }
        public static void SetFloat(Material m, string name, float value) { m.SetFloat(name, value); }
        public static float FloatOf(Material m, string name) { return m.GetFloat(name); }
        public static int RenderQueue(Material m) { return m.renderQueue; }
    }
}
