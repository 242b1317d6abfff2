// shaderc: compiles the game's HLSL shaders into ".cso" files at build time.
//
//   shaderc <config folder> <shader folder> <game folder> [--keep-going] [--retry-list <file>]
//
// Compiles every job of MakeShaderBuildList into <game folder>/<Pathes.ShaderCompiled><name>.cso
// and copies the HLSL sources (.hlsl, .hlsli) into <game folder>/<Pathes.ShaderHLSL> for the
// passes that compile at run time. The compiler is whatever d3dcompiler_47.dll the process loads:
// the build runs it with the newer native DLL beside this program (compute shaders need it).
// With --retry-list, a shader this compiler rejects is not a failure here: its job is written to
// the file, one line each: name, entry point, profile and output path relative to the game folder,
// separated by tabs, for the build's second compiler.
// Exit status 1 when a shader failed to compile, unless --keep-going.

#include <windows.h>

#include <d3dcommon.h>
#include <d3dcompiler.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShaderBuildList.h"

namespace
{
namespace fs = std::filesystem;

bool ReadWholeFile(const fs::path& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes only when the content differs, so unchanged shaders keep their time stamps.
bool WriteIfChanged(const fs::path& path, const void* data, size_t size)
{
    std::vector<char> old;
    if (ReadWholeFile(path, old) && old.size() == size &&
        std::equal(old.begin(), old.end(), static_cast<const char*>(data)))
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

// #include "x.hlsli" resolves against the folder of the including file, then the shader folder.
class FolderInclude : public ID3DInclude
{
public:
    explicit FolderInclude(fs::path root) : m_root(std::move(root)) {}

    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE, LPCSTR fileName, LPCVOID parentData, LPCVOID* data,
                                   UINT* bytes) override
    {
        fs::path path = m_root / fileName;
        auto file = new std::vector<char>();
        if (!ReadWholeFile(path, *file))
        {
            delete file;
            return E_FAIL;
        }
        *data = file->data();
        *bytes = UINT(file->size());
        m_open.push_back(file);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Close(LPCVOID data) override
    {
        for (size_t i = 0; i < m_open.size(); ++i)
        {
            if (m_open[i]->data() == data)
            {
                delete m_open[i];
                m_open.erase(m_open.begin() + long(i));
                break;
            }
        }
        return S_OK;
    }

private:
    fs::path m_root;
    std::vector<std::vector<char>*> m_open;
};

std::string ModulePath(HMODULE module)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}
}   // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: shaderc <config folder> <shader folder> <game folder> [--keep-going]\n");
        return 2;
    }
    const fs::path configFolder = argv[1];
    const fs::path shaderFolder = argv[2];
    const fs::path gameFolder = argv[3];
    bool keepGoing = false;
    fs::path retryListPath;
    for (int i = 4; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--keep-going")
            keepGoing = true;
        else if (option == "--retry-list" && i + 1 < argc)
            retryListPath = argv[++i];
        else
            std::fprintf(stderr, "shaderc: warning: unknown option %s\n", option.c_str());
    }

    HMODULE compiler = LoadLibraryW(L"d3dcompiler_47.dll");
    auto compile = compiler
                       ? reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(compiler, "D3DCompile")))
                       : nullptr;
    if (!compile)
    {
        std::fprintf(stderr, "shaderc: d3dcompiler_47.dll has no D3DCompile\n");
        return 1;
    }
    std::printf("shaderc: compiler %s\n", ModulePath(compiler).c_str());

    ShaderBuildList list = MakeShaderBuildList(configFolder.string(), shaderFolder.string());
    for (const std::string& warning : list.Warnings)
        std::fprintf(stderr, "shaderc: warning: %s\n", warning.c_str());
    if (list.CompiledFolder.empty())
        std::fprintf(stderr, "shaderc: warning: Pathes.ShaderCompiled is not set; writing into the game folder\n");

    const fs::path outFolder = gameFolder / list.CompiledFolder;
    const fs::path sourceOut = gameFolder / list.SourceFolder;
    std::error_code error;
    fs::create_directories(outFolder, error);
    fs::create_directories(sourceOut, error);

    std::ofstream retryList;
    if (!retryListPath.empty())
    {
        retryList.open(retryListPath, std::ios::binary | std::ios::trunc);
        if (!retryList)
        {
            std::fprintf(stderr, "shaderc: cannot write %s\n", retryListPath.string().c_str());
            return 1;
        }
    }

    FolderInclude include(shaderFolder);
    int failed = 0;
    int deferred = 0;
    for (const ShaderBuildJob& job : list.Jobs)
    {
        const fs::path source = shaderFolder / (job.Name + ".hlsl");
        std::vector<char> text;
        if (!ReadWholeFile(source, text))
        {
            std::fprintf(stderr, "shaderc: cannot read %s\n", source.string().c_str());
            ++failed;
            continue;
        }
        const UINT flags = job.UseOptimization ? (D3DCOMPILE_OPTIMIZATION_LEVEL3 | D3DCOMPILE_ENABLE_STRICTNESS)
                                               : (D3DCOMPILE_SKIP_OPTIMIZATION | D3DCOMPILE_ENABLE_STRICTNESS);
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        HRESULT hr = compile(text.data(), text.size(), source.string().c_str(), nullptr, &include,
                             job.EntryPoint.c_str(), job.Profile.c_str(), flags, 0, &code, &errors);
        std::string messages;
        if (errors)
        {
            messages.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
            errors->Release();
        }
        if ((FAILED(hr) || !code) && retryList.is_open())
        {
            // This compiler's complaints matter only if the second compiler fails as well: they go
            // beside the retry list, where the build script shows them in that case.
            std::ofstream(fs::path(retryListPath.string() + "." + job.Name + ".txt"), std::ios::binary) << messages;
            const std::string relative =
                (list.CompiledFolder.empty() ? fs::path(job.Name + ".cso")
                                             : fs::path(list.CompiledFolder) / (job.Name + ".cso"))
                    .generic_string();
            retryList << job.Name << '\t' << job.EntryPoint << '\t' << job.Profile << '\t' << relative << '\n';
            std::printf("shaderc: %s (%s %s) left to the second compiler\n", job.Name.c_str(), job.Profile.c_str(),
                        job.EntryPoint.c_str());
            ++deferred;
            if (code)
                code->Release();
            continue;
        }
        if (!messages.empty())
            std::fprintf(stderr, "%s\n", messages.c_str());
        if (FAILED(hr) || !code)
        {
            std::fprintf(stderr, "shaderc: FAILED %s (%s %s, from %s) hr=0x%08lx\n", job.Name.c_str(),
                         job.Profile.c_str(), job.EntryPoint.c_str(), job.Origin.c_str(),
                         static_cast<unsigned long>(hr));
            ++failed;
            continue;
        }
        const fs::path target = outFolder / (job.Name + ".cso");
        if (!WriteIfChanged(target, code->GetBufferPointer(), code->GetBufferSize()))
        {
            std::fprintf(stderr, "shaderc: cannot write %s\n", target.string().c_str());
            ++failed;
        }
        else
        {
            std::printf("shaderc: %s.cso (%s %s)\n", job.Name.c_str(), job.Profile.c_str(), job.EntryPoint.c_str());
        }
        code->Release();
    }

    for (const fs::directory_entry& entry : fs::directory_iterator(shaderFolder, error))
    {
        const fs::path ext = entry.path().extension();
        if (ext != ".hlsl" && ext != ".hlsli")
            continue;
        std::vector<char> bytes;
        if (!ReadWholeFile(entry.path(), bytes) ||
            !WriteIfChanged(sourceOut / entry.path().filename(), bytes.data(), bytes.size()))
        {
            std::fprintf(stderr, "shaderc: cannot copy %s\n", entry.path().string().c_str());
            ++failed;
        }
    }

    std::printf("shaderc: %d compiled, %d left to the second compiler, %d failed\n",
                int(list.Jobs.size()) - failed - deferred, deferred, failed);
    return failed > 0 && !keepGoing ? 1 : 0;
}
