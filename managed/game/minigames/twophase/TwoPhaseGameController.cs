using HalvoEngine;

// The two-phase game's flow: phase one under its own camera until the container's processing ends, then
// phase two under the second camera until the sixth carried item is delivered; then the celebration, the
// save and the serving scene.
public class TwoPhaseGameController : MonoBehaviour
{
    public const int ItemsToDeliver = 6;
    public const float SwitchDelay = 3.0f;
    public const float EndDelay = 3.0f;
    const SoundBehavior.SoundEnum CelebrationSound = SoundBehavior.SoundEnum.Sound15;

    public CarriedItem[] items;
    public ParticleSoundEmitter celebration;
    public PhaseOneController phaseOne;
    public CharacterAnimator[] characters;
    public SoundBehavior sound;
    public GameObject deliveryEffectPrefab;
    public Camera phaseOneCamera;
    public Camera phaseTwoCamera;
    public int delivered;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        items = (CarriedItem[])Object.FindObjectsOfType(typeof(CarriedItem));
        celebration = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
        phaseOne = (PhaseOneController)Object.FindObjectOfType(typeof(PhaseOneController));
    }

    public void ItemDelivered(int id)
    {
        // Every match is visited; the last one wins, none leaves the origin.
        Vector3 p = Vector3.zero;
        foreach (CarriedItem item in items)
        {
            if (item.id == id)
                p = CarriedItem.PointInFront(item);
        }
        Object.Instantiate(deliveryEffectPrefab, p, transform.rotation);
        CountDelivery();
        if (delivered == ItemsToDeliver)
            FinishGame();
    }

    public void CountDelivery()
    {
        delivered = delivered + 1;
    }

    public void FinishGame()
    {
        GameObject finishing = GameObject.Find(GameNamesTwoPhase.Objects.FinishingObject);
        GameObject destination = GameObject.Find(GameNamesTwoPhase.Objects.FinishingDestination);
        finishing.transform.position = destination.transform.position;
        PlayAllSecondClips();
        celebration.StartEmitting();
        sound.Stop();
        sound.Play(CelebrationSound);
        Invoke(GameNames.Messages.EndGame, EndDelay);
    }

    public void PhaseOneDone()
    {
        sound.Stop();
        sound.Play(CelebrationSound);
        celebration.StartEmitting();
        Invoke(GameNamesTwoPhase.Messages.SwitchToPhaseTwo, SwitchDelay);
    }

    public void SwitchToPhaseTwo()
    {
        phaseOne.SetCameraActive(phaseOneCamera, false);
        phaseOne.SetCameraActive(phaseTwoCamera, true);
        characters = (CharacterAnimator[])Object.FindObjectsOfType(typeof(CharacterAnimator));
        foreach (CharacterAnimator character in characters)
            character.ReactAndResumeIdle();
    }

    public void PlayAllFirstClips()
    {
        foreach (TwoClipAnimator animator in (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator)))
            animator.PlayFirstClip();
    }

    public void PlayAllSecondClips()
    {
        foreach (TwoClipAnimator animator in (TwoClipAnimator[])Object.FindObjectsOfType(typeof(TwoClipAnimator)))
            animator.PlaySecondClip();
    }

    public void EndGame()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}
