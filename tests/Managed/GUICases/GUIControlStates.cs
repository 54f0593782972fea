using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // The state objects kept per control id, and a scroll view's reveal of a rectangle.
    public static class GUIControlStates
    {
        class BaseState {}
        class DerivedState : BaseState {}

        static Type CacheType()
        {
            return typeof(GUI).Assembly.GetType("HalvoEngine.GUIControlStateCache");
        }

        static object GetOrCreate(Type type, int id)
        {
            return GUIUtility.GetControlState(type, id);
        }

        [Case]
        static void OneObjectPerIdAndExactTypeFindAcceptsABaseType()
        {
            const int id = 987001;
            object first = GetOrCreate(typeof(DerivedState), id);
            Check.That(first is DerivedState, "made of the asked type");
            Check.That(ReferenceEquals(first, GetOrCreate(typeof(DerivedState), id)), "asked twice: the same object");
            Check.That(ReferenceEquals(first, GUIUtility.FindControlState(typeof(BaseState), id)),
                       "found through a base type");
            Check.That(ReferenceEquals(first, GUIUtility.FindControlState(typeof(DerivedState), id)), "found by its type");
            Check.Null(GUIUtility.FindControlState(typeof(string), id), "another type finds nothing");
            Check.Null(GUIUtility.FindControlState(typeof(BaseState), id + 1), "another id finds nothing");

            object replaced = GetOrCreate(typeof(BaseState), id);
            Check.That(replaced.GetType() == typeof(BaseState), "a base type's request makes a new object of that type");
            Check.That(!ReferenceEquals(first, replaced), "and replaces the stored one");
            Check.Null(GUIUtility.FindControlState(typeof(DerivedState), id), "the derived object is gone");

            // A registered factory makes the objects of its type.
            int made = 0;
            GUIHost.Invoke(CacheType(), null, "RegisterFactory", new[] { typeof(Type), typeof(Func<object>) },
                           new object[] { typeof(DerivedState), (Func<object>)(() => { ++made; return new DerivedState(); }) });
            GetOrCreate(typeof(DerivedState), id + 2);
            Check.Equal(1, made, "the factory made the new object");
        }

        struct RevealRow
        {
            public string name;
            public Rect visible;
            public Vector2 scroll;
            public Rect reveal;
            public Vector2 expected;
        }

        static readonly RevealRow[] kReveals = {
            new RevealRow { name = "already inside", visible = new Rect(0, 0, 100, 50), scroll = new Vector2(10, 5),
                            reveal = new Rect(20, 10, 30, 20), expected = new Vector2(10, 5) },
            new RevealRow { name = "to the right", visible = new Rect(0, 0, 100, 50), scroll = Vector2.zero,
                            reveal = new Rect(120, 10, 30, 20), expected = new Vector2(50, 0) },
            new RevealRow { name = "to the left", visible = new Rect(0, 0, 100, 50), scroll = new Vector2(40, 0),
                            reveal = new Rect(10, 10, 20, 20), expected = new Vector2(10, 0) },
            new RevealRow { name = "below", visible = new Rect(0, 0, 100, 50), scroll = Vector2.zero,
                            reveal = new Rect(0, 60, 10, 20), expected = new Vector2(0, 30) },
            new RevealRow { name = "above", visible = new Rect(0, 0, 100, 50), scroll = new Vector2(0, 30),
                            reveal = new Rect(0, 10, 10, 10), expected = new Vector2(0, 10) },
            // Wider than the view: both corrections apply, (170 - 100) - (0 - -20).
            new RevealRow { name = "wider than the view", visible = new Rect(0, 0, 100, 50), scroll = Vector2.zero,
                            reveal = new Rect(-20, 0, 190, 10), expected = new Vector2(50, 0) },
            // The view's own offset counts: visible starts at x 30.
            new RevealRow { name = "an offset view", visible = new Rect(30, 0, 100, 50), scroll = Vector2.zero,
                            reveal = new Rect(140, 0, 10, 10), expected = new Vector2(20, 0) },
        };

        [Case]
        static void RevealRectScrollsJustEnoughAndAlwaysAsksToApply()
        {
            Type stateType = typeof(GUI).Assembly.GetType("HalvoEngine.GUIScrollState");
            foreach (RevealRow row in kReveals)
            {
                object state = Activator.CreateInstance(stateType, true);
                Check.Equal(false, (bool)GUIHost.Get(stateType, state, "apply"), row.name + ": a new state asks nothing");
                GUIHost.SetField(stateType, state, "visibleRect", row.visible);
                GUIHost.SetField(stateType, state, "scrollPosition", row.scroll);
                GUIHost.Invoke(stateType, state, "RevealRect", new[] { typeof(Rect) }, new object[] { row.reveal });
                Check.Equal(row.expected, (Vector2)GUIHost.Get(stateType, state, "scrollPosition"), row.name + ": scroll");
                Check.Equal(true, (bool)GUIHost.Get(stateType, state, "apply"), row.name + ": apply");
            }
        }
    }
}
