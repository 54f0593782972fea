using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of the screen-space GUI elements and the GUI layer.
    public static class RenderLayerCalls
    {
        public static bool ElementHit(GUIElement e, Vector3 p) { return e.HitTest(p); }
        public static GUIElement LayerHit(GUILayer l, Vector3 p) { return l.HitTest(p); }

        public static void SetText(GUIText t, string text) { t.text = text; }
        public static Material TextMaterial(GUIText t) { return t.material; }

        public static Texture ReadTexture(GUITexture t) { return t.texture; }
        public static void SetTexture(GUITexture t, Texture value) { t.texture = value; }
        public static Color ReadColor(GUITexture t) { return t.color; }
        public static Color Tint(GUITexture t, Color value)
        {
            t.color = value;
            return t.color;
        }
        public static Rect ReadInset(GUITexture t) { return t.pixelInset; }
        public static Rect Inset(GUITexture t, Rect value)
        {
            t.pixelInset = value;
            return t.pixelInset;
        }

        // The shortcuts of a game object and of a component on it, in this order: guiText, guiTexture,
        // guiElement (game object only), light.
        public static Object[] Shortcuts(GameObject g)
        {
            Component c = g.transform;
            return new Object[] { g.guiText, c.guiText, g.guiTexture, c.guiTexture, g.guiElement, g.light, c.light };
        }
    }
}
