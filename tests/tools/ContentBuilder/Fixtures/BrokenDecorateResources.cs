using HalvoEngine;

// A decorate-and-bake layout or decoration broken in one way, named by the fixture assembly
// (GameContentDecorate<Way>), handed to the scene's checks, which must refuse it.
[ContentResources]
public sealed class BrokenDecorateResources : ContentBuilder
{
    const string Prefix = "GameContentDecorate";

    public override void Build(SceneBuild s)
    {
        string way = typeof(BrokenDecorateResources).Assembly.GetName().Name.Substring(Prefix.Length);
        var l = new MiniDecorateScene.Layout();
        GameObject dab = s.Prefab("Decorate/BrokenDab", "BrokenDab");
        dab.transform.position = new Vector3(0.0f, 0.0f, CookingPrefabs.DabZ);
        s.Sprite(dab, new Vector2(0.45f, 0.45f), MiniDecorateScene.Animation("Raw", 0, 60),
                 MiniDecorateScene.Animation("Cooked", 0, 61));
        s.Add<DecorationDab>(dab);
        switch (way)
        {
            case "HighLanding":
                l.CarrierLandY = 2.0f;
                break;
            case "LowCarrier":
                l.CarrierHighY = 1.5f;
                break;
            case "FarApproach":
                l.CarrierApproachX = 3.0f;
                break;
            case "NearWait":
                l.CarrierWaitX = 2.2f;
                break;
            case "SlowCarrier":
                l.ComeInSeconds = 2.5f;
                break;
            case "SmallItem":
                l.ItemSize = 3.6f;
                l.CarrierLandY = 1.2f;
                break;
            case "FarMachine":
                l.MachinePosition = new Vector3(5.0f, 3.8f, 0.5f);
                break;
            case "LowMachine":
                l.MachinePosition = new Vector3(2.2f, 0.5f, 0.5f);
                break;
            case "HiddenReceiver":
                l.ReceiverPosition = new Vector3(-5.0f, -3.7f, -0.5f);
                break;
            case "DeepDab":
                dab.transform.position = Vector3.zero;
                break;
            case "OneLookDab":
                CompositeSpriteControl sprite = dab.GetComponent<CompositeSpriteControl>();
                sprite.definitions = new[] { sprite.definitions[0] };
                break;
            default:
                throw new ContentBuildException(s.Name + ": no broken decorate layout \"" + way + "\"");
        }
        MiniDecorateScene.CheckLayout(GameNames.GameTypes.MiniDecorate, l);
        MiniDecorateScene.CheckDab(GameNames.GameTypes.MiniDecorate, l, dab);
    }
}
