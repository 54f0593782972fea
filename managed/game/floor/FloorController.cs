using System.Collections.Generic;
using HalvoEngine;

// The eatery floor's host. So far the customer objects on the floor, in the order they came, which the
// saved game writes and rebuilds.
public class FloorController : MonoBehaviour
{
    public List<GameObject> customers = new List<GameObject>();
}
