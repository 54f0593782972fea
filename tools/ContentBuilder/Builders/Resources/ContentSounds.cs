// A short placeholder clip per sound identifier under the sounds' resource path: effects of a fifth of a
// second, their kind and pitch following the identifier, and two seconds of a tone for each music.
[ContentResources]
public sealed class ContentSounds : ContentBuilder
{
    public const float EffectSeconds = 0.2f;
    public const float MusicSeconds = 2.0f;
    static readonly string[] Kinds = { "sine", "chirp", "noise" };

    public static float Frequency(int identifier)
    {
        return 220.0f + 10.0f * identifier;
    }

    public static string Kind(int identifier)
    {
        return Kinds[identifier % Kinds.Length];
    }

    public override void Build(SceneBuild s)
    {
        foreach (int identifier in GameNames.Sounds.Effects)
            Add(identifier, Kind(identifier), EffectSeconds);
        foreach (int identifier in GameNames.Sounds.Music)
            Add(identifier, "sine", MusicSeconds);
    }

    static void Add(int identifier, string kind, float seconds)
    {
        string name = GameNames.Sounds.Name(identifier);
        HalvoContentAuthoring.AddResource(GameNames.Resources.SoundPrefix + name,
                                          HalvoContentAuthoring.MakeClip(name, kind, Frequency(identifier), seconds));
    }
}
