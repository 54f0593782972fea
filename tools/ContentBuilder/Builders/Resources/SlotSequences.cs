using System.Collections.Generic;
using HalvoEngine;

// A slot sequence around a final piece, and the check a scene's sequence must pass: a drop slot as its gate,
// fill slots of the indices 0 to n - 1 each once with their filled look and picture, and the final piece
// whose waiting behaviours stay off until the sequence's turn wakes them.
public static class SlotSequences
{
    const int SlotCell = 56;
    const int FilledCell = 57;
    const int PictureCell = 58;
    const int GateCell = 59;
    const int HintCell = 49;
    public static readonly Vector2 SlotSize = new Vector2(0.9f, 0.9f);

    static void Look(SceneBuild s, GameObject holder, Vector2 size, int cell)
    {
        s.Sprite(holder, size, MiniDecorateScene.Animation("Shown", 0, cell));
    }

    // The sequence object under parent at the point, holding the final piece (made by the caller and moved
    // below it under its fixed name), the gate at gateAt and one slot at each point in index order, each
    // armed with its target point on itself.
    public static GameObject Make(SceneBuild s, GameObject parent, string name, Vector3 at, GameObject finalPiece, Vector3 gateAt,
                                  params Vector3[] slotPoints)
    {
        return Fill(s, s.Child(parent, name, at), finalPiece, gateAt, slotPoints);
    }

    // The same on a given object, a prefab's root for one: the sequence's own object must be what goes once
    // it is done, so a prefab whose copy is waited for carries the sequence on its root.
    public static GameObject Fill(SceneBuild s, GameObject sequence, GameObject finalPiece, Vector3 gateAt, params Vector3[] slotPoints)
    {
        finalPiece.name = GameNamesSlots.Children.FinalPiece;
        finalPiece.transform.parent = sequence.transform;

        GameObject gate = s.Child(sequence, GameNamesSlots.Children.GatePiece, gateAt);
        Look(s, gate, SlotSize, GateCell);
        s.Add<BoxCollider>(gate).size = new Vector3(SlotSize.x, SlotSize.y, 0.2f);
        s.Add<InputDispatcher>(gate);
        s.Add<RevealSprite>(gate);
        Look(s, s.Child(gate, GameNamesSlots.Children.DropHint, new Vector3(0.0f, 0.0f, -0.05f)), SlotSize, HintCell);
        DropSlot drop = s.Add<DropSlot>(gate);
        drop.armed = true;
        drop.targetPoint = gate.transform.position;

        for (int i = 0; i < slotPoints.Length; ++i)
        {
            GameObject slot = s.Child(sequence, "Slot" + i, slotPoints[i]);
            Look(s, slot, SlotSize, SlotCell);
            s.Add<BoxCollider>(slot).size = new Vector3(SlotSize.x, SlotSize.y, 0.2f);
            s.Add<InputDispatcher>(slot);
            Look(s, s.Child(slot, GameNamesSlots.Children.FilledLook, new Vector3(0.0f, 0.0f, -0.05f)), SlotSize, FilledCell);
            GameObject picture = s.Child(slot, "Picture", new Vector3(0.0f, 0.0f, -0.1f));
            Look(s, picture, SlotSize * 0.8f, PictureCell);
            s.Add<RevealSprite>(picture);
            FillSlot fill = s.Add<FillSlot>(slot);
            fill.index = i;
            fill.armed = true;
            fill.targetPoint = slot.transform.position;
        }
        s.Add<SlotSequence>(sequence);
        return sequence;
    }

    static bool Shows(Component holder)
    {
        SpriteControl sprite = holder.GetComponent<SpriteControl>();
        var composite = sprite as CompositeSpriteControl;
        return sprite != null && holder.GetComponent<Renderer>() != null &&
               (composite == null || (composite.definitions != null && composite.definitions.Length > 0));
    }

    public static void Check(SceneBuild s, GameObject sequence, string path)
    {
        string what = s.Name + ": the slot sequence " + path;
        if (sequence.GetComponent<SlotSequence>() == null)
            throw new ContentBuildException(what + " has no SlotSequence");
        Transform gate = sequence.transform.FindChild(GameNamesSlots.Children.GatePiece);
        if (gate == null || gate.GetComponent<DropSlot>() == null || gate.GetComponent<Collider>() == null ||
            gate.GetComponent<InputDispatcher>() == null || gate.GetComponent<RevealSprite>() == null || !Shows(gate))
            throw new ContentBuildException(what + " has no drop slot to press as its gate");
        Transform final = sequence.transform.FindChild(GameNamesSlots.Children.FinalPiece);
        // Its sprite, when it has one, animates at the end; a crank assembly's bag has none.
        if (final == null)
            throw new ContentBuildException(what + " has no final piece");
        foreach (MonoBehaviour waiting in final.GetComponentsInChildren<MonoBehaviour>(true))
        {
            string kind = waiting == null ? "" : waiting.GetType().Name;
            if ((kind == GameNamesSlots.Behaviours.Main || kind == GameNamesSlots.Behaviours.Stacker) && waiting.enabled)
                throw new ContentBuildException(what + ": its final piece's " + kind + " is awake before the turn");
        }

        FillSlot[] slots = sequence.GetComponentsInChildren<FillSlot>(true);
        var seen = new HashSet<int>();
        foreach (FillSlot slot in slots)
        {
            if (slot.index < 0 || slot.index >= slots.Length || !seen.Add(slot.index))
                throw new ContentBuildException(what + ": its " + slots.Length + " slots are not the indices 0 to " +
                                                (slots.Length - 1) + " (slot \"" + slot.name + "\" has " + slot.index + ")");
            Transform filled = slot.transform.FindChild(GameNamesSlots.Children.FilledLook);
            RevealSprite picture = slot.GetComponentsInChildren<RevealSprite>(true).Length > 0
                                       ? slot.GetComponentsInChildren<RevealSprite>(true)[0] : null;
            if (slot.GetComponent<Collider>() == null || slot.GetComponent<InputDispatcher>() == null || !Shows(slot) ||
                filled == null || filled.GetComponent<Renderer>() == null || picture == null || !Shows(picture))
                throw new ContentBuildException(what + ": its slot \"" + slot.name +
                                                "\" needs a collider to press, its sprite, its filled look and a picture");
        }
    }
}
