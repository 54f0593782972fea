using System.Collections;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Colour tweens, damped colours and the screen fade over a host with materials and GUI textures.
    public static class TweenColors
    {
        const string ShaderText =
            "Shader \"Cases/Tinted\" { Properties { _Color (\"Main Color\", Color) = (1,1,1,1) } SubShader { Pass { } } }";

        static GameObject Painted(string name, int materials)
        {
            GameObject painted = Object(name);
            painted.AddComponent("MeshRenderer");
            Material[] list = new Material[materials];
            for (int i = 0; i < materials; ++i)
            {
                list[i] = new Material(ShaderText);
                list[i].color = new Color(0.1F * i, 0.2F, 0.3F, 1F);
            }
            painted.renderer.sharedMaterials = list;
            return painted;
        }

        [Case]
        static void ColourStepsWriteEveryMaterialAndLandOnTheGoal()
        {
            GameObject painted = Painted("painted", 3);
            Color goal = new Color(0.9F, 0.7F, 0.123F, 0.5F);
            PropertyTween.StartColorTween(painted, PropertyTween.MakeArgs("color", goal, "duration", 0.25F,
                "easing", "ExponentialOut"));
            Steps.Frames(4);
            Material[] materials = painted.renderer.materials;
            Check.Equal(3, materials.Length, "three materials");
            for (int i = 0; i < materials.Length; ++i)
            {
                Color now = materials[i].GetColor("_Color");
                Check.That(now.r > 0.1F * i && now.r < goal.r, "material " + i + " on its way: " + Check.Show(now));
            }
            Steps.Frames(16);
            Check.Equal(0, PropertyTween.Count(painted), "ended");
            materials = painted.renderer.materials;
            for (int i = 0; i < materials.Length; ++i)
                Check.Equal(goal, materials[i].GetColor("_Color"), "material " + i + ": exactly the goal");

            // A GUI texture comes first: the renderer keeps its colour.
            GameObject both = Painted("both", 1);
            GUITexture shown = both.AddComponent("GUITexture") as GUITexture;
            Color before = both.renderer.material.color;
            PropertyTween.StartColorTween(both, PropertyTween.MakeArgs("color", goal, "duration", 0.125F));
            Steps.Frames(12);
            if (Check.NotNull(shown, "a GUI texture"))
                Check.Equal(goal, shown.color, "the GUI texture took the goal");
            Check.Equal(before, both.renderer.material.color, "the renderer kept its colour");
            Clear(painted, both);
        }

        [Case]
        static void DampedColoursFollowTheChildrenFlag()
        {
            Steps.Frames(1);
            foreach (bool? children in new bool?[] { null, true, false })
            {
                GameObject parent = Painted("parent", 2);
                GameObject child = Painted("child", 1);
                child.transform.parent = parent.transform;
                Color childBefore = child.renderer.material.color;
                Color secondBefore = parent.renderer.materials[1].color;
                Hashtable args = children.HasValue
                    ? PropertyTween.MakeArgs("color", Color.white, "children", children.Value)
                    : PropertyTween.MakeArgs("color", Color.white);
                PropertyTween.DampColor(parent, args);
                string label = children.HasValue ? "children " + children.Value : "children absent";
                Check.That(parent.renderer.material.color.r > 0F, label + ": the first material damped");
                Check.Equal(secondBefore, parent.renderer.materials[1].color, label + ": the second untouched");
                Check.Equal(children != false, child.renderer.material.color != childBefore, label + ": the child damped");
                Clear(child, parent);
            }
        }

        [Case]
        static void AlphaUpdatesDampTheAlphaAlone()
        {
            Steps.Frames(1);
            GameObject painted = Painted("painted", 1);
            Color before = painted.renderer.material.color;
            PropertyTween.AlphaUpdateSimple(painted, 0F, 1F);
            Color after = painted.renderer.material.color;
            Check.That(after.a < before.a && after.a > 0F, "the alpha damped toward 0: " + Check.Show(after));
            Check.That(after.r == before.r && after.g == before.g && after.b == before.b, "the rest kept");
            Clear(painted);
        }

        [Case]
        static void OneScreenFadeFadesTheScreen()
        {
            ScreenHost.Open(768, 1024);
            GameObject fade = PropertyTween.CreateScreenFade();
            if (!Check.NotNull(fade, "a fade object"))
                return;
            Check.Equal("ScreenFade", fade.name, "its name");
            Check.Equal(new Vector3(0.5F, 0.5F, 999999F), fade.transform.position, "mid-screen at the fade depth");
            GUITexture shown = fade.GetComponent<GUITexture>();
            Check.Equal(new Color(0.5F, 0.5F, 0.5F, 0F), shown.color, "clear grey");
            Texture2D texture = shown.texture as Texture2D;
            if (Check.NotNull(texture, "a screen texture"))
                Check.Equal(768 * 1024, texture.width * texture.height, "screen-sized");
            Check.Null(PropertyTween.CreateScreenFade(), "a second fade is refused");
            Check.That(PropertyTween.screenFade == fade, "the first stays");

            PropertyTween.SetScreenFadeDepth(5F);
            Check.Equal(new Vector3(0.5F, 0.5F, 5F), fade.transform.position, "the depth moved");
            PropertyTween.StartScreenFadeSimple(1F, 0.125F);
            Steps.Frames(10);
            Check.Equal(1F, shown.color.a, "faded in to the amount");
            PropertyTween.StartScreenFadeFromSimple(0.25F, 0.125F);
            Check.Equal(0.25F, shown.color.a, "the from-fade starts at its amount");
            Steps.Frames(10);
            Check.Equal(1F, shown.color.a, "and returns");
            PropertyTween.DestroyScreenFade();
            Steps.Frames(1);
            Check.That(PropertyTween.screenFade == null, "destroyed");
            Check.NotNull(PropertyTween.CreateScreenFade(texture), "a new fade once the old is gone");
            PropertyTween.DestroyScreenFade();
            Clear();
        }

        [Case]
        static void ScreenTexturesAreScreenSizedAndOneColour()
        {
            ScreenHost.Open(768, 1024);
            Color colour = new Color(0.2F, 0.4F, 0.8F, 1F);
            Texture2D texture = PropertyTween.MakeScreenTexture(colour);
            if (!Check.NotNull(texture, "a texture"))
                return;
            Check.Equal(768, texture.width, "the screen's width");
            Check.Equal(1024, texture.height, "the screen's height");
            Color[] pixels = texture.GetPixels(0, 0, 768, 1024);
            int other = 0;
            foreach (Color pixel in pixels)
                if (!(pixel == colour))
                    ++other;
            Check.Equal(768 * 1024, pixels.Length, "every pixel read");
            Check.Equal(0, other, "every pixel the colour");
            HalvoEngine.Object.DestroyImmediate(texture);
        }
    }
}
