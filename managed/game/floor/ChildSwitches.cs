using System.Collections.Generic;
using HalvoEngine;

// Switches what lies under an object on or off. Each switch searches afresh, as the object holds then, into
// a list its caller keeps: no array per switch once the list has grown.
public static class ChildSwitches
{
    public static void SetRenderers(Component under, List<Renderer> kept, bool on)
    {
        under.GetComponentsInChildren<Renderer>(false, kept);
        for (int i = 0; i < kept.Count; ++i)
            kept[i].enabled = on;
    }

    public static void SetColliders(Component under, List<Collider> kept, bool on)
    {
        under.GetComponentsInChildren<Collider>(false, kept);
        for (int i = 0; i < kept.Count; ++i)
            kept[i].enabled = on;
    }
}
