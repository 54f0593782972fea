using System.Collections;
using HalvoEngine;

// The screen fade: one full-screen GUI texture object that colour tweens fade in and out.
public partial class PropertyTween
{
    public static GameObject screenFade;

    public static GameObject CreateScreenFade(Texture texture, float depth)
    {
        if (screenFade != null)
            return null;
        GameObject fade = new GameObject(TweenTexts.ScreenFadeName);
        fade.transform.position = new Vector3(0.5F, 0.5F, depth);
        GUITexture shown = fade.AddComponent("GUITexture") as GUITexture;
        if (shown == null)
        {
            Debug.LogError(TweenTexts.ScreenFadeTextureError);
            Object.Destroy(fade);
            return null;
        }
        shown.texture = texture;
        shown.color = new Color(0.5F, 0.5F, 0.5F, 0F);
        screenFade = fade;
        return fade;
    }

    public static GameObject CreateScreenFade(Texture texture)
    {
        return CreateScreenFade(texture, TweenDefaults.fadeDepth);
    }

    public static GameObject CreateScreenFade()
    {
        if (screenFade != null)
            return null;
        return CreateScreenFade(MakeScreenTexture(Color.black), TweenDefaults.fadeDepth);
    }

    public static void SetScreenFadeDepth(float depth)
    {
        if (screenFade == null)
            return;
        Vector3 at = screenFade.transform.position;
        screenFade.transform.position = new Vector3(at.x, at.y, depth);
    }

    public static void SetScreenFadeTexture(Texture texture)
    {
        if (screenFade == null)
            return;
        GUITexture shown = screenFade.GetComponent(typeof(GUITexture)) as GUITexture;
        if (shown != null)
            shown.texture = texture;
    }

    public static void DestroyScreenFade()
    {
        if (screenFade != null)
            Object.Destroy(screenFade);
        screenFade = null;
    }

    public static void StartScreenFadeFromSimple(float amount, float duration)
    {
        if (screenFade == null)
        {
            Debug.LogError(TweenTexts.NoScreenFadeError);
            return;
        }
        StartScreenFadeFrom(MakeArgs("amount", amount, "duration", duration));
    }

    public static void StartScreenFadeFrom(Hashtable args)
    {
        if (screenFade == null)
        {
            Debug.LogError(TweenTexts.NoScreenFadeError);
            return;
        }
        StartColorFromTween(screenFade, args);
    }

    public static void StartScreenFadeSimple(float amount, float duration)
    {
        if (screenFade == null)
        {
            Debug.LogError(TweenTexts.NoScreenFadeError);
            return;
        }
        StartScreenFade(MakeArgs("amount", amount, "duration", duration));
    }

    public static void StartScreenFade(Hashtable args)
    {
        if (screenFade == null)
        {
            Debug.LogError(TweenTexts.NoScreenFadeError);
            return;
        }
        StartColorTween(screenFade, args);
    }

    // A screen-sized texture of one colour, uploaded.
    public static Texture2D MakeScreenTexture(Color color)
    {
        int width = Screen.width;
        int height = Screen.height;
        if (width <= 0 || height <= 0)
        {
            Debug.LogError(TweenTexts.ScreenTextureSizeError + width + " x " + height);
            return null;
        }
        Texture2D texture = new Texture2D(width, height, (TextureFormat)5, false);
        Color[] pixels = new Color[width * height];
        for (int i = 0; i < pixels.Length; ++i)
            pixels[i] = color;
        texture.SetPixels(pixels);
        texture.Apply();
        return texture;
    }
}
