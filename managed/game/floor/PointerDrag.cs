using HalvoEngine;

// The drag the floor's toys and the serving scene's food share: a held body chases the finger at a capped
// speed, so physics keeps it out of walls and a fast flick does not teleport it.
public static class PointerDrag
{
    // Sets the body's velocity toward the pointer's world point (z 0), capped at the speed; answers the
    // point. The uncapped speed comes out for the shakers.
    public static Vector3 Towards(Transform own, Rigidbody body, float cap)
    {
        float speed;
        return Towards(own, body, cap, out speed);
    }

    public static Vector3 Towards(Transform own, Rigidbody body, float cap, out float speed)
    {
        Vector3 p = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        p.z = 0.0f;
        Vector3 q = own.position;
        q.z = 0.0f;
        float dt = Time.deltaTime;
        Vector3 v = dt > 0.0f ? (p - q) / dt : Vector3.zero;
        speed = v.magnitude;
        Vector3 direction = v;
        direction.Normalize();
        body.velocity = direction * Mathf.Min(speed, cap);
        return p;
    }
}
