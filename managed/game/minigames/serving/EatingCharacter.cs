using HalvoEngine;

// The served animal: blinks now and then, opens its mouth when food is grabbed, takes the first food
// released over its face and chews it for 70 frames, then shows its satisfied pose.
public class EatingCharacter : MonoBehaviour
{
    const int BlinkInterval = 120;
    const int ChewFrames = 70;
    const int FaceChewing = 0;
    const int FaceSatisfied = 1;
    const int FaceMouthOpen = 2;
    const int EyesBlink = 0;
    const int EyesSatisfied = 1;

    public GameObject face;
    public GameObject eyes;
    public CrumbBurst crumbs;
    public AudioSource voice;
    public BytesTextureLoader textureLoader;
    public AudioClip chewClip;
    public AudioClip doneClip;
    public AudioClip openClip;
    public Object texturedObject;
    public int frameCounter;
    public float mouthMargin = 1.0f;
    public int chewEndFrame;
    public bool hit;
    public bool finished;

    SpriteControl faceSprite;
    SpriteControl eyesSprite;

    public void Start()
    {
        textureLoader = (BytesTextureLoader)Object.FindObjectOfType(typeof(BytesTextureLoader));
        hit = false;
        finished = false;
        voice = GetComponent<AudioSource>();
        if (texturedObject != null && textureLoader != null)
            textureLoader.GetTexture(texturedObject);
    }

    public void Update()
    {
        if (frameCounter % BlinkInterval == 0 && !EyesSprite().Animating && !finished)
            Blink();
        if (hit && !finished)
            FinishChewing();
        frameCounter = frameCounter + 1;
    }

    public bool IsHit() { return hit; }
    public void SetHit(bool value) { hit = value; }
    public bool IsFinished() { return finished; }
    public void SetFinished(bool value) { finished = value; }

    public void Blink()
    {
        EyesSprite().PlayAnimation(EyesBlink);
    }

    public void OpenMouth()
    {
        voice.PlayOneShot(openClip);
        FaceSprite().PlayAnimation(FaceMouthOpen);
    }

    public void CloseMouth()
    {
        FaceSprite().Refresh();
    }

    // The face's bounds grown by the margin on every side, exclusive; only the first food is taken.
    public bool CheckInMouth(Vector3 p)
    {
        Bounds b = face.GetComponent<Renderer>().bounds;
        float m = mouthMargin;
        Vector3 min = b.min;
        Vector3 max = b.max;
        if (min.x - m < p.x && p.x < max.x + m && min.y - m < p.y && p.y < max.y + m && !hit)
        {
            hit = true;
            crumbs.Burst();
            StartChewing();
            chewEndFrame = frameCounter + ChewFrames;
            return true;
        }
        return false;
    }

    public void StartChewing()
    {
        if (finished)
            return;
        voice.loop = true;
        voice.clip = chewClip;
        voice.Play();
        FaceSprite().PlayAnimation(FaceChewing);
    }

    public void FinishChewing()
    {
        if (frameCounter <= chewEndFrame)
            return;
        voice.Stop();
        crumbs.StopEmitting();
        FaceSprite().PlayAnimation(FaceSatisfied);
        EyesSprite().PlayAnimation(EyesSatisfied);
        finished = true;
        voice.loop = false;
        voice.PlayOneShot(doneClip);
    }

    public void AttachCrumbs()
    {
        crumbs = (CrumbBurst)Object.FindObjectOfType(typeof(CrumbBurst));
        GameObject mouth = GameObject.Find(GameNames.Children.MouthPoint);
        crumbs.transform.parent = mouth.transform;
        crumbs.transform.localPosition = new Vector3(0.0f, 0.0f, -2.0f);
    }

    SpriteControl FaceSprite()
    {
        if (faceSprite == null)
            faceSprite = face.GetComponent<SpriteControl>();
        return faceSprite;
    }

    SpriteControl EyesSprite()
    {
        if (eyesSprite == null)
            eyesSprite = eyes.GetComponent<SpriteControl>();
        return eyesSprite;
    }
}
