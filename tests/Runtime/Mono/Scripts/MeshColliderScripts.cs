using HalvoEngine;

namespace HalvoTests
{
    // Gives the "Rock" a 20 x 20 floor mesh it makes itself, then asks the world about it.
    public class MeshColliderProbe : MonoBehaviour
    {
        void Start()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-10F, 0F, -10F), new Vector3(10F, 0F, -10F),
                                            new Vector3(10F, 0F, 10F), new Vector3(-10F, 0F, 10F) };
            mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            MeshCollider rock = GameObject.Find("Rock").GetComponent<MeshCollider>();
            Journal.Add("none " + (rock.sharedMesh == null));
            rock.sharedMesh = mesh;
            Journal.Add("same " + (rock.sharedMesh == mesh));
            RaycastHit hit;
            bool found = Physics.Raycast(new Vector3(3F, 5F, 0F), new Vector3(0F, -1F, 0F), out hit, 10F, -1);
            Journal.Add("down " + found + " " + (found ? hit.collider.gameObject.name : "-"));
            rock.convex = true;
            found = Physics.Raycast(new Vector3(3F, 5F, 0F), new Vector3(0F, -1F, 0F), out hit, 10F, -1);
            Journal.Add("convex " + found);
            rock.sharedMesh = null;
            Journal.Add("cleared " + (rock.sharedMesh == null) + " " +
                        Physics.Raycast(new Vector3(3F, 5F, 0F), new Vector3(0F, -1F, 0F), 10F, -1));
        }
    }
}
