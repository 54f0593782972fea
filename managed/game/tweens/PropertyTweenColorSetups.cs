using HalvoEngine;

// The colour, audio and sound kinds' set-ups.
public partial class PropertyTween
{
    void SetupColor()
    {
        Color[] starts = CurrentColors();
        colorValues = new Color[starts.Length, 3];
        for (int row = 0; row < starts.Length; ++row)
        {
            colorValues[row, 0] = starts[row];
            colorValues[row, 1] = starts[row];
        }
        for (int row = 0; row < starts.Length; ++row)
        {
            if (args.Contains("color"))
                colorValues[row, 1] = (Color)args["color"];
            if (args.Contains("r"))
                colorValues[row, 1].r = Entry("r");
            if (args.Contains("g"))
                colorValues[row, 1].g = Entry("g");
            if (args.Contains("b"))
                colorValues[row, 1].b = Entry("b");
            if (args.Contains("a"))
                colorValues[row, 1].a = Entry("a");
            if (args.Contains("amount"))
                colorValues[row, 1].a = Entry("amount");
            if (args.Contains("alpha"))
                colorValues[row, 1].a = Entry("alpha");
        }
    }

    // The first colour source present: a GUI texture, a GUI text's material, each of a renderer's
    // materials (the colour slot's property), a light; one clear row when there is none.
    Color[] CurrentColors()
    {
        GUITexture texture = GetComponent(typeof(GUITexture)) as GUITexture;
        if (texture != null)
            return new Color[] { texture.color };
        GUIText text = GetComponent(typeof(GUIText)) as GUIText;
        if (text != null)
            return new Color[] { text.material.color };
        Renderer shown = renderer;
        if (shown != null)
        {
            Material[] materials = shown.materials;
            Color[] colors = new Color[materials.Length];
            string property = colorSlot.ToString();
            for (int i = 0; i < materials.Length; ++i)
                colors[i] = materials[i].GetColor(property);
            return colors;
        }
        Light lamp = light;
        if (lamp != null)
            return new Color[] { lamp.color };
        return new Color[] { new Color(0F, 0F, 0F, 0F) };
    }

    // The table's source, else the object's own; null when there is none.
    AudioSource FindSource()
    {
        if (args.Contains("audiosource"))
            return (AudioSource)args["audiosource"];
        if (GetComponent(typeof(AudioSource)) != null)
            return audio;
        return null;
    }

    void SetupAudio()
    {
        vector2Values = new Vector2[3];
        source = FindSource();
        if (source == null)
        {
            Debug.LogError(TweenTexts.AudioSetupNoSourceError);
            Dispose();
            return;
        }
        Vector2 start = new Vector2(source.volume, source.pitch);
        vector2Values[0] = start;
        vector2Values[1] = start;
        if (args.Contains("volume"))
            vector2Values[1].x = Entry("volume");
        if (args.Contains("pitch"))
            vector2Values[1].y = Entry("pitch");
    }

    void SetupSound()
    {
        source = FindSource();
        if (source == null)
        {
            gameObject.AddComponent(typeof(AudioSource));
            source = audio;
            if (source == null)
            {
                Debug.LogError(TweenTexts.AudioSetupNoSourceError);
                Dispose();
                return;
            }
            source.playOnAwake = false;
        }
        // A value of another type fails like any wrong entry; a missing or destroyed clip is this error.
        AudioClip clip = (AudioClip)args["audioclip"];
        if (clip == null)
        {
            Debug.LogError(TweenTexts.SoundNoClipError);
            Dispose();
            return;
        }
        source.clip = clip;
        if (args.Contains("pitch"))
            source.pitch = Entry("pitch");
        if (args.Contains("volume"))
            source.volume = Entry("volume");
        double length = (double)clip.length / source.pitch;
        if (double.IsNaN(length) || double.IsInfinity(length) || length < 0.0)
        {
            Debug.LogWarning(TweenTexts.SoundPitchWarning + source.pitch);
            return;
        }
        duration = (float)length;
    }
}
