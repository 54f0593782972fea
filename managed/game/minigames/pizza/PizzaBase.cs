using HalvoEngine;

// The pizza: its collider bounds where ingredients are accepted, its inner area's collider where the
// spread goes, and its sprite's first animation shows the finished spread.
public class PizzaBase : MonoBehaviour
{
    public Transform innerArea;

    public void Start()
    {
        innerArea = transform.FindChild(GameNames.Children.SpreadArea);
    }

    public void Update()
    {
    }

    public bool ContainsPoint(Vector3 point)
    {
        return collider.bounds.Contains(point);
    }

    public bool InnerAreaContainsPoint(Vector3 point)
    {
        return innerArea.gameObject.collider.bounds.Contains(point);
    }

    public void FinishSpreading()
    {
        RemoveBlobs();
        PlaySpreadAnimation();
    }

    public void RemoveBlobs()
    {
        foreach (SpreadBlob blob in GetComponentsInChildren<SpreadBlob>())
            Object.Destroy(blob.gameObject);
    }

    public void PlaySpreadAnimation()
    {
        GetComponent<SpriteControl>().PlayAnimation(0);
    }
}
