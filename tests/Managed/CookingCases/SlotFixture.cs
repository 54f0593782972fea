using HalvoEngine;

namespace HalvoCases.Slots
{
    // Behaviours named as the final piece's that wait for the turn.
    public class DragRotator : MonoBehaviour { }
    public class LayerStacker : MonoBehaviour { }
}

namespace HalvoCases.Cooking
{
    // A slot sequence in code: a drop slot as its gate at (0, 3), three fill slots a unit wide side by side at
    // y 0 (their child order 2, 0, 1; index i at x 1.5 * (i - 1)), each armed with its target point on it,
    // and the final piece with its main behaviour on its handle and a stacker below, both off.
    public sealed class SlotFixture
    {
        public static readonly Vector3 GateAt = new Vector3(0F, 3F, 0F);
        public static readonly int[] ChildOrder = { 2, 0, 1 };

        public GameObject root;
        public SlotSequence sequence;
        public DropSlot gate;
        public readonly FillSlot[] byIndex = new FillSlot[3];
        public GameObject final;
        public Slots.DragRotator rotator;
        public Slots.LayerStacker stacker;

        public static Vector3 SlotAt(int index)
        {
            return new Vector3(1.5F * (index - 1), 0F, 0F);
        }

        static void Reveal(GameObject target)
        {
            CookingKit.Sprite(target, 0.5F, 0.5F, CookingKit.Once("Reveal", 2));
            target.AddComponent<RevealSprite>();
        }

        public SlotFixture(bool withGate, int[] indices)
        {
            CookingKit.Camera();
            root = CookingKit.Make("Slots");
            root.SetActive(false);
            CookingKit.SoundPlayer(root, new AudioClip[0]);
            GameObject holder = CookingKit.Child(root, "Sequence", Vector3.zero);
            if (withGate)
            {
                GameObject gateObject = CookingKit.Child(holder, GameNamesSlots.Children.GatePiece, GateAt);
                CookingKit.Sprite(gateObject, 1F, 1F, CookingKit.Once("Drop", 2));
                CookingKit.Pressable(gateObject, 1F, 1F);
                gateObject.AddComponent<RevealSprite>();
                CookingKit.Sprite(CookingKit.Child(gateObject, GameNamesSlots.Children.DropHint, Vector3.zero), CookingKit.Looping("Hint", 1));
                gate = gateObject.AddComponent<DropSlot>();
            }
            foreach (int index in indices)
            {
                GameObject slotObject = CookingKit.Child(holder, "Slot" + index, SlotAt(index));
                CookingKit.Sprite(slotObject, 1F, 1F, CookingKit.Looping("Empty", 2));
                CookingKit.Pressable(slotObject, 1F, 1F);
                CookingKit.Sprite(CookingKit.Child(slotObject, GameNamesSlots.Children.FilledLook, Vector3.zero), CookingKit.Looping("Full", 1));
                Reveal(CookingKit.Child(slotObject, "Picture", new Vector3(0F, 0F, -0.1F)));
                FillSlot slot = slotObject.AddComponent<FillSlot>();
                slot.index = index;
                slot.armed = true;
                slot.targetPoint = SlotAt(index);
                if (index < byIndex.Length)
                    byIndex[index] = slot;
            }
            final = CookingKit.Child(holder, GameNamesSlots.Children.FinalPiece, new Vector3(0F, -3F, 0F));
            CookingKit.Sprite(final, 2F, 2F, CookingKit.Once("Crank", 3));
            rotator = CookingKit.Child(final, "Handle", new Vector3(0F, 1F, 0F)).AddComponent<Slots.DragRotator>();
            rotator.enabled = false;
            stacker = CookingKit.Child(final, "Layers", Vector3.zero).AddComponent<Slots.LayerStacker>();
            stacker.enabled = false;
            sequence = holder.AddComponent<SlotSequence>();
            root.SetActive(true);
            Stepper.Step(1);
        }

        public static bool Shown(FillSlot slot)
        {
            return slot.renderer.enabled && slot.collider.enabled;
        }

        public int ShownCount()
        {
            int shown = 0;
            foreach (FillSlot slot in byIndex)
                if (slot != null && Shown(slot))
                    ++shown;
            return shown;
        }

        public static void Tap(Vector3 at)
        {
            CookingKit.Down(CookingKit.PixelOf(at));
            CookingKit.Up(CookingKit.PixelOf(at));
        }
    }
}
