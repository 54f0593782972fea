using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Physics
{
    public static class ControllerMoves
    {
        static CharacterController MakeWalker(string name, Vector3 position)
        {
            var walker = new GameObject(name);
            walker.transform.position = position;
            return walker.AddComponent("CharacterController") as CharacterController;
        }

        [Case]
        static void MoveReturnsTheCollisionFlags()
        {
            var floor = new GameObject("Floor");
            floor.transform.position = new Vector3(0F, -0.5F, 0F);
            (floor.AddComponent("BoxCollider") as BoxCollider).size = new Vector3(40F, 1F, 40F);
            var wall = new GameObject("Wall");
            wall.transform.position = new Vector3(3F, 2F, 0F);
            (wall.AddComponent("BoxCollider") as BoxCollider).size = new Vector3(1F, 4F, 10F);

            CharacterController controller = MakeWalker("Walker", new Vector3(0F, 3F, 0F));
            Check.That(!controller.isGrounded, "not grounded before any move");
            CollisionFlags landed = controller.Move(new Vector3(0F, -10F, 0F));
            Check.Equal(CollisionFlags.Below, landed, "landing");
            Check.That(controller.isGrounded, "grounded after landing");
            Check.That(controller.velocity.y < 0F, "the velocity points down");
            CollisionFlags blocked = controller.Move(new Vector3(5F, -0.1F, 0F));
            Check.Equal(CollisionFlags.Sides | CollisionFlags.Below, blocked, "into the wall");
            float x = controller.transform.position.x;
            Check.That(x > 1.5F && x < 2.5F - 0.3F, "stopped by the wall at " + x);
            CollisionFlags free = controller.Move(new Vector3(0F, 1F, 0F));
            Check.Equal(CollisionFlags.None, free, "up into the open");
            Check.That(!controller.isGrounded, "not grounded in the air");
            Object.DestroyImmediate(controller.gameObject);
            Object.DestroyImmediate(floor);
            Object.DestroyImmediate(wall);
        }
    }
}
