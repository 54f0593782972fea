using HalvoEngine;

// Walks a character left and right along the world's x axis; a touch pad jumps.
public class SideStickMover : MonoBehaviour
{
    public ScreenStick moveStick;
    public ScreenStick jumpPad;
    public Transform ownTransform;
    public CharacterController controller;
    public float forwardSpeed;
    public float backwardSpeed;
    public float jumpSpeed;
    public float inAirMultiplier;
    public Vector3 velocity;
    public bool canJump;

    public SideStickMover()
    {
        forwardSpeed = 4.0f;
        backwardSpeed = 4.0f;
        jumpSpeed = 16.0f;
        inAirMultiplier = 0.25f;
        velocity = Vector3.zero;
        canJump = true;
    }

    public virtual void Main()
    {
    }

    public virtual void Update()
    {
        float delta = Time.deltaTime;
        float x = moveStick.position.x;
        // Signed: walking left gives a negative length along world right.
        Vector3 movement = Vector3.right * (x > 0.0f ? (float)((double)forwardSpeed * x) : (float)((double)backwardSpeed * x));

        bool grounded = controller.isGrounded;
        if (!grounded)
        {
            velocity.y = (float)((double)velocity.y + (double)Physics.gravity.y * delta);
            movement.x *= inAirMultiplier;
        }
        else
        {
            if (!jumpPad.IsHeld())
                canJump = true;
            if (canJump && jumpPad.IsHeld())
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
    }

    public virtual void StopControls()
    {
        moveStick.HideStick();
        jumpPad.HideStick();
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
