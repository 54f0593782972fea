// halvo-glsl-seeds OUTPUT_FOLDER: writes the seed corpus of the program-text fuzzer, one file per seed:
// a mode byte (fog mode and per-vertex colour flag) followed by program text (after its marker) of a kind
// shader assets carry (blocks, nesting, several writes, missing pieces).

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
const char* const kSeeds[] = {
    "uniform lowp vec4 _Color;\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main()\n{\n  gl_Position = "
    "_glesVertex;\n}\n#endif\n#ifdef FRAGMENT\nvoid main()\n{\n  gl_FragColor = _Color;\n}\n#endif\n",
    "varying lowp vec4 c;\n#ifdef VERTEX\n#if defined(A)\nattribute vec4 _glesColor;\n#endif\nvoid main() { "
    "c = "
    "vec4(1.0); gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragData[0] = c; "
    "}\n#endif\n",
    "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nuniform float "
    "k;\nvoid "
    "main() {\n  gl_FragColor = vec4(1.0);\n  if (k > 0.5) { gl_FragColor = vec4(0.0); }\n}\n#endif\n",
    "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0);\n#endif\n",
    "#ifdef FRAGMENT\n#ifdef X\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
    "#ifdef VERTEX\nvoid main() { gl_Position = v;\r\n\r\n#endif",
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-glsl-seeds OUTPUT_FOLDER\n");
        return 2;
    }
    int index = 0;
    for (const char* seed : kSeeds)
        for (unsigned char mode : {0, 1, 6})
        {
            const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(index++);
            std::ofstream file(path, std::ios::binary);
            file.put(static_cast<char>(mode));
            file << seed;
            if (!file)
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
