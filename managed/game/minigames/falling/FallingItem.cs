using HalvoEngine;

// One item: it hangs from the group until its delay is over, falls with a push along +x, and once it lies
// on the ground the player can throw it. Released near its own basket it goes in; near another basket or
// at the ground line it jumps back to where it last rested; elsewhere it flies on with the throw.
public class FallingItem : MonoBehaviour
{
    const int BasketCount = 4;
    const int DelayChoices = 3;
    const float OwnBasketReach = 4.6f;
    const float OtherBasketReach = 4.0f;
    const float ThrowScale = 15.0f;
    const float FallingMass = 3.0f;
    const float PushMin = 3.0f;
    const float PushMax = 25.0f;
    const float PushScale = 9.0f;

    public AudioClip pressClip;
    public AudioClip releaseClip;
    public FallingItemGroup group;
    public ItemBasket basket;
    public float[] basketDistances;
    public AudioSource groupAudio;
    public float maxPointerSpeed;
    public Vector3 throwVelocity;
    public int id;
    public bool canFall;
    public Vector3 restPosition;
    public bool dragging;
    public bool nearBasket;
    public float fallDelay;
    public float startTime;
    public float now;
    public float pushFactor;
    public bool firstLanding;

    // The pointer's world point of this frame, measured before the item follows it.
    Vector3 m_Pointer;

    public FallingItem()
    {
        basketDistances = new float[BasketCount];
        maxPointerSpeed = 1.2f;
        canFall = true;
        firstLanding = true;
    }

    public void Start()
    {
        Rigidbody body = rigidbody;
        if (body != null)
            body.useGravity = false;
        fallDelay = Random.Range(0, DelayChoices);
        startTime = Time.time;
        Transform parent = transform.parent;
        group = parent != null ? parent.GetComponent<FallingItemGroup>() : null;
        basket = group != null ? group.FindBasket(id) : null;
        groupAudio = group != null ? group.audio : null;
        if (basket == null)
            Debug.LogError(GameNamesFalling.Logs.NoBasket + id + " for " + name);
    }

    public void Update()
    {
        if (dragging)
        {
            MeasurePointerVelocity();
            FollowPointer();
            CheckRelease();
            nearBasket = IsNearOwnBasket();
        }
        now = Time.time;
        if (now - startTime > fallDelay && canFall)
        {
            StartFalling();
            canFall = false;
        }
    }

    public void StartFalling()
    {
        pushFactor = Random.Range(PushMin, PushMax);
        Rigidbody body = rigidbody;
        if (body == null)
            return;
        body.mass = FallingMass;
        body.useGravity = true;
        body.AddForce(new Vector3(10.0f, 0.0f, 0.0f) * PushScale * pushFactor);
    }

    // The first landing on the ground is the first place the item returns to.
    public void OnCollisionEnter(Collision contact)
    {
        if (contact == null || contact.gameObject == null)
            return;
        if (contact.gameObject.name == GameNames.Children.Ground && firstLanding)
        {
            restPosition = transform.position;
            firstLanding = false;
        }
    }

    public void OnPressBegan()
    {
        dragging = true;
        if (basket != null)
            basket.ShowActiveLook();
        PlayPressSound();
    }

    public void MeasurePointerVelocity()
    {
        Camera view = Camera.main;
        m_Pointer = view != null ? view.ScreenToWorldPoint(Input.mousePosition) : transform.position;
        Vector3 at = transform.position;
        float delta = Time.deltaTime;
        Vector3 velocity = delta > 0.0f ? (new Vector3(m_Pointer.x, m_Pointer.y, 0.0f) - new Vector3(at.x, at.y, 0.0f)) * (1.0f / delta)
                                        : Vector3.zero;
        float speed = velocity.magnitude;
        velocity.Normalize();
        throwVelocity = velocity * Mathf.Min(speed, maxPointerSpeed);
    }

    public void FollowPointer()
    {
        transform.position = new Vector3(m_Pointer.x, m_Pointer.y, transform.position.z);
    }

    public void CheckRelease()
    {
        if (!Input.GetMouseButtonUp(0) || !dragging)
            return;
        PlayReleaseSound();
        Rigidbody body = rigidbody;
        if (body != null)
            body.velocity = throwVelocity * ThrowScale;
        dragging = false;
        if (basket != null)
            basket.ShowIdleLook();
        if (!nearBasket)
        {
            if (ShouldReturn())
                ReturnToRestPosition();
            else
                RememberPosition();
            return;
        }
        if (basket != null)
        {
            basket.SetIdleLook(true);
            basket.ReceiveItem();
        }
        Object.Destroy(gameObject);
    }

    public bool IsNearOwnBasket()
    {
        if (group == null)
            return false;
        Vector3 spawn = group.GetBasketSpawnPoint(id);
        Vector3 at = transform.position;
        return Vector3.Distance(at, new Vector3(spawn.x, spawn.y, at.z)) <= OwnBasketReach;
    }

    public void MeasureBasketDistances()
    {
        Vector3 at = transform.position;
        for (int i = 0; i < BasketCount; ++i)
        {
            Vector3 spawn = group != null ? group.GetBasketSpawnPoint(i + 1)
                                          : new Vector3(float.PositiveInfinity, float.PositiveInfinity, 0.0f);
            basketDistances[i] = Vector3.Distance(new Vector3(spawn.x, spawn.y, at.z), at);
        }
    }

    public bool ShouldReturn()
    {
        MeasureBasketDistances();
        for (int i = 0; i < BasketCount; ++i)
            if (basketDistances[i] <= OtherBasketReach)
                return true;
        GameObject line = GameObject.Find(GameNames.Children.GroundLine);
        return line != null && transform.position.y <= line.transform.position.y;
    }

    public void RememberPosition()
    {
        restPosition = transform.position;
    }

    public void ReturnToRestPosition()
    {
        transform.position = restPosition;
    }

    public void PlayPressSound()
    {
        AudioSource source = audio;
        if (source != null)
            source.PlayOneShot(pressClip);
    }

    public void PlayReleaseSound()
    {
        if (groupAudio != null)
            groupAudio.PlayOneShot(releaseClip);
    }
}
