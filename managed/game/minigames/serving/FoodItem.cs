using HalvoEngine;

// The food of the dish: grabbed, it opens the animal's mouth and follows the pointer by velocity; released
// over the mouth it is eaten (hidden, or its layers played off) and its crumbs stop, anywhere else the
// mouth closes again.
public class FoodItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum TableSound = SoundBehavior.SoundEnum.Sound82;

    public EatingCharacter character;
    public GameObject crumbEmitterObject;
    public bool dragging;
    public Vector3 pointerPoint;
    public bool eaten;
    public bool layered;
    public bool isCookieBox;
    public float maxSpeed = 20.0f;

    public void Start()
    {
        eaten = false;
        character = (EatingCharacter)Object.FindObjectOfType(typeof(EatingCharacter));
        crumbEmitterObject = GameObject.Find(GameNames.Children.CrumbEmitter);
        if (name.Contains(GameNames.Dishes.CookieBox))
        {
            isCookieBox = true;
            ShowBoxContents();
        }
        SetupCrumbEmitter();
    }

    // The box shows the cookies the cookie game put in it: sprite i the frame of entry i (entries count
    // from 1); sprites past the entries keep their look.
    void ShowBoxContents()
    {
        SpriteControl[] sprites = GetComponentsInChildren<SpriteControl>();
        System.Collections.Generic.List<int> contents = SavedGameState.Instance.BoxContents;
        int count = contents != null ? contents.Count : 0;
        for (int i = 0; i < sprites.Length && i < count; ++i)
            sprites[i].PlayAnimationAt(0, contents[i] - 1);
    }

    public void SetupCrumbEmitter()
    {
        if (name.Contains(GameNamesServing.LayeredMarker))
        {
            layered = true;
            if (transform.childCount > 0 && transform.GetChild(0).name.Contains(GameNames.Dishes.Special) &&
                crumbEmitterObject != null)
            {
                crumbEmitterObject.transform.parent = transform;
                crumbEmitterObject.particleEmitter.emit = true;
            }
            return;
        }
        if (crumbEmitterObject != null)
        {
            crumbEmitterObject.transform.parent = transform;
            if (!name.Contains(GameNames.Dishes.CookieBox))
                crumbEmitterObject.particleEmitter.emit = true;
        }
        layered = false;
    }

    public void OnPressBegan()
    {
        dragging = true;
        // A scene whose character did not load has no mouth; it is on its way back to the floor.
        if (!eaten && character != null)
            character.OpenMouth();
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
            DragStep();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    public void DragStep()
    {
        pointerPoint = PointerDrag.Towards(transform, rigidbody, maxSpeed);
    }

    public void OnPressEnded()
    {
        if (character == null)
            return;
        if (character.CheckInMouth(pointerPoint) && !eaten)
        {
            transform.rotation = Quaternion.identity;
            if (!isCookieBox)
            {
                if (!layered)
                    GetComponent<SpriteControl>().Hide(true);
                else
                    GetComponentInChildren<SpriteControl>().PlayAnimation(0);
            }
            else
            {
                foreach (SpriteControl sprite in GetComponentsInChildren<SpriteControl>())
                    sprite.Hide(true);
            }
            eaten = true;
            if (crumbEmitterObject != null)
                crumbEmitterObject.particleEmitter.emit = false;
        }
        else if (!eaten)
        {
            character.CloseMouth();
        }
    }

    public void OnCollisionEnter(Collision collision)
    {
        if (collision.gameObject.name != GameNames.Children.Table)
            return;
        Debug.Log(GameNamesServing.Logs.FoodOnTable);
        var sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        sound.PlayOneShot(TableSound);
        sound.PlayOneShot(TableSound);
    }
}
