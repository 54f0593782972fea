using HalvoEngine;

// A basket the items of its id are thrown into: it shows its active look while one of them is held, a
// copy of each item it receives, and reacts to the second.
public class ItemBasket : MonoBehaviour
{
    const int ReactionAt = 2;

    public AudioClip reactionClipA;
    public AudioClip reactionClipB;
    public GameObject itemPrefab;
    public FallingItemController controller;
    public int received;
    public int id;
    public Vector3 spawnPoint;

    public void Start()
    {
        controller = (FallingItemController)Object.FindObjectOfType(typeof(FallingItemController));
        Transform spawn = transform.Find(GameNames.Children.SpawnPoint);
        spawnPoint = spawn != null ? spawn.position : transform.position;
    }

    public void SetIdleLook(bool idle)
    {
        ShowLook(GameNames.Children.IdleLook, idle);
        ShowLook(GameNames.Children.ActiveLook, !idle);
    }

    public void ShowActiveLook()
    {
        SetIdleLook(false);
    }

    public void ShowIdleLook()
    {
        SetIdleLook(true);
    }

    public void ReceiveItem()
    {
        if (controller != null)
            controller.PlayDropSound();
        if (itemPrefab != null)
            Object.Instantiate(itemPrefab, spawnPoint, transform.rotation);
        received = received + 1;
        if (received == ReactionAt)
            PlayRandomReaction();
    }

    public void PlayRandomReaction()
    {
        int r = Random.Range(1, 3);
        Debug.Log(GameNamesFalling.Logs.Reaction + r);
        AudioSource source = audio;
        if (source == null)
            return;
        source.clip = r == 1 ? reactionClipB : reactionClipA;
        source.Play();
    }

    void ShowLook(string name, bool shown)
    {
        Transform look = transform.Find(name);
        Renderer shape = look != null ? look.renderer : null;
        if (shape != null)
            shape.enabled = shown;
    }
}
