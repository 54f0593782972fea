using HalvoEngine;

// Opens the parents-only gate; once it is passed, goes to the parents' scene.
public class ParentsButton : MonoBehaviour
{
    public ParentLock parentLock;

    public void Start()
    {
        parentLock = (ParentLock)Object.FindObjectOfType(typeof(ParentLock));
    }

    public void OnPressBegan()
    {
        parentLock.Open(gameObject);
    }

    // The parents' scene takes no overlay: the loader leaves it out for that scene.
    public void OnGatePassed()
    {
        SceneLoader.Load(GameNames.Scenes.Parents);
    }
}
