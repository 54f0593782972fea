using System.Collections.Generic;
using HalvoEngine;

// The registry of the floor's plate places, on their parent.
public class DirtyPlateSet : MonoBehaviour
{
    public List<DirtyPlateBehaviour> plates = new List<DirtyPlateBehaviour>();

    public void Awake()
    {
        plates = new List<DirtyPlateBehaviour>(GetComponentsInChildren<DirtyPlateBehaviour>());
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
