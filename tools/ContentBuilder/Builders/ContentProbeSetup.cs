using System;
using System.Collections.Generic;
using HalvoEngine;

// The probe folder's one addition: the probe object in the first scene, its fields set through the checked
// setter with values of every stored kind and references into each file kind (the probe checks them after
// the player has read them back).
public static class ContentProbeSetup
{
    public const string ProbeClass = "ContentProbe, GameContentProbe";
    public const string ProbeObject = "Content Probe";

    public static void Build(SceneBuild s)
    {
        Type probeType = Type.GetType(ProbeClass);
        if (probeType == null)
            throw new ContentBuildException(s.Name + ": the probe class " + ProbeClass + " is not loaded");
        GameObject holder = s.Root(ProbeObject);
        Component probe = holder.AddComponent(probeType);
        if (probe == null)
            throw new ContentBuildException(s.Name + ": the probe could not be added");
        s.Set(probe, "seven", 7);
        s.Set(probe, "tenth", 0.1f);
        s.Set(probe, "greeting", "Grüße 1/2");
        s.Set(probe, "mood", Enum.Parse(probeType.GetField("mood").FieldType, "Sleepy"));
        s.Set(probe, "numbers", new int[] { 1, 2, 3 });
        s.Set(probe, "words", new List<string> { "pizza", "", "Käse" });
        s.Set(probe, "hiddenCount", 42);
        s.Set(probe, "frames", new SpriteFrameRecord[] { Frame(0.25f, 0.5f), Frame(0.75f, 0.125f) });
        AnimationDefinition walk = new AnimationDefinition("walk");
        walk.texturePaths = new string[] { "a", "b" };
        walk.frameRecords = new SpriteFrameRecord[] { Frame(0.5f, 0.5f), Frame(0.125f, 0.25f) };
        walk.repeatCount = 3;
        walk.pingPong = true;
        walk.endAction = AnimationEndAction.HideSprite;
        AnimationDefinition idle = new AnimationDefinition("idle");
        s.Set(probe, "definitions", new AnimationDefinition[] { walk, idle });
        s.Set(probe, "prefab", ContentAssets.Prefabs[GameNames.Resources.StandingCustomer(GameNames.Animals.Members[0])]);
        s.Set(probe, "texture", ContentAssets.Atlas);
        s.Set(probe, "material", ContentAssets.AtlasMaterial);
        s.Set(probe, "font", ContentAssets.Font);
        s.Set(probe, "dispatcher", s.Holder.GetComponentsInChildren<InputDispatcher>(true)[0]);
    }

    static SpriteFrameRecord Frame(float x, float y)
    {
        SpriteFrameRecord frame = new SpriteFrameRecord();
        frame.uvRectangle = new Rect(x, y, 0.125f, 0.125f);
        frame.sizeFactor = new Vector2(x, y);
        return frame;
    }
}
