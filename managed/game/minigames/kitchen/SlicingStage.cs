using HalvoEngine;

// Brings the three items in one after another, sends the blade and the button to each and home again, and
// celebrates when the third is gone.
public class SlicingStage : MonoBehaviour
{
    public SoundBehavior sound;
    public SlicerButton button;
    public SlicerBlade blade;
    public GameObject secondItem;
    public GameObject firstItem;
    public GameObject thirdItem;
    public ParticleSoundEmitter celebration;
    public int state;
    public Vector3 buttonHome;
    public Vector3 bladeHome;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        celebration = GetComponent<ParticleSoundEmitter>();
        button = (SlicerButton)Object.FindObjectOfType(typeof(SlicerButton));
        blade = (SlicerBlade)Object.FindObjectOfType(typeof(SlicerBlade));
        buttonHome = button.transform.position;
        bladeHome = blade.transform.position;
    }

    public void Update()
    {
        switch (state)
        {
            case 0:
                firstItem = Make(firstItem);
                MoveHelpersTo(firstItem);
                SetState(1);
                break;
            case 1:
                if (IsFirstItemGone())
                {
                    SendHelpersHome();
                    SetState(2);
                }
                break;
            case 2:
                secondItem = Make(secondItem);
                MoveHelpersTo(secondItem);
                SetState(3);
                break;
            case 3:
                if (IsSecondItemGone())
                {
                    SendHelpersHome();
                    SetState(4);
                }
                break;
            case 4:
                thirdItem = Make(thirdItem);
                SetState(5);
                break;
            case 5:
                if (thirdItem.GetComponent<ItemPreparation>().done)
                {
                    MoveHelpersTo(thirdItem);
                    SetState(6);
                }
                break;
            case 6:
                if (IsThirdItemGone())
                {
                    SendHelpersHome();
                    celebration.StartEmitting();
                    SetState(7);
                }
                break;
        }
    }

    GameObject Make(GameObject prefab)
    {
        var copy = (GameObject)Object.Instantiate(prefab);
        copy.transform.parent = transform;
        return copy;
    }

    public bool IsDone()
    {
        return state == 7;
    }

    public void MoveHelpersTo(GameObject item)
    {
        Vector3 p = item.transform.FindChild(GameNamesKitchen.Children.BladeTarget).position;
        Vector3 q = item.transform.FindChild(GameNamesKitchen.Children.ButtonTarget).position;
        blade.MoveTo(p);
        button.MoveTo(q);
        button.MakeReady();
    }

    public void SendHelpersHome()
    {
        blade.MoveTo(bladeHome);
        button.MoveAway(buttonHome);
    }

    public void SetState(int next)
    {
        state = next;
    }

    public bool IsItemGone(Object item)
    {
        return item == null;
    }

    public bool IsFirstItemGone()
    {
        return IsItemGone(firstItem);
    }

    public bool IsSecondItemGone()
    {
        return IsItemGone(secondItem);
    }

    public bool IsThirdItemGone()
    {
        return IsItemGone(thirdItem);
    }
}
