using System.Collections.Generic;
using System.Reflection;
using HalvoEngine;

namespace HalvoBench
{
    // The spreading tool's nearness test over 150 blobs against a plain distance loop over the same points,
    // each asked a point near none of them, so both walk every blob.
    public static class PizzaLoops
    {
        public const int Queries = 1000;
        static PizzaDragItem tool;
        static Vector3[] points;
        static Vector3 probe;
        public static int found;

        // 150 blob points 0.21 apart in rows over the pizza's inner area, as a drag leaves them.
        public static int PrepareBlobs()
        {
            tool = new PizzaDragItem();
            var stored = (List<Vector3>)typeof(PizzaDragItem).GetField("blobPoints", BindingFlags.Instance | BindingFlags.NonPublic)
                                                             .GetValue(tool);
            points = new Vector3[150];
            for (int i = 0; i < points.Length; ++i)
            {
                points[i] = new Vector3(-1.75f + 0.21f * (i % 17), -1.75f + 0.21f * (i / 17), -0.1f);
                stored.Add(points[i]);
            }
            probe = new Vector3(3.0f, 3.0f, -0.1f);
            return stored.Count;
        }

        public static void NearBlob(int rounds)
        {
            int near = 0;
            for (int r = 0; r < rounds; ++r)
                for (int q = 0; q < Queries; ++q)
                    if (tool.IsNearExistingBlob(probe))
                        ++near;
            found = near;
        }

        public static void RawDistance(int rounds)
        {
            int near = 0;
            Vector3[] all = points;
            for (int r = 0; r < rounds; ++r)
            {
                for (int q = 0; q < Queries; ++q)
                {
                    for (int i = 0; i < all.Length; ++i)
                    {
                        if (Vector3.Distance(all[i], probe) < 0.2f)
                        {
                            ++near;
                            break;
                        }
                    }
                }
            }
            found = near;
        }
    }
}
