namespace HalvoEngine
{
    // Called once per frame by the player loop: finds the GUI element and the 3D object under the mouse
    // and sends them the press, hold, click, release, arrive, hover and leave messages.
    internal sealed class SendMouseEvents
    {
        struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            public HitInfo(GameObject target, Camera camera)
            {
                this.target = target;
                this.camera = camera;
            }

            // A receiver may destroy the object while an earlier message of the frame runs: the next one
            // then goes nowhere instead of raising out of the dispatch.
            public void SendMessage(string name)
            {
                if (target)
                    target.SendMessage(name, null, SendMessageOptions.ReceiverOptional);
            }

            public static implicit operator bool(HitInfo exists)
            {
                return exists.target != null && exists.camera != null;
            }

            public static bool Compare(HitInfo lhs, HitInfo rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }
        }

        // Index 0 the GUI layer, 1 the 3D layer.
        static readonly HitInfo[] lastHit;
        static readonly HitInfo[] mouseDownHit;
        // This frame's hits, emptied at the start of each frame.
        static readonly HitInfo[] currentHit;
        // The frame's cameras, kept from frame to frame: a frame allocates nothing, the array grows only
        // when a scene has more cameras than it holds.
        static Camera[] s_Cameras = new Camera[4];

        static SendMouseEvents()
        {
            lastHit = new HitInfo[] { new HitInfo(null, null), new HitInfo(null, null) };
            mouseDownHit = new HitInfo[] { new HitInfo(null, null), new HitInfo(null, null) };
            currentHit = new HitInfo[] { new HitInfo(null, null), new HitInfo(null, null) };
        }

        // Bit 2: the layer ray tests never hit.
        const int kIgnoreRaycastBit = 4;

        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            Vector3 position = Input.mousePosition;
            int count = Camera.GetAllCamerasInto(s_Cameras);
            if (count > s_Cameras.Length)
            {
                s_Cameras = new Camera[count];
                count = Camera.GetAllCamerasInto(s_Cameras);
            }
            currentHit[0] = new HitInfo(null, null);
            currentHit[1] = new HitInfo(null, null);
            if (mouseUsed == 0)
            {
                for (int i = 0; i < count; i++)
                    FindHits(s_Cameras[i], position, skipRTCameras != 0, currentHit);
            }
            for (int i = 0; i < 2; i++)
                SendEvents(i, currentHit[i]);
        }

        static void FindHits(Camera camera, Vector3 position, bool skipRTCameras, HitInfo[] currentHit)
        {
            if (skipRTCameras && camera.targetTexture != null)
                return;
            if (!camera.pixelRect.Contains(position))
                return;

            GUILayer layer = (GUILayer)camera.GetComponent(typeof(GUILayer));
            if (layer)
            {
                GUIElement element = layer.HitTest(position);
                if (element)
                    currentHit[0] = new HitInfo(element.gameObject, camera);
            }

            float far = camera.farClipPlane;
            if (far > 0.0f)
            {
                Ray ray = camera.ScreenPointToRay(position);
                RaycastHit hit;
                if (Physics.Raycast(ray, out hit, far, camera.cullingMask & ~kIgnoreRaycastBit))
                {
                    Rigidbody body = hit.rigidbody;
                    GameObject target = body ? body.gameObject : hit.collider.gameObject;
                    currentHit[1] = new HitInfo(target, camera);
                    return;
                }
            }
            CameraClearFlags clear = camera.clearFlags;
            if ((int)clear == 1 || (int)clear == 2)
                currentHit[1] = new HitInfo(null, null);
        }

        static void SendEvents(int i, HitInfo hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (down)
            {
                if (hit)
                {
                    mouseDownHit[i] = hit;
                    mouseDownHit[i].SendMessage("OnMousePress");
                }
            }
            else if (!held)
            {
                if (mouseDownHit[i])
                {
                    if (HitInfo.Compare(hit, mouseDownHit[i]))
                        mouseDownHit[i].SendMessage("OnMouseClick");
                    mouseDownHit[i].SendMessage("OnMouseRelease");
                    mouseDownHit[i] = new HitInfo(null, null);
                }
            }
            else if (mouseDownHit[i])
            {
                mouseDownHit[i].SendMessage("OnMouseHold");
            }

            if (HitInfo.Compare(hit, lastHit[i]))
            {
                if (hit)
                    hit.SendMessage("OnMouseHover");
            }
            else
            {
                if (lastHit[i])
                    lastHit[i].SendMessage("OnMouseLeave");
                if (hit)
                {
                    hit.SendMessage("OnMouseArrive");
                    hit.SendMessage("OnMouseHover");
                }
            }
            lastHit[i] = hit;
        }
    }
}
