using System.Collections;
using HalvoEngine;

namespace HalvoTests
{
    // Script classes whose messages the method cache accepts or rejects.
    public class UpdateWithParameter : MonoBehaviour
    {
        public void Update(int frame)
        {
        }

        public void LateUpdate()
        {
        }
    }

    public class CoroutineStart : MonoBehaviour
    {
        public IEnumerator Start()
        {
            yield return null;
        }
    }

    public class PlainStart : MonoBehaviour
    {
        public void Start()
        {
        }
    }

    public class CoroutineUpdate : MonoBehaviour
    {
        public IEnumerator Update()
        {
            yield return null;
        }

        public IEnumerator Main()
        {
            yield return null;
        }
    }

    public class TriggerOnBox : MonoBehaviour
    {
        public void OnTriggerEnter(BoxCollider other)
        {
        }
    }

    public class TriggerOnComponent : MonoBehaviour
    {
        public void OnTriggerEnter(Component other)
        {
        }

        public void OnTriggerExit(Collider other)
        {
        }

        public void OnTriggerStay(object other)
        {
        }
    }

    public class CollisionShapes : MonoBehaviour
    {
        public void OnCollisionEnter(object other)
        {
        }

        public void OnCollisionExit(Collider other)
        {
        }

        public void OnCollisionStay()
        {
        }
    }

    public class PauseWithBool : MonoBehaviour
    {
        public void OnApplicationPause(bool paused)
        {
        }
    }

    public class PauseWithInt : MonoBehaviour
    {
        public void OnApplicationPause(int paused)
        {
        }
    }

    public class TwoParameterMessage : MonoBehaviour
    {
        public void OnTriggerEnter(Collider a, Collider b)
        {
        }
    }

    public class VisibleWithParameter : MonoBehaviour
    {
        public void OnBecameVisible(int camera)
        {
        }
    }

    public class RenderImageOneParameter : MonoBehaviour
    {
        public void OnRenderImage(RenderTexture source)
        {
        }
    }

    public class RenderImageWrongType : MonoBehaviour
    {
        public void OnRenderImage(RenderTexture source, Camera destination)
        {
        }
    }

    public class RenderImageTwoTextures : MonoBehaviour
    {
        public void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
        }
    }

    public class IntermediateBase : MonoBehaviour
    {
        public void Update()
        {
        }

        public void Awake()
        {
        }
    }

    public class IntermediateDerived : IntermediateBase
    {
        public new void Awake()
        {
        }
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class PlainClass
    {
        public void Update()
        {
        }
    }

    public class DataAsset : ScriptableObject
    {
        public void OnEnable()
        {
        }
    }
}
