// Load and emit of the YAML library on the largest hub sample files and on a generated file of
// 10,000 matches, each printed as a ratio against peers measured in the same run on the same
// bytes: libyaml's bare event parse and yaml-cpp's YAML::Load.
//
// Targets: load at most 3 times libyaml's event parse, at least 3 times faster than yaml-cpp,
// emit no slower than load.
//
// Then match files of 10 and 50 MB as Matchdash opens them, from a file the page cache holds:
// LoadYAMLFile (with the release of the document) against libyaml's event parse reading the same
// file, on the CPU time of the thread. Target: no slower than libyaml. The heap is left as the C
// library sets it.
#include "BenchCommon.h"
#include "MatchFileText.h"
#include "YAML.h"
#include "YAMLClasses.h"

#ifdef MDYAML_BENCH_YAMLCPP
#include <yaml-cpp/yaml.h>
#endif

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Orvane::YAML;

namespace {

double gRoundSeconds = 0.25;

// Best time of five rounds, each repeating f for about gRoundSeconds; seconds per call.
double Measure(const std::function<void()>& f)
{
    using clock = std::chrono::steady_clock;
    f(); // warm up
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const auto start = clock::now();
        double elapsed = 0;
        do {
            f();
            ++calls;
            elapsed = std::chrono::duration<double>(clock::now() - start).count();
        } while (elapsed < gRoundSeconds / 5);
        best = std::min(best, elapsed / calls);
    }
    return best;
}

// The same on the CPU time of the calling thread (page faults included): on a busy machine the
// time the thread waits for a core stays out. Best of five rounds of at least one call each.
double MeasureCpu(const std::function<void()>& f)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    f(); // warm up
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const double start = now();
        double elapsed = 0;
        do {
            f();
            ++calls;
            elapsed = now() - start;
        } while (elapsed < gRoundSeconds / 5);
        best = std::min(best, elapsed / calls);
    }
    return best;
}

bool LibyamlEventParse(const std::string& text)
{
    bool ok = false;
    Bench::LibyamlEvents(text.data(), text.size(), &ok);
    return ok;
}

// The peer of LoadYAMLFile: libyaml reading the file itself, every event, nothing kept.
bool LibyamlFileEvents(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    yaml_parser_t parser;
    bool ok = false;
    if (yaml_parser_initialize(&parser)) {
        yaml_parser_set_input_file(&parser, file);
        Bench::ReadAllEvents(parser, &ok);
        yaml_parser_delete(&parser);
    }
    std::fclose(file);
    return ok;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A match file as Matchdash writes it: 10,000 matches with triggers, replacements (some of several
// lines), labels, word flags, a few forms with vars.
std::string GeneratedMatchFile()
{
    const auto root = TYAMLMapping::Create(nullptr);
    const IYAMLSequencePtr matches = root->AddOrSetSequence("matches", std::string());
    matches->AddComment("generated for the benchmark");
    for (int i = 0; i < 10000; ++i) {
        const IYAMLMappingPtr m = matches->AddMapping(std::string());
        m->AddOrSetValue("trigger", ":t" + std::to_string(i), std::string());
        if (i % 5 == 0)
            m->AddOrSetValue("replace", "First line of match " + std::to_string(i) + "\nsecond line: with a colon\n",
                             std::string());
        else
            m->AddOrSetValue("replace", "Replacement text number " + std::to_string(i) + " (c) $(date)", std::string());
        if (i % 3 == 0)
            m->AddOrSetValue("label", "Label " + std::to_string(i), std::string());
        if (i % 4 == 0)
            m->AddOrSetValue("word", true, std::string());
        if (i % 50 == 0) {
            const IYAMLMappingPtr var = m->AddOrSetSequence("vars", std::string())->AddMapping(std::string());
            var->AddOrSetValue("name", std::string("now"), std::string());
            var->AddOrSetValue("type", std::string("date"), std::string());
            var->AddOrSetMapping("params", std::string())->AddOrSetValue("format", std::string("%H:%M"), std::string());
        }
    }
    const auto doc = TYAMLDocument::Create(root, nullptr, nullptr);
    doc->GetOptions()->SetBlockScalarStyle(bssLiteral);
    doc->GetOptions()->SetBlockChompingIndicator(bciKeep);
    return doc->ToYAMLString();
}

struct TInput {
    std::string Name;
    std::string Text;
};

const char* Verdict(bool met) { return met ? "meets target" : "MISSES target"; }

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gRoundSeconds = std::max(0.05, std::atof(argv[1]));

    std::vector<TInput> inputs;
    const std::filesystem::path hub = std::filesystem::path(MS_TEST_DATA_DIR) / "espanso-hub-sample";
    std::vector<std::pair<std::uintmax_t, std::filesystem::path>> files;
    if (std::filesystem::exists(hub)) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(hub)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".yml" || ext == ".yaml"))
                files.emplace_back(e.file_size(), e.path());
        }
    }
    std::sort(files.rbegin(), files.rend());
    for (const auto& [size, path] : files) {
        if (inputs.size() == 3)
            break;
        std::string text = ReadFile(path);
        try {
            LoadYAMLString(text);
        } catch (const std::exception&) {
            continue; // the library refuses this one; take the next largest
        }
        if (!LibyamlEventParse(text))
            continue;
        inputs.push_back({path.parent_path().parent_path().filename().string() + "/" + path.filename().string(), std::move(text)});
    }
    inputs.push_back({"generated 10,000 matches", GeneratedMatchFile()});

    std::printf("%-40s %9s %10s %10s %10s %10s\n", "input", "KiB", "load/libyaml", "yaml-cpp/load", "emit/load", "load MB/s");
    bool allMet = true;
    for (const TInput& in : inputs) {
        IYAMLDocumentPtr doc = LoadYAMLString(in.Text);
        doc->GetOptions()->SetBlockScalarStyle(bssLiteral);
        doc->GetOptions()->SetBlockChompingIndicator(bciKeep);
        const double load = Measure([&] { LoadYAMLString(in.Text); });
        const double events = Measure([&] { LibyamlEventParse(in.Text); });
        const double emit = Measure([&] { doc->ToYAMLString(); });
        double yamlcpp = 0;
#ifdef MDYAML_BENCH_YAMLCPP
        yamlcpp = Measure([&] { YAML::Load(in.Text); });
#endif
        const double vsLibyaml = load / events;
        const double vsYamlcpp = yamlcpp > 0 ? yamlcpp / load : 0;
        const double emitVsLoad = emit / load;
        std::printf("%-40s %9.1f %10.2fx %12.2fx %10.2fx %10.1f\n", in.Name.c_str(), in.Text.size() / 1024.0, vsLibyaml,
                    vsYamlcpp, emitVsLoad, in.Text.size() / load / 1e6);
        std::printf("%-40s %9s %12s %13s %11s\n", "", "", Verdict(vsLibyaml <= 3.0),
                    yamlcpp > 0 ? Verdict(vsYamlcpp >= 3.0) : "no yaml-cpp", Verdict(emitVsLoad <= 1.0));
        allMet = allMet && vsLibyaml <= 3.0 && (yamlcpp == 0 || vsYamlcpp >= 3.0) && emitVsLoad <= 1.0;
    }

    std::printf("\n%-40s %9s %14s %10s\n", "file (LoadYAMLFile, CPU time)", "MiB", "load/libyaml", "load MB/s");
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("bench_mdyaml_" + std::to_string(static_cast<long long>(::getpid())));
    std::filesystem::create_directories(folder);
    for (const std::size_t mib : {10u, 50u}) {
        const std::filesystem::path path = folder / ("matches_" + std::to_string(mib) + ".yml");
        std::size_t size = 0;
        {
            const std::string text = Bench::MatchFileText(mib * 1024 * 1024);
            size = text.size();
            std::ofstream out(path, std::ios::binary);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        const std::string name = path.string();
        const double load = MeasureCpu([&] { LoadYAMLFile(name); });
        if (!LibyamlFileEvents(name))
            return 1;
        const double events = MeasureCpu([&] { LibyamlFileEvents(name); });
        const double vsLibyaml = load / events;
        std::printf("%-40s %9.1f %13.2fx %10.1f\n", ("generated, " + std::to_string(mib) + " MB").c_str(),
                    size / 1048576.0, vsLibyaml, size / load / 1e6);
        std::printf("%-40s %9s %14s\n", "", "", Verdict(vsLibyaml <= 1.0));
        allMet = allMet && vsLibyaml <= 1.0;
        std::filesystem::remove(path);
    }
    std::filesystem::remove(folder);
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
