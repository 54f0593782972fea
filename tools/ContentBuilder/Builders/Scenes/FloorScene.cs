using HalvoEngine;

[ContentScene(GameNames.Scenes.Floor)]
public sealed class FloorScene : ContentBuilder
{
    // The gate's atlas cell (past the scenes' titles).
    const int GateCell = 40;
    public const int WaitingSpots = 4;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.55f, 0.75f, 0.55f, 1.0f));
        // The arrival gate: tapped once its customer shows (its collider waits off until one arrives); the
        // arrival clip ends opening it, the leaving clip ends making it ready again.
        GameObject gate = s.AtlasSprite(root, GameNames.Children.Gate, GateCell, new Vector3(2.5f, -1.0f, 0.0f),
                                        new Vector2(1.5f, 2.0f), true);
        gate.GetComponent<BoxCollider>().enabled = false;
        s.Clips(gate, s.EventClip(GameNames.Clips.GateArrive, 1.0f, GameNames.Messages.OpenGate),
                s.EventClip(GameNames.Clips.GateLeave, 1.0f, GameNames.Messages.SetReady));
        s.Add<AudioSource>(gate).playOnAwake = false;
        s.Child(gate, GameNames.Children.GateInside, new Vector3(0.0f, -0.2f, 0.1f));
        s.Child(gate, GameNames.Children.GateLights, new Vector3(0.0f, 1.1f, -0.05f));
        // The waiting spots, numbered from 1, in a row left of the gate.
        GameObject spots = s.Child(root, GameNames.Children.Spots, new Vector3(0.0f, -1.0f, 0.0f));
        for (int i = 0; i < WaitingSpots; ++i)
            s.Child(spots, GameNames.Children.SpotPrefix + (GameNames.Children.FirstSpotId + i),
                    new Vector3(-3.0f + 1.5f * i, 0.0f, 0.0f));
        // The intro: its closing clip ends the intro, then starts the customers.
        GameObject intro = s.Child(root, GameNames.Children.Intro, new Vector3(0.0f, 0.0f, 0.0f));
        s.Clips(intro, s.EventClip(GameNames.Clips.IntroClose, 1.5f, GameNames.Messages.FinishIntro,
                                   GameNames.Messages.StartCustomers));
        // The scene's own script once the game has it; the build runs the game folder from then on.
        s.AddGameScript(root, "FloorController");
        FloorCoreParts.Build(s, root);
    }
}
