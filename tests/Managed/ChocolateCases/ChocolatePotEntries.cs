using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Chocolate
{
    // The dipping pot's entry points that only the scene reaches by name: a skewer received and attached
    // to the dipping point, its body given back, coated, released to the dipping stage, and the ripple.
    public static class ChocolatePotEntries
    {
        sealed class Pot
        {
            public ChocolatePotBehavior pot;
            public ChocolateSkewer skewer;
            public DippingStageDirector dipping;
            public List<ChocolateDropItem> pieces = new List<ChocolateDropItem>();
        }

        static Pot MakePot()
        {
            ChocolateKit.Clear();
            ChocolateKit.Stage();
            var made = new Pot();
            made.pot = ChocolateKit.Pot("DipPot", 2, new Vector3(1F, -3F, 1F));
            ChocolateKit.Hand("DipHand", 2, new Vector3(6F, 8F, 0F));
            made.skewer = ChocolateKit.Skewer("Skewer", null, new Vector3(-3F, 2F, 0F));
            for (int i = 0; i < 2; ++i)
            {
                ChocolateDropItem piece = ChocolateKit.Piece("Piece" + i, new Vector3(-3F, 1F + 0.5F * i, 0F));
                piece.transform.parent = made.skewer.transform;
                made.pieces.Add(piece);
            }
            ChocolateKit.SideCharacter("Side");
            made.dipping = ChocolateKit.MakeDirectors(new List<GameObject>(), new List<GameObject>()).dipping;
            Stepper.Step(1);
            return made;
        }

        [Case]
        static void AReceivedSkewerTravelsToTheReceivingPointAndHangsFromTheDippingPoint()
        {
            Pot p = MakePot();
            HalvoEngine.Animation clip = p.pot.animation;
            p.pot.ReceiveSkewer(p.skewer.gameObject);
            Check.That(!p.skewer.collider.enabled, "its collider off");
            Check.That(p.pot.heldSkewer == p.skewer.transform, "held");
            Vector3 receive = p.pot.transform.FindChild(GameNamesChocolate.Children.ReceivePoint).position;
            Check.Equal(receive, p.pot.receivePoint, "the receiving point taken");
            Stepper.Step(32);
            Check.That(p.skewer.transform.parent == null, "not attached while travelling");
            Stepper.Step(40);
            Check.Near(0.0, (p.skewer.transform.position - receive).magnitude, 0.01, "at the receiving point after 1 s");
            Check.That(p.skewer.transform.parent == p.pot.dipPoint, "attached to the dipping point");
            Check.That(clip.isPlaying, "the pot's clip plays");

            p.pot.RestoreSkewerPhysics();
            Check.That(p.skewer.collider.enabled, "its collider back");
            Check.Equal((RigidbodyConstraints)122, p.skewer.rigidbody.constraints, "only y left free");
            ChocolateKit.Clear();
        }

        [Case]
        static void CoatingAndReleasingTheHeldSkewer()
        {
            Pot p = MakePot();
            p.pot.heldSkewer = p.skewer.transform;
            FloorKit.TakeLog();
            p.pot.CoatHeldSkewer();
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesChocolate.Logs.SkewerCoated), "its log line");
            Check.That(!p.skewer.transform.FindChild(GameNamesChocolate.Children.Coating).renderer.enabled, "the cover off");
            Check.That(p.skewer.transform.FindChild(GameNamesChocolate.Children.CoatedSkewer).renderer.enabled, "the coated skewer on");
            foreach (ChocolateDropItem piece in p.pieces)
                Check.That(piece.transform.FindChild(GameNamesChocolate.Children.CoatedLookA).renderer.enabled &&
                           piece.transform.FindChild(GameNamesChocolate.Children.CoatedLookB).renderer.enabled &&
                           !piece.renderer.enabled, piece.name + " coated");

            // Released: the skewer in the pot's hierarchy goes to the dipping stage, the point back to its start.
            Vector3 start = p.pot.dipPointStart;
            p.skewer.transform.parent = p.pot.dipPoint;
            p.pot.dipPoint.position = start + new Vector3(0.5F, -1F, 0F);
            p.pot.dipPoint.localRotation = Quaternion.Euler(0F, 0F, 30F);
            p.skewer.transform.localRotation = Quaternion.Euler(0F, 0F, 20F);
            p.pot.heldSkewer = null;
            p.pot.ReleaseSkewer();
            Check.That(p.pot.heldSkewer == p.skewer.transform, "the skewer found in the pot");
            Check.That(p.skewer.transform.parent == p.dipping.transform, "under the dipping director");
            Check.Equal(start, p.pot.dipPoint.position, "the dipping point back");
            Stepper.Step(2);
            Check.Near(0.0, Quaternion.Angle(Quaternion.identity, p.pot.dipPoint.rotation), 1e-3, "the point upright at once");
            Stepper.Step(70);
            Check.Near(0.0, Quaternion.Angle(Quaternion.identity, p.skewer.transform.rotation), 1e-2, "the skewer upright after 1 s");
            ChocolateKit.Clear();
        }

        [Case]
        static void TheRippleShowsAtTheGivenX()
        {
            Pot p = MakePot();
            Transform ripple = p.pot.ripple;
            Check.That(!ripple.renderer.enabled, "hidden at start");
            float y = ripple.position.y, z = ripple.position.z;
            p.pot.ShowRippleAt(-1.5F);
            Check.Equal(new Vector3(-1.5F, y, z), ripple.position, "moved in x only");
            Check.That(ripple.renderer.enabled && ripple.GetComponent<SpriteControl>().Animating, "shown, animating");
            ChocolateKit.Clear();
        }

        // Reached by name whenever the scene says so: with no skewer to work on each entry logs and leaves
        // everything as it is.
        [Case]
        static void WithoutASkewerEachEntryOnlyLogs()
        {
            Pot p = MakePot();
            var entries = new[] {
                new { name = "ReceiveSkewer", call = (System.Action)(() => p.pot.ReceiveSkewer(null)) },
                new { name = "AttachSkewer", call = (System.Action)(() => p.pot.AttachSkewer()) },
                new { name = "RestoreSkewerPhysics", call = (System.Action)(() => p.pot.RestoreSkewerPhysics()) },
                new { name = "CoatHeldSkewer", call = (System.Action)(() => p.pot.CoatHeldSkewer()) },
                new { name = "ReleaseSkewer", call = (System.Action)(() => p.pot.ReleaseSkewer()) },
            };
            Vector3 dip = p.pot.dipPoint.position;
            foreach (var entry in entries)
            {
                FloorKit.TakeLog();
                Check.NoThrow(entry.call, entry.name + " without a skewer");
                Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesChocolate.Logs.PotNoSkewer + entry.name), entry.name + " logs");
            }
            Check.Equal(dip, p.pot.dipPoint.position, "the dipping point untouched");
            Check.Null(p.pot.heldSkewer, "nothing held");
            ChocolateKit.Clear();
        }
    }
}
