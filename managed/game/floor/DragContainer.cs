using HalvoEngine;

// A container the player drags with the pointer (its z stays), which places given items at random
// points inside its drop area.
public class DragContainer : MonoBehaviour
{
    public Transform depthReference;
    // Matched by other scripts to their items; the container itself never reads it.
    public int key;
    public bool dragging;

    public void Start()
    {
        depthReference = transform.FindChild(GameNamesFoundations.Children.DropArea);
    }

    public void OnPressBegan()
    {
        dragging = true;
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    public void FollowPointer()
    {
        Vector3 p = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform own = transform;
        own.position = new Vector3(p.x, p.y, own.position.z);
    }

    public Vector3 RandomPointInside()
    {
        depthReference = transform.FindChild(GameNamesFoundations.Children.DropArea);
        Bounds area = depthReference.collider.bounds;
        Vector3 r = Random.insideUnitSphere * area.extents.magnitude;
        return transform.TransformPoint(r);
    }

    public void DropInside(GameObject item)
    {
        Vector3 p = RandomPointInside();
        Transform placed = item.transform;
        placed.position = new Vector3(p.x, p.y, depthReference.position.z);
        placed.parent = transform;
    }
}
