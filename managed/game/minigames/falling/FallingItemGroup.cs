using HalvoEngine;

// The parent of every falling item: it knows the baskets, and starts the end of the scene once its last
// child is gone.
public class FallingItemGroup : MonoBehaviour
{
    public AudioClip startClip;
    public ItemBasket[] baskets;
    public FallingItemController controller;
    public int childCount;
    public bool finished;

    public void Start()
    {
        PlayStartClip();
        controller = (FallingItemController)Object.FindObjectOfType(typeof(FallingItemController));
        GatherBaskets();
    }

    public void Update()
    {
        if (AllItemsGone() && !finished)
        {
            if (controller != null)
                controller.Finish();
            finished = true;
        }
    }

    public bool AllItemsGone()
    {
        childCount = transform.GetChildCount();
        return childCount == 0;
    }

    // An item that starts before the group asks for its basket all the same.
    public ItemBasket FindBasket(int id)
    {
        if (baskets == null)
            GatherBaskets();
        foreach (ItemBasket basket in baskets)
            if (basket != null && basket.id == id)
                return basket;
        return null;
    }

    // A basket the scene lacks is infinitely far: no release is near it.
    public Vector3 GetBasketSpawnPoint(int id)
    {
        ItemBasket basket = FindBasket(id);
        if (basket == null)
            return new Vector3(float.PositiveInfinity, float.PositiveInfinity, 0.0f);
        return basket.spawnPoint;
    }

    public void PlayStartClip()
    {
        AudioSource source = audio;
        if (source != null)
            source.PlayOneShot(startClip);
    }

    void GatherBaskets()
    {
        Object[] found = Object.FindObjectsOfType(typeof(ItemBasket));
        baskets = new ItemBasket[found.Length];
        for (int i = 0; i < found.Length; ++i)
            baskets[i] = (ItemBasket)found[i];
    }
}
