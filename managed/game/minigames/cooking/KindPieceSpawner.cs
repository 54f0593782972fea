using HalvoEngine;

// Drops small pieces of the dish kind from random spawn points while the station cooks.
public class KindPieceSpawner : MonoBehaviour
{
    public const float Interval = 0.35f;
    public const float Jitter = 0.25f;

    public GameObject prefabKind0;
    public GameObject prefabKind1;
    public GameObject prefabKind2;
    public GameObject[] spawnPoints;
    public int kind;
    public bool spawning;
    public float lastSpawnTime;
    // A kind without a piece is told once, not at every due spawn.
    bool unknownKindLogged;

    public void Update()
    {
        if (spawning)
            SpawnWhenDue();
    }

    public void Configure(bool spawn, int pieceKind)
    {
        spawning = spawn;
        kind = pieceKind;
    }

    public void SpawnWhenDue()
    {
        if (Time.time - lastSpawnTime > Interval)
        {
            lastSpawnTime = Time.time;
            Spawn();
        }
    }

    public void Spawn()
    {
        GameObject prefab = PrefabForKind(kind);
        if (prefab == null)
        {
            if (!unknownKindLogged)
                Debug.Log(GameNamesCooking.Logs.NoPrefabForKind + kind);
            unknownKindLogged = true;
            return;
        }
        Vector3 p = RandomSpawnPosition();
        var o = (GameObject)Object.Instantiate(prefab);
        o.transform.position = p;
        o.transform.parent = transform;
        o.GetComponent<SpawnedPiece>().Launch();
    }

    public GameObject PrefabForKind(int pieceKind)
    {
        if (pieceKind == 0)
            return prefabKind0;
        if (pieceKind == 1)
            return prefabKind1;
        if (pieceKind == 2)
            return prefabKind2;
        return null;
    }

    public Vector3 RandomSpawnPosition()
    {
        int i = Random.Range(0, spawnPoints.Length);
        float dx = Random.Range(-Jitter, Jitter);
        Vector3 q = spawnPoints[i].transform.position;
        return new Vector3(q.x + dx, q.y, q.z);
    }
}
