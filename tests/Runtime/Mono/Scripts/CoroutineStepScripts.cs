using System;
using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoTests
{
    // Behaviours whose coroutines change things from inside their steps. Each starts "Loop" by name in its
    // Start; every step journals its label and step number, then runs what the scenario gives
    // "label@step", whose answer is what the step yields.
    public class StepActor : MonoBehaviour
    {
        static readonly Dictionary<string, StepActor> actors = new Dictionary<string, StepActor>();
        static readonly Dictionary<string, Func<StepActor, object>> plan = new Dictionary<string, Func<StepActor, object>>();

        string label;

        void Awake()
        {
            label = gameObject.name;
            actors[label] = this;
        }

        void Start()
        {
            StartCoroutine("Loop");
        }

        static StepActor Actor(string name)
        {
            return actors[name];
        }

        IEnumerator Loop()
        {
            for (int step = 0; step < 6; ++step)
            {
                Journal.Add(label + step);
                Func<StepActor, object> action;
                object yielded = null;
                if (plan.TryGetValue(label + "@" + step, out action))
                    yielded = action(this);
                yield return yielded;
            }
        }

        IEnumerator Extra(string name)
        {
            Journal.Add(name + "0");
            yield return null;
            Journal.Add(name + "1");
        }

        void Tick()
        {
            Journal.Add("tick");
        }

        static object Throw(string text)
        {
            throw new InvalidOperationException(text);
        }

        // The scenarios by name; the test runs each with the managed steps and with the engine's own calls.
        public static void Use(string scenario)
        {
            actors.Clear();
            plan.Clear();
            switch (scenario)
            {
            case "stop a later one":
                plan["A@1"] = a => { Actor("C").StopCoroutine("Loop"); return null; };
                break;
            case "stop itself":
                plan["C@1"] = a => { a.StopCoroutine("Loop"); return null; };
                break;
            case "stop an earlier one":
                plan["D@1"] = a => { Actor("B").StopCoroutine("Loop"); return null; };
                break;
            case "disable":
                plan["A@1"] = a => { Actor("C").enabled = false; return null; };
                break;
            case "deactivate a later one":
                plan["A@1"] = a => { Actor("D").gameObject.SetActive(false); return null; };
                break;
            case "deactivate itself":
                plan["C@1"] = a => { a.gameObject.SetActive(false); return null; };
                break;
            case "destroy a later one":
                plan["B@1"] = a => { HalvoEngine.Object.DestroyImmediate(Actor("D").gameObject); return null; };
                break;
            case "destroy itself":
                plan["C@1"] = a => { HalvoEngine.Object.DestroyImmediate(a.gameObject); return null; };
                break;
            case "destroy itself, then throw":
                plan["D@1"] = a => { HalvoEngine.Object.DestroyImmediate(a.gameObject); return Throw("step actor failed"); };
                break;
            case "start one":
                plan["B@1"] = a => { a.StartCoroutine(a.Extra("x")); return null; };
                break;
            case "nested":
                plan["C@1"] = a => a.StartCoroutine(a.Extra("i"));
                break;
            case "another behaviour's coroutine":
                plan["D@1"] = a => Actor("B").StartCoroutine(Actor("B").Extra("o"));
                break;
            case "throw":
                plan["C@1"] = a => Throw("step actor failed");
                break;
            case "current throws":
                plan["B@1"] = a => { a.StartCoroutine(new Yielding(null, true)); return null; };
                break;
            case "current destroys":
                plan["B@1"] = a => { a.StartCoroutine(new Yielding(a, false)); return null; };
                break;
            case "waits":
                plan["A@1"] = a => new WaitForSeconds(0.0f);
                plan["B@1"] = a => new WaitForSeconds(0.25f);
                plan["C@1"] = a => new WaitForEndOfFrame();
                plan["D@1"] = a => new WaitForFixedUpdate();
                plan["E@1"] = a => "something else";
                break;
            case "invoke between equal waits":
                plan["A@1"] = a => new WaitForSeconds(0.25f);
                plan["B@1"] = a => { a.Invoke("Tick", 0.25f); return new WaitForSeconds(0.25f); };
                plan["C@1"] = a => new WaitForSeconds(0.25f);
                break;
            case "start between equal waits":
                plan["A@1"] = a => new WaitForSeconds(-10.0f);
                plan["B@1"] = a =>
                {
                    new GameObject("F").AddComponent<StartRecorder>();
                    return new WaitForSeconds(-10.0f);
                };
                plan["C@1"] = a => new WaitForSeconds(-10.0f);
                break;
            case "end of frame then invoke":
                plan["B@1"] = a => new WaitForEndOfFrame();
                plan["D@1"] = a => new WaitForEndOfFrame();
                plan["B@2"] = a => new WaitForFixedUpdate();
                plan["D@2"] = a => { a.Invoke("Tick", 0.0f); return new WaitForFixedUpdate(); };
                plan["E@1"] = a => new WaitForEndOfFrame();
                plan["E@2"] = a => new WaitForFixedUpdate();
                break;
            }
        }

        // An enumerator of its own: yields twice; its Current throws, or destroys the behaviour it is given.
        sealed class Yielding : IEnumerator
        {
            readonly StepActor owner;
            readonly bool throws;
            int step;

            public Yielding(StepActor owner, bool throws)
            {
                this.owner = owner;
                this.throws = throws;
            }

            public bool MoveNext()
            {
                Journal.Add("y" + step);
                return ++step <= 2;
            }

            public object Current
            {
                get
                {
                    if (step == 2 && throws)
                        throw new InvalidOperationException("step actor failed");
                    if (step == 2 && owner != null)
                        HalvoEngine.Object.DestroyImmediate(owner.gameObject);
                    return null;
                }
            }

            public void Reset()
            {
            }
        }
    }

    // A coroutine that destroys its own behaviour and then fails, in its first step or a later one.
    public class SelfDestroying : MonoBehaviour
    {
        public IEnumerator DestroyThenThrow(int steps)
        {
            for (int step = 0; step < steps; ++step)
                yield return null;
            HalvoEngine.Object.DestroyImmediate(gameObject);
            throw new InvalidOperationException("destroyed and failed");
        }
    }

    // Waits a frame, then for the operation the test gives it.
    public class OperationWaiter : MonoBehaviour
    {
        public object operation;

        public IEnumerator NullThenOperation()
        {
            Journal.Add("n1");
            yield return null;
            Journal.Add("n2");
            yield return operation;
            Journal.Add("n3");
        }
    }

    // Waits the same seconds three times, journalling each step.
    public class SecondsWaiter : MonoBehaviour
    {
        public IEnumerator Wait(string name, float seconds)
        {
            for (int step = 1; step <= 3; ++step)
            {
                Journal.Add(name + step);
                yield return new WaitForSeconds(seconds);
            }
        }
    }

    public class StartRecorder : MonoBehaviour
    {
        void Start()
        {
            Journal.Add("start");
        }
    }
}
