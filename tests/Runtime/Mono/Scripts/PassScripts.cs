using System;
using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoTests
{
    // Behaviours that change the update lists from inside a pass. Each journals its game object's name in
    // Update, then runs what the current scenario gives its name.
    public class PassActor : MonoBehaviour
    {
        static readonly Dictionary<string, PassActor> actors = new Dictionary<string, PassActor>();
        static readonly Dictionary<string, Action<PassActor>> plan = new Dictionary<string, Action<PassActor>>();
        static int passes;

        string label;

        void Awake()
        {
            label = gameObject.name;
            actors[label] = this;
        }

        void Update()
        {
            Journal.Add(label);
            Action<PassActor> action;
            if (plan.TryGetValue(label + "@" + passes, out action) || plan.TryGetValue(label, out action))
                action(this);
        }

        static PassActor Actor(string name)
        {
            return actors[name];
        }

        // A frame's pass count, so a scenario can act in its first pass only.
        public static void NextPass()
        {
            ++passes;
        }

        IEnumerator Counting(string name)
        {
            Journal.Add(name + "1");
            yield return null;
            Journal.Add(name + "2");
            yield return null;
            Journal.Add(name + "3");
        }

        IEnumerator Outer()
        {
            Journal.Add("outer1");
            yield return StartCoroutine(Counting("inner"));
            Journal.Add("outer2");
        }

        // The scenarios by name; the test runs each with the engine's own walk and with the managed loop.
        public static void Use(string scenario)
        {
            actors.Clear();
            plan.Clear();
            passes = 0;
            switch (scenario)
            {
            case "disable":
                plan["A@0"] = a => Actor("C").enabled = false;
                break;
            case "enable":
                plan["A@1"] = a => Actor("C").enabled = true;
                break;
            case "disable and enable again":
                plan["A@0"] = a =>
                {
                    Actor("C").enabled = false;
                    Actor("C").enabled = true;
                };
                break;
            case "disable itself":
                plan["C@0"] = a => a.enabled = false;
                break;
            case "destroy later":
                plan["B@0"] = a => HalvoEngine.Object.DestroyImmediate(Actor("D").gameObject);
                break;
            case "destroy itself":
                plan["C@0"] = a => HalvoEngine.Object.DestroyImmediate(a.gameObject);
                break;
            case "destroy at the end of the frame":
                plan["A@0"] = a => HalvoEngine.Object.Destroy(Actor("E").gameObject);
                break;
            case "deactivate":
                plan["A@0"] = a => Actor("D").gameObject.SetActive(false);
                break;
            case "add":
                plan["B@0"] = a => new GameObject("F").AddComponent<PassActor>();
                break;
            case "throw":
                plan["C"] = a => { throw new InvalidOperationException("pass actor failed"); };
                break;
            case "throw first":
                plan["A"] = a => { throw new InvalidOperationException("pass actor failed"); };
                break;
            case "throw last":
                plan["E"] = a => { throw new InvalidOperationException("pass actor failed"); };
                break;
            case "throw from two":
                plan["B"] = a => { throw new InvalidOperationException("pass actor failed"); };
                plan["D"] = a => { throw new InvalidOperationException("pass actor failed"); };
                break;
            case "destroy itself last, add and throw":
                plan["E@0"] = a =>
                {
                    HalvoEngine.Object.DestroyImmediate(a.gameObject);
                    new GameObject("F").AddComponent<PassActor>();
                    throw new InvalidOperationException("pass actor failed");
                };
                break;
            case "destroy the last two and add":
                plan["B@0"] = a =>
                {
                    HalvoEngine.Object.DestroyImmediate(Actor("D").gameObject);
                    HalvoEngine.Object.DestroyImmediate(Actor("E").gameObject);
                    new GameObject("F").AddComponent<PassActor>();
                };
                break;
            case "destroy the first and the last":
                plan["C@0"] = a =>
                {
                    HalvoEngine.Object.DestroyImmediate(Actor("A").gameObject);
                    HalvoEngine.Object.DestroyImmediate(Actor("E").gameObject);
                };
                break;
            case "destroy all after the first and add two":
                plan["A@0"] = a =>
                {
                    foreach (string name in new[] { "B", "C", "D", "E" })
                        HalvoEngine.Object.DestroyImmediate(Actor(name).gameObject);
                    new GameObject("F").AddComponent<PassActor>();
                    new GameObject("G").AddComponent<PassActor>();
                };
                break;
            case "throw after disabling the next":
                plan["C@0"] = a =>
                {
                    Actor("D").enabled = false;
                    throw new InvalidOperationException("pass actor failed");
                };
                break;
            case "coroutines":
                plan["B@0"] = a => a.StartCoroutine("Counting", "b");
                plan["C@0"] = a => a.StartCoroutine(a.Outer());
                plan["D@1"] = a => Actor("B").StopCoroutine("Counting");
                break;
            }
        }
    }

    // An Update the loop cannot call through its delegate: the engine calls it.
    public class ReturningUpdate : MonoBehaviour
    {
        int Update()
        {
            Journal.Add("returning");
            return 1;
        }
    }
}
