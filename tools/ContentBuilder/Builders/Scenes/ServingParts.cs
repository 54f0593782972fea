using System.Collections.Generic;
using HalvoEngine;

// What the serving scene, its prefabs and the overlay's countdown are made of: frame-animated sprites on
// atlas cells, placeholder clips for the sound players, and the checks that refuse content the meal or the
// countdown could not finish.
public static class ServingParts
{
    // Dish food and shakers stay upright and in their plane: the scripts turn them themselves.
    public const RigidbodyConstraints Upright = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
    // Depth of the table's collider: everything on the table lies within it, whatever its z.
    public const float TableDepth = 4.0f;

    // An animation over the cells at 15 frames a second; repeat -1 loops.
    public static AnimationDefinition Animation(string name, int repeat, params int[] cells)
    {
        AnimationDefinition definition = new AnimationDefinition(name);
        definition.repeatCount = repeat;
        definition.texturePaths = new string[cells.Length];
        definition.frameRecords = new SpriteFrameRecord[cells.Length];
        for (int i = 0; i < cells.Length; ++i)
        {
            definition.texturePaths[i] = GameNames.Resources.AtlasPath;
            definition.frameRecords[i] = SceneBuild.Frame(cells[i]);
        }
        return definition;
    }

    // An atlas sprite driven by a sprite control: the cell is its still frame, the animations its frames.
    public static CompositeSpriteControl Sprite(SceneBuild s, GameObject parent, string name, int cell, Vector3 localPosition,
                                                Vector2 size, bool collider, params AnimationDefinition[] animations)
    {
        GameObject sprite = s.AtlasSprite(parent, name, cell, localPosition, size, collider);
        CompositeSpriteControl control = s.Add<CompositeSpriteControl>(sprite);
        control.width = size.x;
        control.height = size.y;
        control.staticFrameRecord = SceneBuild.Frame(cell);
        control.definitions = animations;
        return control;
    }

    // The scene's sound player on its object, with a clip per identifier (each placeholder a fifth of a
    // second, as the resources' are).
    public static SoundBehavior SoundPlayer(SceneBuild s, GameObject holder, params int[] identifiers)
    {
        s.Add<AudioSource>(holder).playOnAwake = false;
        GameObject music = s.Child(holder, "Music");
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(holder);
        AudioClip[] clips = new AudioClip[identifiers.Length];
        for (int i = 0; i < identifiers.Length; ++i)
        {
            string name = GameNames.Sounds.Name(identifiers[i]);
            clips[i] = HalvoContentAuthoring.MakeClip(name, ContentSounds.Kind(identifiers[i]), ContentSounds.Frequency(identifiers[i]),
                                                      ContentSounds.EffectSeconds);
        }
        player.clips = clips;
        return player;
    }

    public static int Animations(GameObject holder)
    {
        SpriteControl control = holder != null ? holder.GetComponent<SpriteControl>() : null;
        return control != null && control.AnimationDefinitions != null ? control.AnimationDefinitions.Length : 0;
    }

    public static int Frames(GameObject holder, int animation)
    {
        SpriteControl control = holder != null ? holder.GetComponent<SpriteControl>() : null;
        AnimationDefinition[] all = control != null ? control.AnimationDefinitions : null;
        return all != null && animation < all.Length && all[animation].frameRecords != null ? all[animation].frameRecords.Length : 0;
    }

    // Every sound the scene's scripts play has a clip.
    public static void RequireClips(SceneBuild s, SoundBehavior player, params int[] identifiers)
    {
        List<string> names = new List<string>();
        foreach (AudioClip clip in player.clips)
            if (clip != null)
                names.Add(clip.name);
        foreach (int identifier in identifiers)
            s.Require(names.Contains(GameNames.Sounds.Name(identifier)), "the sound player has no clip for sound " + identifier);
    }
}
