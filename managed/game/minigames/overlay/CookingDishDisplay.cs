using HalvoEngine;

// The dish in the cooking machine: one child per result variant, the shown one stepping through its
// cooking stages (frames 0 to 2 of its first animation) with steam from the second stage on.
public class CookingDishDisplay : MonoBehaviour
{
    public EmissionToggle steam;
    public Transform dishZero;
    public Transform dishOne;
    public GameObject shownDish;
    public int phase;

    public void Start()
    {
        steam = (EmissionToggle)Object.FindObjectOfType(typeof(EmissionToggle));
        dishOne = transform.Find(GameNames.Dishes.Name(0));
        dishZero = transform.Find(GameNames.Dishes.Name(1));
    }

    public void ShowDishOne(bool on)
    {
        dishOne.GetComponent<Renderer>().enabled = on;
        shownDish = dishOne.gameObject;
    }

    public void ShowDishZero(bool on)
    {
        dishZero.GetComponent<Renderer>().enabled = on;
        shownDish = dishZero.gameObject;
    }

    public void SetPhase(int p)
    {
        phase = p;
        if (p < 0 || p > 2)
            return;
        // No variant shown, no sprite to set: the steam still follows the stage.
        if (shownDish != null)
            shownDish.GetComponent<SpriteControl>().PlayAnimationAt(0, p);
        if (p == 0)
            steam.StopEmitting();
        else
            steam.StartEmitting();
    }
}
