using HalvoEngine;

// The step scene's first-step slots before its crank, built as the scene builds them and passing their check,
// then broken in the way the fixture assembly names (GameContentStepSlots<Way>), for the check to refuse:
// the first step could never reach its crank, or its crank would turn before the slots are filled.
[ContentResources]
public sealed class BrokenStepSlotsResources : ContentBuilder
{
    const string Prefix = "GameContentStepSlots";
    const string Path = "Steps/BrokenSlots";

    public override void Build(SceneBuild s)
    {
        string way = typeof(BrokenStepSlotsResources).Assembly.GetName().Name.Substring(Prefix.Length);
        GameObject layer = s.Prefab("Steps/BrokenLayer", "BrokenLayer");
        GameObject sequence = StepPrefabs.CrankSlots(s, Path, layer);
        StepPrefabs.CheckSlots(s, sequence, Path);
        Transform own = sequence.transform;
        Transform final = own.FindChild(GameNamesSlots.Children.FinalPiece);
        switch (way)
        {
            case "FromOne":
                foreach (FillSlot slot in sequence.GetComponentsInChildren<FillSlot>(true))
                    slot.index = slot.index + 1;
                break;
            case "Gapped":
                own.FindChild("Slot1").GetComponent<FillSlot>().index = 5;
                break;
            case "PlainGate":
                Object.DestroyImmediate(own.FindChild(GameNamesSlots.Children.GatePiece).GetComponent<DropSlot>());
                break;
            case "AwakeCrank":
                final.GetComponentsInChildren<DragRotator>(true)[0].enabled = true;
                break;
            case "AwakeStacker":
                final.GetComponentsInChildren<LayerStacker>(true)[0].enabled = true;
                break;
            case "Unmarked":
                Object.DestroyImmediate(final.FindChild(GameNamesSteps.Shared.SecondMark).gameObject);
                break;
            default:
                throw new ContentBuildException(s.Name + ": no broken step slots \"" + way + "\"");
        }
        StepPrefabs.CheckSlots(s, sequence, Path);
    }
}
