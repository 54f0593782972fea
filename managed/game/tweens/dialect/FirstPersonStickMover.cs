using HalvoEngine;

// Walks a character forward, backward and sideways by one stick and turns it and its camera by a second
// stick, or by tilting the device when there is none.
public class FirstPersonStickMover : MonoBehaviour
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
    public float tiltUpperLimit;
    public float tiltLowerLimit;
    public float tiltPitchMinimum;
    public Vector3 velocity;
    public bool canJump;

    public FirstPersonStickMover()
    {
        forwardSpeed = 4.0f;
        backwardSpeed = 1.0f;
        sidestepSpeed = 1.0f;
        jumpSpeed = 8.0f;
        inAirMultiplier = 0.25f;
        turnSpeed = new Vector2(50.0f, 25.0f);
        tiltUpperLimit = 0.6f;
        tiltLowerLimit = 0.4f;
        tiltPitchMinimum = 0.1f;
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
        Vector3 movement = ownTransform.TransformDirection(new Vector3(stick.x, 0.0f, stick.y));
        movement.y = 0.0f;
        movement = movement.normalized;
        float across = Mathf.Abs(stick.x);
        float along = Mathf.Abs(stick.y);
        if (across >= along)
            movement *= sidestepSpeed * across;
        else if (stick.y > 0.0f)
            movement *= forwardSpeed * along;
        else
            movement *= backwardSpeed * along;

        bool grounded = controller.isGrounded;
        if (!grounded)
        {
            velocity.y = (float)((double)velocity.y + (double)Physics.gravity.y * delta);
            movement.x *= inAirMultiplier;
            movement.z *= inAirMultiplier;
        }
        else
        {
            ScreenStick jumpStick = turnStick != null ? turnStick : moveStick;
            if (!jumpStick.IsHeld())
                canJump = true;
            if (canJump && jumpStick.tapCount >= 2)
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

        if (controller.isGrounded)
            Turn(delta);
    }

    public virtual void Turn(float delta)
    {
        Vector2 stick;
        if (turnStick != null)
            stick = turnStick.position;
        else
            stick = TiltStick(Input.acceleration);
        float yaw = (float)((double)stick.x * turnSpeed.x * delta);
        float pitch = (float)((double)stick.y * turnSpeed.y * delta);
        ownTransform.Rotate(new Vector3(0.0f, yaw, 0.0f), TransformSpace.World);
        if (cameraPivot != null)
            cameraPivot.Rotate(new Vector3(-pitch, 0.0f, 0.0f), TransformSpace.Local);
    }

    // The device held on its side: rolling it turns, pitching it past the limits looks up or down.
    public virtual Vector2 TiltStick(Vector3 acceleration)
    {
        Vector2 stick = new Vector2(0.0f, 0.0f);
        if (acceleration.z < 0.0f && acceleration.x < 0.0f)
        {
            float pitch = Mathf.Abs(acceleration.x);
            if (pitch >= tiltUpperLimit)
                stick.y = (float)(((double)pitch - tiltUpperLimit) / (1.0 - tiltUpperLimit));
            else if (pitch <= tiltLowerLimit)
                stick.y = (float)(-((double)tiltLowerLimit - pitch) / tiltLowerLimit);
        }
        if (Mathf.Abs(acceleration.y) >= tiltPitchMinimum)
            stick.x = (float)(-((double)acceleration.y - tiltPitchMinimum) / (1.0 - tiltPitchMinimum));
        return stick;
    }

    public virtual void StopControls()
    {
        moveStick.HideStick();
        if (turnStick != null)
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
