using System.Collections.Generic;
using HalvoEngine;

// What the floor's toys share: the seated customers of one floor page react.
public static class FloorPageReaction
{
    public static void React(int page)
    {
        var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
        if (floor == null)
            return;
        List<GastrovellClientBehaviour> seated = floor.GetSeatedCustomersOnPage(page);
        for (int i = 0; i < seated.Count; ++i)
            seated[i].OnSeatedReaction();
    }
}
