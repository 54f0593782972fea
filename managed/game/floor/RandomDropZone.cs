using System.Collections.Generic;
using HalvoEngine;

// Scatters a few items at random places of an area of a floor page; each tapped item goes, the character
// beside the zone reacts, and some time after a page's items are all gone they come back. The counts per
// page last for the whole run, so collected items stay collected across scene loads.
public class RandomDropZone : MonoBehaviour
{
    public GameObject itemPrefab;
    public Collider area;
    public List<GameObject> items;
    public AudioClip tapSoundA;
    public AudioClip tapSoundB;
    public AudioClip fourthTapSoundA;
    public AudioClip fourthTapSoundB;
    public int page;
    public int style;
    public int tapCount;

    // Items that should be present, by page.
    public static List<int> itemCounts;
    // When each page's items come back (the largest float when none is due). One time per page: with one
    // shared time, the zone that saw it first refilled its own page, whichever page had emptied.
    public static List<float> refillTimes;

    public const int ItemsPerPage = 4;
    const float RefillSeconds = 20.0f;
    const int PlatformDevice = 8;

    SpriteControl character;

    public RandomDropZone()
    {
        page = 2;
    }

    // For the cases: a run's first floor again.
    internal static void ResetForTests()
    {
        itemCounts = null;
        refillTimes = null;
    }

    public void Start()
    {
        if ((int)Application.platform == PlatformDevice &&
            !iPhoneSettings.generation.ToString().Contains(GameNamesFloorExtras.ZoneGenerationFragment))
        {
            Object.Destroy(gameObject);
            return;
        }
        if (itemCounts == null)
            itemCounts = new List<int>();
        if (refillTimes == null)
            refillTimes = new List<float>();
        items = new List<GameObject>();
        area = transform.FindChild(GameNamesFloorExtras.Children.ZoneArea).collider;
        character = transform.FindChild(GameNamesFloorExtras.Children.ZoneCharacter).GetComponent<SpriteControl>();
        ShowCharacter(0);
        while (itemCounts.Count <= page)
        {
            itemCounts.Add(ItemsPerPage);
            refillTimes.Add(float.MaxValue);
        }
    }

    void ShowCharacter(int frame)
    {
        character.PlayAnimation(style);
        character.SetCurrentFrame(frame);
    }

    public void Update()
    {
        while (itemCounts[page] > items.Count)
            Spawn();
        if (Time.time >= refillTimes[page])
        {
            itemCounts[page] = ItemsPerPage;
            refillTimes[page] = float.MaxValue;
        }
    }

    void Spawn()
    {
        Bounds bounds = area.bounds;
        Vector3 size = bounds.size;
        Vector3 min = bounds.min;
        var at = new Vector3(min.x + Random.Range(0.0f, size.x), min.y + Random.Range(0.0f, size.y), transform.position.z);
        var item = (GameObject)Object.Instantiate(itemPrefab, at, itemPrefab.transform.rotation);
        // The item may come from a template kept switched off in the scene.
        item.SetActive(true);
        RandomDropItem own = item.GetComponent<RandomDropItem>();
        if (own != null)
            own.zone = this;
        items.Add(item);
    }

    public void CollectItem(RandomDropItem item)
    {
        if (item == null)
            return;
        if (items.Remove(item.gameObject))
        {
            itemCounts[page] -= 1;
            if (itemCounts[page] < 1)
                refillTimes[page] = Time.time + RefillSeconds;
        }
        Object.Destroy(item.gameObject);
        ShowCharacter(1);
        Invoke(GameNamesFloorExtras.Messages.ResetCharacter, 1.0f);
        tapCount += 1;
        AudioClip sound;
        if (tapCount < ItemsPerPage)
        {
            sound = style == 0 ? tapSoundA : tapSoundB;
        }
        else
        {
            sound = style == 0 ? fourthTapSoundA : fourthTapSoundB;
            tapCount = 0;
        }
        if (sound != null)
            audio.PlayOneShot(sound);
    }

    public void ResetCharacter()
    {
        ShowCharacter(0);
    }
}
