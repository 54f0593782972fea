using HalvoEngine;

// A bowl for one kind of ingredient: an ingredient returned to it lands at a random point about its
// middle, drawn in the bowl's own space.
public class IngredientBowl : MonoBehaviour
{
    public int kind;

    public void Update()
    {
    }

    public Vector3 RandomPointInside()
    {
        Vector3 r = Random.insideUnitSphere;
        float s = collider.bounds.extents.magnitude;
        return transform.TransformPoint(r * s);
    }

    public void TakeIngredient(Component item)
    {
        Vector3 p = RandomPointInside();
        Transform moved = item.transform;
        moved.position = new Vector3(p.x, p.y, moved.position.z);
        moved.parent = transform;
    }
}
