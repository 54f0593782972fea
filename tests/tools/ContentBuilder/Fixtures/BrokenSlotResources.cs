using HalvoEngine;

namespace SlotFixtures
{
    // Named as the final piece's main behaviour that waits for the turn.
    public class DragRotator : MonoBehaviour
    {
    }
}

// A slot sequence that passes its check, then broken in one way, named by the fixture assembly
// (GameContentSlots<Way>), for the check to refuse.
[ContentResources]
public sealed class BrokenSlotResources : ContentBuilder
{
    const string Prefix = "GameContentSlots";
    const string Path = "Slots/Broken";

    public override void Build(SceneBuild s)
    {
        string way = typeof(BrokenSlotResources).Assembly.GetName().Name.Substring(Prefix.Length);
        GameObject root = s.Prefab(Path, "BrokenSlots");
        // The final piece: its own sprite, its main behaviour asleep on its handle.
        GameObject final = s.Child(root, "Crank", Vector3.zero);
        s.Sprite(final, new Vector2(1.0f, 1.0f), MiniDecorateScene.Animation("Crank", 0, 47));
        s.Add<SlotFixtures.DragRotator>(s.Child(final, "Handle", Vector3.up)).enabled = false;
        GameObject sequence = SlotSequences.Make(s, root, "Sequence", Vector3.zero, final, new Vector3(0.0f, 3.0f, 0.0f),
                                                 new Vector3(-1.0f, 1.5f, 0.0f), new Vector3(0.0f, 1.5f, 0.0f), new Vector3(1.0f, 1.5f, 0.0f));
        SlotSequences.Check(s, sequence, Path);
        Transform own = sequence.transform;
        switch (way)
        {
            case "NoSequence":
                Object.DestroyImmediate(sequence.GetComponent<SlotSequence>());
                break;
            case "NoGate":
                Object.DestroyImmediate(own.FindChild(GameNamesSlots.Children.GatePiece).gameObject);
                break;
            case "NoFinal":
                own.FindChild(GameNamesSlots.Children.FinalPiece).name = "Elsewhere";
                break;
            case "AwakeCrank":
                sequence.GetComponentsInChildren<SlotFixtures.DragRotator>(true)[0].enabled = true;
                break;
            case "Gapped":
                own.FindChild("Slot1").GetComponent<FillSlot>().index = 3;
                break;
            case "Twice":
                own.FindChild("Slot2").GetComponent<FillSlot>().index = 0;
                break;
            case "BareSlot":
                Object.DestroyImmediate(own.FindChild("Slot0").FindChild(GameNamesSlots.Children.FilledLook).gameObject);
                break;
            default:
                throw new ContentBuildException(s.Name + ": no broken slot sequence \"" + way + "\"");
        }
        SlotSequences.Check(s, sequence, Path);
    }
}
