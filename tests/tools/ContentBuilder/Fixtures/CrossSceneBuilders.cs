using HalvoEngine;

// The splash keeps its root for the floor, whose rig points at it: a reference into another scene's level.
[ContentScene(GameNames.Scenes.Splash)]
public sealed class SplashScene : ContentBuilder
{
    public static GameObject Root;

    public override void Build(SceneBuild s)
    {
        Root = s.Skeleton(Color.black);
    }
}

[ContentScene(GameNames.Scenes.Floor)]
public sealed class FloorScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(Color.black);
        PivotZoomRig rig = s.Add<PivotZoomRig>(s.Root("Rig"));
        rig.origin = SplashScene.Root.transform;
    }
}
