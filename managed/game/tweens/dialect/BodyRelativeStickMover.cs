using HalvoEngine;

// Like the first-person mover, with a camera pivot that slides away while walking backward, sidestepping
// or jumping. A double tap on the turn stick jumps on every grounded frame of its tap window.
public class BodyRelativeStickMover : MonoBehaviour
{
    public ScreenStick moveStick;
    public ScreenStick turnStick;
    public Transform cameraPivot;
    public Transform ownTransform;
    public CharacterController controller;
    public float forwardSpeed;
    public float backwardSpeed;
    public float sidestepSpeed;
    public float jumpSpeed;
    public float inAirMultiplier;
    public Vector2 turnSpeed;
    public Vector3 cameraVelocity;
    public Vector3 velocity;

    public BodyRelativeStickMover()
    {
        forwardSpeed = 4.0f;
        backwardSpeed = 1.0f;
        sidestepSpeed = 1.0f;
        jumpSpeed = 8.0f;
        inAirMultiplier = 0.25f;
        turnSpeed = new Vector2(50.0f, 25.0f);
        cameraVelocity = Vector3.zero;
        velocity = Vector3.zero;
    }

    public virtual void Main()
    {
    }

    public virtual void Update()
    {
        float delta = Time.deltaTime;
        Vector2 stick = moveStick.position;
        Vector3 movement = ownTransform.TransformDirection(new Vector3(stick.x, 0.0f, stick.y));
        movement.y = 0.0f;
        movement = movement.normalized;
        Vector3 cameraTarget = Vector3.zero;
        float across = Mathf.Abs(stick.x);
        float along = Mathf.Abs(stick.y);
        if (across >= along)
        {
            movement *= sidestepSpeed * across;
            cameraTarget.x = (float)(-(double)stick.x * 0.5);
        }
        else if (stick.y > 0.0f)
        {
            movement *= forwardSpeed * along;
        }
        else
        {
            movement *= backwardSpeed * along;
            cameraTarget.z = (float)((double)stick.y * 0.75);
        }

        bool grounded = controller.isGrounded;
        if (!grounded)
        {
            velocity.y = (float)((double)velocity.y + (double)Physics.gravity.y * delta);
            movement.x *= inAirMultiplier;
            movement.z *= inAirMultiplier;
            cameraTarget.z = (float)(-(double)jumpSpeed * 0.25);
        }
        else if (turnStick.tapCount == 2)
        {
            Vector3 current = controller.velocity;
            velocity = new Vector3(current.x, jumpSpeed, current.z);
        }
        movement = (movement + velocity + Physics.gravity) * delta;
        controller.Move(movement);
        if (controller.isGrounded)
            velocity = Vector3.zero;

        Vector3 pivot = cameraPivot.localPosition;
        pivot.x = Mathf.SmoothDamp(pivot.x, cameraTarget.x, ref cameraVelocity.x, 0.3f);
        pivot.z = Mathf.SmoothDamp(pivot.z, cameraTarget.z, ref cameraVelocity.z, 0.5f);
        cameraPivot.localPosition = pivot;

        if (controller.isGrounded)
        {
            Vector2 turn = turnStick.position;
            float yaw = (float)((double)turn.x * turnSpeed.x * delta);
            float pitch = (float)((double)turn.y * turnSpeed.y * delta);
            ownTransform.Rotate(new Vector3(0.0f, yaw, 0.0f), TransformSpace.World);
            cameraPivot.Rotate(new Vector3(pitch, 0.0f, 0.0f), TransformSpace.Local);
        }
    }

    public virtual void StopControls()
    {
        moveStick.HideStick();
        turnStick.HideStick();
        enabled = false;
    }

    public virtual void Start()
    {
        ownTransform = transform;
        controller = GetComponent<CharacterController>();
        GameObject spawn = GameObject.Find(DialectTexts.spawnPointName);
        if (spawn != null)
            ownTransform.position = spawn.transform.position;
    }
}
