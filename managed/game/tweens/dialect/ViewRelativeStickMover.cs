using HalvoEngine;

// Walks a character relative to the camera's view, turning it toward where it walks; the second stick
// turns the camera and a double tap on it jumps.
public class ViewRelativeStickMover : MonoBehaviour
{
    public ScreenStick moveStick;
    public ScreenStick turnStick;
    public Transform cameraPivot;
    public Transform cameraTransform;
    public Transform ownTransform;
    public CharacterController controller;
    public float speed;
    public float jumpSpeed;
    public float inAirMultiplier;
    public Vector2 turnSpeed;
    public Vector3 velocity;
    public bool canJump;

    public ViewRelativeStickMover()
    {
        speed = 5.0f;
        jumpSpeed = 8.0f;
        inAirMultiplier = 0.25f;
        turnSpeed = new Vector2(50.0f, 25.0f);
        velocity = Vector3.zero;
        canJump = true;
    }

    public virtual void Main()
    {
    }

    public virtual void Update()
    {
        float delta = Time.deltaTime;
        Vector2 stick = moveStick.position;
        Vector3 movement = cameraTransform.TransformDirection(new Vector3(stick.x, 0.0f, stick.y));
        movement.y = 0.0f;
        movement = movement.normalized;
        movement *= speed * Mathf.Max(Mathf.Abs(stick.x), Mathf.Abs(stick.y));

        bool grounded = controller.isGrounded;
        if (!grounded)
        {
            velocity.y = (float)((double)velocity.y + (double)Physics.gravity.y * delta);
            movement.x *= inAirMultiplier;
            movement.z *= inAirMultiplier;
        }
        else
        {
            if (!turnStick.IsHeld())
                canJump = true;
            if (canJump && turnStick.tapCount == 2)
            {
                Vector3 current = controller.velocity;
                velocity = new Vector3(current.x, jumpSpeed, current.z);
                canJump = false;
            }
        }
        movement = (movement + velocity + Physics.gravity) * delta;
        controller.Move(movement);
        if (controller.isGrounded)
            velocity = Vector3.zero;

        FaceMoveDirection();
        Vector2 turn = turnStick.position;
        float yaw = (float)((double)turn.x * turnSpeed.x * delta);
        float pitch = (float)((double)turn.y * turnSpeed.y * delta);
        cameraPivot.Rotate(new Vector3(0.0f, yaw, 0.0f), TransformSpace.World);
        cameraPivot.Rotate(new Vector3(pitch, 0.0f, 0.0f), TransformSpace.Local);
    }

    public virtual void StopControls()
    {
        moveStick.HideStick();
        turnStick.HideStick();
        enabled = false;
    }

    public virtual void FaceMoveDirection()
    {
        Vector3 direction = controller.velocity;
        direction.y = 0.0f;
        if (direction.magnitude > 0.1f)
            ownTransform.forward = direction.normalized;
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
