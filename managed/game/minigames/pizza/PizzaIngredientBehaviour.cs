using HalvoEngine;

// One ingredient, dragged from its bowl onto the pizza: dropped inside the pizza it stays there for good,
// dropped anywhere else it jumps back to its bowl.
public class PizzaIngredientBehaviour : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound4;
    const SoundBehavior.SoundEnum PlacedSound = SoundBehavior.SoundEnum.Sound15;
    const SoundBehavior.SoundEnum ReturnedSound = SoundBehavior.SoundEnum.Sound5;

    public SoundBehavior sound;
    public int kind;
    public bool dragging;
    public bool placed;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        if (!dragging || placed)
            return;
        if (Input.GetMouseButton(0))
            FollowPointer();
        else if (Input.GetMouseButtonUp(0))
            Drop();
    }

    public void OnPressBegan()
    {
        sound.Play(PickSound);
        dragging = true;
    }

    public void Drop()
    {
        dragging = false;
        var pizza = (PizzaBase)Object.FindObjectOfType(typeof(PizzaBase));
        var controller = (PizzaGameController)Object.FindObjectOfType(typeof(PizzaGameController));
        Vector3 at = transform.position;
        if (pizza.ContainsPoint(new Vector3(at.x, at.y, pizza.transform.position.z)))
        {
            sound.Play(PlacedSound);
            controller.PlaceIngredient(this);
            transform.parent = pizza.transform;
            placed = true;
        }
        else
        {
            sound.Play(ReturnedSound);
            controller.ReturnToBowl(this);
        }
    }

    public void FollowPointer()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform own = transform;
        own.position = new Vector3(w.x, w.y, own.position.z);
    }
}
