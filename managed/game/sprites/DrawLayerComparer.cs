using System.Collections.Generic;

// Orders shared-mesh quads by draw layer, lowest first.
public class DrawLayerComparer : IComparer<SharedMeshQuad>
{
    public int Compare(SharedMeshQuad a, SharedMeshQuad b)
    {
        if (a.drawLayer > b.drawLayer)
            return 1;
        if (a.drawLayer < b.drawLayer)
            return -1;
        return 0;
    }
}
