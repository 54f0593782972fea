// halvo-shader-seeds OUTPUT_FOLDER: writes the seed corpus of the shader-text fuzzer, one file per seed: a
// renderer byte (0 keeps ES 2.0 sub-programs, 1 every one) followed by a shader text: our samples, a
// shader with many sub-programs and the engine's built-in shaders.

#include <cstdio>
#include <fstream>
#include <string>

#include "Runtime/Shaders/BuiltinShaders.h"
#include "tools/shader-seeds/ShaderSampleTexts.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-shader-seeds OUTPUT_FOLDER\n");
        return 2;
    }
    std::vector<std::string> texts = shadersamples::SampleShaderTexts();
    texts.push_back(shadersamples::MakeLargeShaderText(6000));
    size_t builtinCount = 0;
    const BuiltinShaderText* builtins = GetBuiltinShaderTexts(&builtinCount);
    for (size_t i = 0; i < builtinCount; ++i)
        texts.push_back(builtins[i].text);
    int index = 0;
    for (const std::string& text : texts)
        for (unsigned char renderer : {0, 1})
        {
            const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(index++);
            std::ofstream file(path, std::ios::binary);
            file.put(static_cast<char>(renderer));
            file << text;
            if (!file)
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
