using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // A counter of the contacts its body starts.
    public class ContactCounter : MonoBehaviour
    {
        public int count;

        public void OnCollisionEnter(Collision contact)
        {
            ++count;
        }
    }

    // The food and shakers learn of their landings from their bodies' contacts, however their script came
    // to their object: added while the game runs, woken with the object, or copied from a prefab.
    public static class ServingContacts
    {
        static GameObject Faller(string name, float x, bool wakeLater)
        {
            GameObject faller = MiniGameKit.Make(name);
            if (wakeLater)
                faller.SetActive(false);
            faller.transform.position = new Vector3(x, 0F, 0F);
            faller.AddComponent<BoxCollider>();
            faller.AddComponent<Rigidbody>();
            faller.AddComponent<ContactCounter>();
            faller.SetActive(true);
            return faller;
        }

        [Case]
        static void ABodyReportsItsLandingToAScriptHoweverItCame()
        {
            MiniGameKit.Clear();
            GameObject ground = MiniGameKit.Make("Ground");
            ground.transform.position = new Vector3(0F, -3F, 0F);
            ground.AddComponent<BoxCollider>().size = new Vector3(20F, 1F, 2F);
            GameObject added = Faller("Added", -5F, false);
            GameObject woken = Faller("Woken", -2F, true);
            var copied = (GameObject)Object.Instantiate(added, new Vector3(2F, 0F, 0F), Quaternion.identity);
            MiniGameKit.made.Add(copied);
            Stepper.Step(100);
            foreach (GameObject each in new[] { added, woken, copied })
            {
                Check.Near(-2F, each.transform.position.y, 0.05, each.name + ": resting on the ground");
                Check.Equal(1, each.GetComponent<ContactCounter>().count, each.name + ": one landing reported");
            }
            MiniGameKit.Clear();
        }
    }
}
