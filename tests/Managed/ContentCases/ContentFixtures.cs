using System;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Content
{
    public enum FixtureMood
    {
        Calm,
        Busy,
    }

    [Serializable]
    public class FixtureRecord
    {
        public int count;
        public long stamp;
    }

    // A behaviour with stored fields of every kind the check must tell apart.
    public class FieldKindsFixture : MonoBehaviour
    {
        public static int awakened;

        public int whole;
        public float share;
        public string text;
        public FixtureMood mood;
        public int[] numbers;
        public List<string> words;
        public Vector3 place;
        public FixtureRecord record;
        public GameObject target;
        [SerializeField] int hidden;
        public readonly int fixedValue = 3;

        // Kinds the engine does not store.
        public long big;
        public uint unsigned;
        public Dictionary<string, int> table;
        public int[,] grid;
        public List<List<int>> nested;

        [NonSerialized] public long notStored;
        long privateLong;

        void Awake()
        {
            ++awakened;
        }

        public int Hidden { get { return hidden; } }
        public long PrivateLong { get { return privateLong; } set { privateLong = value; } }
    }
}
