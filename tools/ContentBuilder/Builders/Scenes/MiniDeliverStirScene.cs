using HalvoEngine;

// The deliver-and-stir game: the delivery under the scene's main camera (the mover and the reacting
// character coming in from either side to their stop points, the sequencer's sprite above them), the
// stirring 20 units to the right under its own camera (the pot with its growing contents, floating and
// drifting pieces, two characters each holding a tool, the decorations and their pop target), the director
// and the sound player. Fails on content a flow cannot finish.
[ContentScene(GameNames.GameTypes.MiniDeliverStir)]
public sealed class MiniDeliverStirScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = DeliverStirParts.Build(s);
        DeliverStirParts.Check(s, root);
    }
}
