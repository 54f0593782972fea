using System.Collections.Generic;
using HalvoEngine;

// The registry of the floor's plate places and washing places, on their common parent.
public class DirtyPlateSet : MonoBehaviour
{
    public List<DirtyPlateBehaviour> plates = new List<DirtyPlateBehaviour>();
    public List<PlateWashPlace> washPlaces = new List<PlateWashPlace>();

    public void Awake()
    {
        plates = new List<DirtyPlateBehaviour>(GetComponentsInChildren<DirtyPlateBehaviour>());
        washPlaces = new List<PlateWashPlace>(GetComponentsInChildren<PlateWashPlace>());
    }

    // The first washing place of the list that holds the point takes the plate.
    public bool TryWashAt(float x, float y)
    {
        foreach (PlateWashPlace place in washPlaces)
        {
            if (place != null && place.Contains(x, y))
            {
                place.CountPlate();
                return true;
            }
        }
        return false;
    }

    // The first plate of the chair gets dirty; an id no plate has changes nothing.
    public void ShowPlate(int id)
    {
        foreach (DirtyPlateBehaviour plate in plates)
        {
            if (plate != null && plate.chairId == id)
            {
                plate.SetDirty(true);
                return;
            }
        }
    }

    public List<DirtyPlateBehaviour> ShownPlates()
    {
        var shown = new List<DirtyPlateBehaviour>();
        foreach (DirtyPlateBehaviour plate in plates)
            if (plate != null && plate.IsDirty())
                shown.Add(plate);
        return shown;
    }
}
