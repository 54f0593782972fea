using System.Collections.Generic;
using HalvoEngine;

// The pizza game: the spread first (the tool fills up), then every ingredient onto the pizza (they may
// go on early), a celebration, and three seconds later the result overlay takes over with its variant 1.
public class PizzaGameController : MonoBehaviour
{
    public const int Spreading = 0;
    public const int SpreadFinished = 1;
    public const int Toppings = 2;
    public const int Celebration = 3;
    public const int WaitingForEnd = 4;
    public const float StackStep = 0.1f;
    public const float FinishDelay = 3.0f;
    public const int ResultVariant = 1;

    const SoundBehavior.SoundEnum SpreadDoneSound = SoundBehavior.SoundEnum.Sound3;
    const SoundBehavior.SoundEnum AllPlacedSound = SoundBehavior.SoundEnum.Sound15;

    public SoundBehavior sound;
    public IngredientBowl[] bowls;
    public PizzaBase pizza;
    public PizzaDragItem spreader;
    public TwoClipAnimator helperAnimator;
    public ParticleSoundEmitter celebration;
    public readonly HashSet<PizzaIngredientBehaviour> remaining = new HashSet<PizzaIngredientBehaviour>();
    public GameObject gameCamera;
    public ResultOverlay overlay;
    public GameObject placeEffectPrefab;
    public int state;
    public float stackOffset;

    public PizzaGameController()
    {
        stackOffset = StackStep;
    }

    // The overlay comes with the game: added here when the game is loaded on its own, left to the scene
    // loader when a transition brought it (the loader adds the overlay to every mini-game), so the game never
    // runs under two overlays with two cameras and two countdowns.
    public void Awake()
    {
        if (SceneLoader.IsIdle || !SceneLoader.NeedsOverlay(SceneLoader.NextScene))
            Application.LoadLevelAdditive(GameNames.Scenes.Overlay);
    }

    public void Start()
    {
        gameCamera = transform.FindChild(GameNames.Children.Camera).gameObject;
        celebration = GetComponent<ParticleSoundEmitter>();
        pizza = GetComponent<PizzaBase>();
        spreader = (PizzaDragItem)Object.FindObjectOfType(typeof(PizzaDragItem));
        helperAnimator = (TwoClipAnimator)Object.FindObjectOfType(typeof(TwoClipAnimator));
        Object[] foundBowls = Object.FindObjectsOfType(typeof(IngredientBowl));
        bowls = new IngredientBowl[foundBowls.Length];
        for (int i = 0; i < foundBowls.Length; ++i)
            bowls[i] = (IngredientBowl)foundBowls[i];
        foreach (Object each in Object.FindObjectsOfType(typeof(PizzaIngredientBehaviour)))
        {
            var ingredient = (PizzaIngredientBehaviour)each;
            remaining.Add(ingredient);
            ReturnToBowl(ingredient);
        }
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        switch (state)
        {
            case Spreading:
                if (IsSpreadingDone())
                {
                    state = SpreadFinished;
                    Object.Destroy(spreader.gameObject);
                    helperAnimator.PlayFirstClip();
                    sound.Stop();
                    sound.Play(SpreadDoneSound);
                }
                break;
            case SpreadFinished:
                state = Toppings;
                pizza.FinishSpreading();
                break;
            case Toppings:
                if (AreAllIngredientsPlaced())
                {
                    state = Celebration;
                    helperAnimator.PlaySecondClip();
                    sound.Play(AllPlacedSound);
                }
                break;
            case Celebration:
                celebration.StartEmitting();
                Invoke(GameNamesPizza.Messages.FinishGame, FinishDelay);
                state = WaitingForEnd;
                break;
        }
    }

    public bool IsSpreadingDone()
    {
        return spreader.IsFull();
    }

    public bool AreAllIngredientsPlaced()
    {
        return remaining.Count == 0;
    }

    public void PlaceIngredient(PizzaIngredientBehaviour ingredient)
    {
        float z = pizza.transform.position.z - stackOffset;
        stackOffset += StackStep;
        Transform moved = ingredient.transform;
        Vector3 at = moved.position;
        moved.position = new Vector3(at.x, at.y, z);
        SpawnPlaceEffect(moved.position);
        remaining.Remove(ingredient);
    }

    public void ReturnToBowl(PizzaIngredientBehaviour ingredient)
    {
        foreach (IngredientBowl bowl in bowls)
        {
            if (bowl.kind == ingredient.kind)
            {
                bowl.TakeIngredient(ingredient);
                return;
            }
        }
    }

    public void SpawnPlaceEffect(Vector3 position)
    {
        Object.Instantiate(placeEffectPrefab, position + new Vector3(0.0f, 0.0f, -1.0f), placeEffectPrefab.transform.rotation);
    }

    public void FinishGame()
    {
        overlay = (ResultOverlay)Object.FindObjectOfType(typeof(ResultOverlay));
        SetCameraActive(gameCamera, false);
        overlay.Show(ResultVariant);
    }

    // The camera and its GUI layer go on and off together; a camera switched on takes the presses' rays.
    public void SetCameraActive(GameObject cameraObject, bool on)
    {
        Camera view = cameraObject.camera;
        view.enabled = on;
        GUILayer layer = cameraObject.GetComponent<GUILayer>();
        if (layer != null)
            layer.enabled = on;
        if (on)
            InputDispatcher.RayCamera = view;
    }
}
