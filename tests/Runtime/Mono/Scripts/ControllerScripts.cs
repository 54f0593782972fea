using System.Reflection;
using HalvoEngine;

namespace HalvoTests
{
    // Writes what each "OnControllerColliderHit" carried (the record has no members for scripts: its
    // fields are read as the engine wrote them).
    public class ControllerHitJournal : MonoBehaviour
    {
        static object Field(ControllerColliderHit hit, string name)
        {
            return typeof(ControllerColliderHit).GetField(name, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(hit);
        }

        static string F(float value)
        {
            return value.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture);
        }

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            var collider = (Collider)Field(hit, "m_Collider");
            var controller = (CharacterController)Field(hit, "m_Controller");
            Journal.Add("hit " + collider.gameObject.name + " " +
                        object.ReferenceEquals(controller, GetComponent<CharacterController>()) + " " +
                        F(((Vector3)Field(hit, "m_Normal")).y) + " " + F(((Vector3)Field(hit, "m_MoveDirection")).y) + " " +
                        ((float)Field(hit, "m_MoveLength") > 0F) + " " + (int)Field(hit, "m_Push"));
        }
    }

    // Moves its controller down once and writes the flags, the grounded state and the velocity's sign.
    public class ControllerMover : MonoBehaviour
    {
        void Start()
        {
            CharacterController controller = GetComponent<CharacterController>();
            CollisionFlags flags = controller.Move(new Vector3(0F, -10F, 0F));
            Journal.Add("move " + flags + " " + controller.isGrounded + " " + (controller.velocity.y < 0F));
        }
    }
}
