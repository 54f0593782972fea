using System;

// The stored description of one sprite animation: its frames as records, the source textures' paths (or
// the older identifiers) and its playing settings.
[Serializable]
public class AnimationDefinition
{
    public string name;
    public string[] textureGuids;
    public string[] texturePaths;
    public SpriteFrameRecord[] frameRecords;
    public int repeatCount;
    public bool pingPong;
    public float frameRate = 15.0f;
    public AnimationEndAction endAction = AnimationEndAction.KeepLastFrame;

    public AnimationDefinition()
    {
        frameRate = 15.0f;
        ValidateArrays();
    }

    public AnimationDefinition(string name)
    {
        frameRate = 15.0f;
        this.name = name;
        ValidateArrays();
    }

    // Records whose count differs from the paths' are remade from defaults, as many as the larger of the
    // paths and the identifiers: so identifier-only records are remade on every call.
    public void ValidateArrays()
    {
        if (textureGuids == null)
            textureGuids = EmptyArrays<string>.Value;
        if (texturePaths == null)
            texturePaths = EmptyArrays<string>.Value;
        if (frameRecords == null || frameRecords.Length != texturePaths.Length)
        {
            int count = Math.Max(texturePaths.Length, textureGuids.Length);
            frameRecords = count == 0 ? EmptyArrays<SpriteFrameRecord>.Value : new SpriteFrameRecord[count];
            for (int i = 0; i < count; ++i)
                frameRecords[i] = new SpriteFrameRecord();
        }
    }

    public void Copy(AnimationDefinition source)
    {
        if (source == null)
            return;
        name = source.name;
        repeatCount = source.repeatCount;
        pingPong = source.pingPong;
        frameRate = source.frameRate;
        endAction = source.endAction;
        string[] guids = source.textureGuids ?? EmptyArrays<string>.Value;
        textureGuids = new string[guids.Length];
        Array.Copy(guids, textureGuids, guids.Length);
        string[] paths = source.texturePaths ?? EmptyArrays<string>.Value;
        texturePaths = new string[paths.Length];
        Array.Copy(paths, texturePaths, paths.Length);
        SpriteFrameRecord[] records = source.frameRecords ?? EmptyArrays<SpriteFrameRecord>.Value;
        frameRecords = new SpriteFrameRecord[records.Length];
        for (int i = 0; i < records.Length; ++i)
            frameRecords[i] = new SpriteFrameRecord(records[i]);
    }
}
