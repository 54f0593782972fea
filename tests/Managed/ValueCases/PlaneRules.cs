using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    public static class PlaneRules
    {
        struct Row
        {
            public Vector3 normal;
            public Vector3 point;
            public Vector3 expectedNormal;
            public float expectedDistance;
            public Vector3 probe;
            public float expectedToProbe;

            public Row(Vector3 normal, Vector3 point, Vector3 expectedNormal, float expectedDistance, Vector3 probe,
                       float expectedToProbe)
            {
                this.normal = normal;
                this.point = point;
                this.expectedNormal = expectedNormal;
                this.expectedDistance = expectedDistance;
                this.probe = probe;
                this.expectedToProbe = expectedToProbe;
            }
        }

        static readonly Row[] rows = {
            new Row(new Vector3(0F, 2F, 0F), new Vector3(0F, 3F, 0F), new Vector3(0F, 1F, 0F), -3F, new Vector3(5F, 4F, 1F), 1F),
            new Row(new Vector3(0F, 0F, -5F), new Vector3(1F, 1F, 2F), new Vector3(0F, 0F, -1F), 2F, new Vector3(0F, 0F, 0F), 2F),
            // A zero normal gives a zero normal, and every point is at the distance 0 less the point's.
            new Row(new Vector3(0F, 0F, 0F), new Vector3(1F, 2F, 3F), new Vector3(0F, 0F, 0F), 0F, new Vector3(7F, 7F, 7F), 0F),
        };

        [Case]
        static void NormalDistanceAndSide()
        {
            foreach (Row r in rows)
            {
                var plane = new Plane(r.normal, r.point);
                string label = "Plane(" + r.normal + ", " + r.point + ")";
                Check.That(plane.normal.Equals(r.expectedNormal), label + " normal " + plane.normal);
                Check.Equal(r.expectedDistance, plane.distance, label + " distance");
                Check.Equal(r.expectedToProbe, plane.GetDistanceToPoint(r.probe), label + " to " + r.probe);
            }
        }
    }
}
