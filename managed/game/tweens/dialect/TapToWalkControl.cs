using HalvoEngine;

public enum TapMoveState
{
    WaitingForFirstFinger = 0,
    WaitingForSecondFinger = 1,
    MovingCharacter = 2,
    WaitingForGesture = 3,
    Zooming = 4,
    Turning = 5,
    WaitingForNoFingers = 6
}

// Walks a character to the point tapped on the ground; two fingers twist the camera round or pinch its
// zoom.
public class TapToWalkControl : MonoBehaviour
{
    public GameObject cameraObject;
    public Transform cameraPivot;
    public GUITexture jumpButton;
    public PivotZoomRig zoomRig;
    public Camera viewCamera;
    public Transform ownTransform;
    public CharacterController controller;
    public int[] fingerIds;
    public Vector2[] fingerDownPositions;
    public int[] fingerDownFrames;
    public float speed;
    public float jumpSpeed;
    public float inAirMultiplier;
    public float minimumDistanceToMove;
    public float minimumTimeUntilMove;
    public bool zoomEnabled;
    public float zoomEpsilon;
    public float zoomRate;
    public bool turnEnabled;
    public float turnEpsilon;
    public Vector3 targetLocation;
    public bool moving;
    public float turnTarget;
    public float turnVelocity;
    public Vector3 velocity;
    public TapMoveState state;
    public float firstTouchTime;

    public TapToWalkControl()
    {
        fingerIds = new int[2];
        fingerDownPositions = new Vector2[2];
        fingerDownFrames = new int[2];
        inAirMultiplier = 0.25f;
        minimumDistanceToMove = 1.0f;
        minimumTimeUntilMove = 0.25f;
        turnEpsilon = 1.0f;
        state = TapMoveState.WaitingForFirstFinger;
    }

    public virtual void Main()
    {
    }

    // The camera follows the turn after the frame's movement.
    public virtual void LateUpdate()
    {
        Vector3 angles = cameraPivot.eulerAngles;
        angles.y = Mathf.SmoothDampAngle(angles.y, turnTarget, ref turnVelocity, 0.3f);
        cameraPivot.eulerAngles = angles;
    }

    public virtual void Update()
    {
        int count = Input.touchCount;
        if (count == 0)
        {
            ResetTouchState();
        }
        else
        {
            Touch first = new Touch();
            Touch second = new Touch();
            bool haveFirst = false;
            bool haveSecond = false;
            int frame = Time.frameCount;
            if (state == TapMoveState.WaitingForFirstFinger)
            {
                for (int i = 0; i < count; ++i)
                {
                    Touch touch = Input.GetTouch(i);
                    if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
                        continue;
                    state = TapMoveState.WaitingForSecondFinger;
                    firstTouchTime = Time.time;
                    fingerIds[0] = touch.touchId;
                    fingerDownPositions[0] = touch.position;
                    fingerDownFrames[0] = frame;
                    break;
                }
            }
            if (state == TapMoveState.WaitingForSecondFinger)
            {
                for (int i = 0; i < count; ++i)
                {
                    Touch touch = Input.GetTouch(i);
                    if (touch.phase == TouchPhase.Canceled)
                        continue;
                    if (count >= 2 && touch.touchId != fingerIds[0])
                    {
                        state = TapMoveState.WaitingForGesture;
                        fingerIds[1] = touch.touchId;
                        fingerDownPositions[1] = touch.position;
                        fingerDownFrames[1] = frame;
                        break;
                    }
                    if (count == 1 && touch.touchId == fingerIds[0] &&
                        ((double)Time.time > (double)firstTouchTime + minimumTimeUntilMove ||
                         touch.phase == TouchPhase.Ended))
                    {
                        state = TapMoveState.MovingCharacter;
                        break;
                    }
                }
            }
            if (state == TapMoveState.WaitingForGesture)
            {
                for (int i = 0; i < count; ++i)
                {
                    Touch touch = Input.GetTouch(i);
                    if (touch.phase == TouchPhase.Began)
                    {
                        if (touch.touchId == fingerIds[0] && fingerDownFrames[0] == frame)
                        {
                            first = touch;
                            haveFirst = true;
                        }
                        else if (touch.touchId != fingerIds[0] && touch.touchId != fingerIds[1])
                        {
                            fingerIds[1] = touch.touchId;
                            second = touch;
                            haveSecond = true;
                        }
                    }
                    else
                    {
                        MatchFinger(touch, ref first, ref haveFirst, ref second, ref haveSecond);
                    }
                }
                if (!haveFirst)
                {
                    state = TapMoveState.WaitingForNoFingers;
                }
                else if (haveSecond)
                {
                    Vector2 downDelta = fingerDownPositions[1] - fingerDownPositions[0];
                    Vector2 nowDelta = second.position - first.position;
                    float cosine = ClampedDot(downDelta, nowDelta);
                    if (cosine < 1.0f && Mathf.Acos(cosine) > (float)((double)turnEpsilon * 0.017453292))
                        state = TapMoveState.Turning;
                    if (state == TapMoveState.WaitingForGesture &&
                        Mathf.Abs((float)((double)downDelta.magnitude - nowDelta.magnitude)) > zoomEpsilon)
                        state = TapMoveState.Zooming;
                }
            }
            if (state == TapMoveState.Zooming || state == TapMoveState.Turning)
            {
                haveFirst = false;
                haveSecond = false;
                for (int i = 0; i < count; ++i)
                    MatchFinger(Input.GetTouch(i), ref first, ref haveFirst, ref second, ref haveSecond);
                if (!haveFirst)
                    state = TapMoveState.WaitingForNoFingers;
                else if (haveSecond)
                    ControlCamera(first, second);
            }
        }
        MoveCharacter();
    }

    // A moved, stationary or ended touch of one of the two fingers.
    public virtual bool MatchFinger(Touch touch, ref Touch first, ref bool haveFirst, ref Touch second, ref bool haveSecond)
    {
        if (touch.phase != TouchPhase.Moved && touch.phase != TouchPhase.Stationary && touch.phase != TouchPhase.Ended)
            return false;
        if (touch.touchId == fingerIds[0])
        {
            first = touch;
            haveFirst = true;
            return true;
        }
        if (touch.touchId == fingerIds[1])
        {
            second = touch;
            haveSecond = true;
            return true;
        }
        return false;
    }

    // Float error can put the product of two unit vectors just outside -1..1, where the arc cosine is NaN.
    public virtual float ClampedDot(Vector2 a, Vector2 b)
    {
        float cosine = Vector2.Dot(Unit(a), Unit(b));
        return Mathf.Clamp(cosine, -1.0f, 1.0f);
    }

    public virtual Vector2 Unit(Vector2 v)
    {
        float length = v.magnitude;
        return length > 1e-5f ? v / length : new Vector2(0.0f, 0.0f);
    }

    public virtual void ResetTouchState()
    {
        state = TapMoveState.WaitingForFirstFinger;
        fingerIds[0] = -1;
        fingerIds[1] = -1;
    }

    public virtual void MoveCharacter()
    {
        if (Input.touchCount == 1 && state == TapMoveState.MovingCharacter)
        {
            Touch touch = Input.GetTouch(0);
            bool onJump = jumpButton != null && jumpButton.HitTest(touch.position);
            if (controller.isGrounded && onJump)
            {
                Vector3 current = controller.velocity;
                velocity = new Vector3(current.x, jumpSpeed, current.z);
            }
            else if (!onJump && touch.phase != TouchPhase.Began)
            {
                Ray ray = viewCamera.ScreenPointToRay(new Vector3(touch.position.x, touch.position.y, 0.0f));
                RaycastHit hit;
                if (Physics.Raycast(ray, out hit) &&
                    Vector3.Distance(hit.point, ownTransform.position) > minimumDistanceToMove)
                {
                    targetLocation = hit.point;
                    moving = true;
                }
            }
        }
        float delta = Time.deltaTime;
        Vector3 movement = Vector3.zero;
        if (moving)
        {
            movement = targetLocation - ownTransform.position;
            movement.y = 0.0f;
            if (movement.magnitude >= 1.0f)
                movement = movement.normalized * speed;
            else
                moving = false;
        }
        if (!controller.isGrounded)
        {
            velocity.y = (float)((double)velocity.y + (double)Physics.gravity.y * delta);
            movement.x *= inAirMultiplier;
            movement.z *= inAirMultiplier;
        }
        movement = (movement + velocity + Physics.gravity) * delta;
        controller.Move(movement);
        if (controller.isGrounded)
            velocity = Vector3.zero;
        FaceMoveDirection();
    }

    public virtual void ControlCamera(Touch first, Touch second)
    {
        Vector2 current = second.position - first.position;
        Vector2 last = (second.position - second.positionDelta) - (first.position - first.positionDelta);
        if (turnEnabled && state == TapMoveState.Turning)
        {
            float cosine = ClampedDot(current, last);
            if (cosine < 1.0f)
            {
                Vector3 cross = Vector3.Cross(new Vector3(current.x, current.y, 0.0f), new Vector3(last.x, last.y, 0.0f));
                float direction = cross.z > 0.0f ? 1.0f : (cross.z < 0.0f ? -1.0f : 0.0f);
                double target = (double)turnTarget + Mathf.Acos(cosine) * 57.29578 * direction;
                if (target < 0.0)
                    target += 360.0;
                else if (target >= 360.0)
                    target -= 360.0;
                turnTarget = (float)target;
            }
        }
        else if (zoomEnabled && state == TapMoveState.Zooming)
        {
            zoomRig.zoomPosition = (float)((double)zoomRig.zoomPosition +
                                           ((double)current.magnitude - last.magnitude) * zoomRate * Time.deltaTime);
        }
    }

    public virtual void FaceMoveDirection()
    {
        Vector3 direction = controller.velocity;
        direction.y = 0.0f;
        if (direction.magnitude > 0.1f)
            ownTransform.forward = direction.normalized;
    }

    public virtual void StopControls()
    {
        enabled = false;
    }

    public virtual void Start()
    {
        ownTransform = transform;
        zoomRig = cameraObject.GetComponent<PivotZoomRig>();
        viewCamera = cameraObject.GetComponent<Camera>();
        controller = GetComponent<CharacterController>();
        ResetTouchState();
        GameObject spawn = GameObject.Find(DialectTexts.spawnPointName);
        if (spawn != null)
            ownTransform.position = spawn.transform.position;
    }
}
