using System.Collections.Generic;
using HalvoEngine;

// Switches what lies under an object on or off. Each switch searches afresh, as the object holds then, into
// one list shared by every switch (a switch runs no script while it walks the list) and emptied after it:
// no array per switch, and nothing more for each object that might be switched.
public static class ChildSwitches
{
    static readonly List<Renderer> Renderers = new List<Renderer>();
    static readonly List<Collider> Colliders = new List<Collider>();

    public static void SetRenderers(Component under, bool on)
    {
        under.GetComponentsInChildren<Renderer>(false, Renderers);
        for (int i = 0; i < Renderers.Count; ++i)
            Renderers[i].enabled = on;
        Renderers.Clear();
    }

    public static void SetColliders(Component under, bool on)
    {
        under.GetComponentsInChildren<Collider>(false, Colliders);
        for (int i = 0; i < Colliders.Count; ++i)
            Colliders[i].enabled = on;
        Colliders.Clear();
    }
}
