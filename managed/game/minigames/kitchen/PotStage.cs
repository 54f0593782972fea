using HalvoEngine;

// The pot stage's sequence: the first ingredient poured, the bowls tipped, the stirring, the last
// ingredient, each woken by its character; then the celebration.
public class PotStage : MonoBehaviour
{
    public const float CelebrationDelay = 0.5f;
    public const string CelebrateMessage = "Celebrate";

    public SoundBehavior sound;
    public GameObject firstCharacter;
    public GameObject thirdCharacter;
    public GameObject secondCharacter;
    public DropIngredient dropIngredient;
    public DropIngredientCopy dropIngredientCopy;
    public PotStirringTool stirringTool;
    public TwoClipAnimator helperAnimator;
    public DragContainer[] bowls;
    public ParticleSoundEmitter celebration;
    public CookingPot pot;
    public int state;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        dropIngredient = (DropIngredient)Object.FindObjectOfType(typeof(DropIngredient));
        dropIngredientCopy = (DropIngredientCopy)Object.FindObjectOfType(typeof(DropIngredientCopy));
        stirringTool = (PotStirringTool)Object.FindObjectOfType(typeof(PotStirringTool));
        helperAnimator = (TwoClipAnimator)Object.FindObjectOfType(typeof(TwoClipAnimator));
        bowls = (DragContainer[])Object.FindObjectsOfType(typeof(DragContainer));
        celebration = GetComponent<ParticleSoundEmitter>();
        pot = (CookingPot)Object.FindObjectOfType(typeof(CookingPot));
        foreach (PotPiece piece in (PotPiece[])Object.FindObjectsOfType(typeof(PotPiece)))
            PlacePieceInBowl(piece);
    }

    public void Update()
    {
        switch (state)
        {
            case 0:
                WakeCharacter(firstCharacter);
                SetState(1);
                break;
            case 1:
                if (dropIngredient == null)
                {
                    pot.StartLoop();
                    SetState(2);
                }
                break;
            case 2:
                helperAnimator.PlayFirstClip();
                SetState(3);
                break;
            case 3:
                if (AreBowlsEmptied())
                {
                    helperAnimator.PlaySecondClip();
                    SetState(4);
                }
                break;
            case 4:
                WakeCharacter(secondCharacter);
                SetState(5);
                break;
            case 5:
                if (stirringTool == null)
                    SetState(6);
                break;
            case 6:
                WakeCharacter(thirdCharacter);
                SetState(7);
                break;
            case 7:
                if (dropIngredientCopy == null)
                {
                    pot.StopLoop();
                    Invoke(CelebrateMessage, CelebrationDelay);
                    SetState(8);
                }
                break;
        }
    }

    public bool IsDone()
    {
        return state == 8;
    }

    public void WakeCharacter(GameObject character)
    {
        var animator = character.GetComponent<CharacterAnimator>();
        animator.enabled = true;
        animator.ReactAndResumeIdle();
    }

    public bool AreBowlsEmptied()
    {
        foreach (DragContainer bowl in bowls)
            if (bowl != null)
                return false;
        return true;
    }

    public void PlacePieceInBowl(PotPiece piece)
    {
        foreach (DragContainer bowl in bowls)
        {
            if (bowl.key == piece.kind)
            {
                piece.collider.enabled = false;
                bowl.DropInside(piece.gameObject);
                return;
            }
        }
    }

    public void Celebrate()
    {
        celebration.StartEmitting();
    }

    public void SetState(int next)
    {
        state = next;
    }
}
