using HalvoEngine;

// The walker's script: it moves its character controller down each frame and logs the flags of the first
// move that lands.
public class SampleWalker : MonoBehaviour
{
    CharacterController controller;
    bool landed;

    void Start()
    {
        controller = GetComponent<CharacterController>();
    }

    void Update()
    {
        if (controller == null || landed)
            return;
        CollisionFlags flags = controller.Move(new Vector3(0F, -1F, 0F));
        if ((flags & CollisionFlags.Below) == 0)
            return;
        landed = true;
        Debug.Log("SampleWalker: flags " + flags + ", grounded " + controller.isGrounded);
    }
}
