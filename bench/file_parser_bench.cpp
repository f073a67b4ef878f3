// Benchmarks of the data-file parser: loading a large data file, reading all its keys, walking its records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/file_parser.h"

namespace {

using tolk::TextLines;
using tolk::TFileParser;

constexpr int RecordCount = 50000;
constexpr int KeysPerRecord = 20;

// A data file of 50,000 records of 20 key lines each, with comments, every
// key distinct; one value in twenty names an alias. Made once, removed at the end.
struct BigDataFile {
  std::string nativeFolder;
  std::string file;  // game path
  std::vector<std::string> keys;
  int64_t bytes = 0;

  BigDataFile() {
    namespace fs = std::filesystem;
    nativeFolder = (fs::temp_directory_path() / ("tolk-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(nativeFolder);
    const std::string native = nativeFolder + "/units.txt";
    std::string text;
    text.reserve(size_t{48} << 20);
    keys.reserve(size_t{RecordCount} * KeysPerRecord);
    char line[128];
    for (int r = 0; r < RecordCount; ++r) {
      std::snprintf(line, sizeof line, "// Unit %d: generated for the benchmark\r\n{Unit}\r\n", r);
      text += line;
      for (int k = 0; k < KeysPerRecord; ++k) {
        std::snprintf(line, sizeof line, "U%05dKey%02d", r, k);
        keys.emplace_back(line);
        if (k == 7)
          std::snprintf(line, sizeof line, "  %-15s  = $Price|%d|tail\r\n", keys.back().c_str(), r);
        else
          std::snprintf(line, sizeof line, "  %-15s  = %d|%d|value %d // note\r\n", keys.back().c_str(), r, k,
                        r * k);
        text += line;
      }
      text += "{/Unit}\r\n\r\n";
    }
    std::ofstream(native, std::ios::binary) << text;
    bytes = static_cast<int64_t>(text.size());
    file = native;
    for (char& c : file)
      if (c == '/') c = '\\';
  }
  ~BigDataFile() {
    std::error_code ignored;
    std::filesystem::remove_all(nativeFolder, ignored);
  }
  BigDataFile(const BigDataFile&) = delete;
  BigDataFile& operator=(const BigDataFile&) = delete;
};

const BigDataFile& DataFile() {
  static const BigDataFile data;
  return data;
}

void PrepareParser(bool replaceAliases) {
  TFileParser::Reset();
  TFileParser::AddAlias("Price", "150");
  TFileParser::ReplaceAliasesOnLoad = replaceAliases;
}

// Load the file, then read every one of its keys: time linear in the file's size.
void BM_LoadAndReadEveryKey(benchmark::State& state) {
  const BigDataFile& data = DataFile();
  PrepareParser(state.range(0) != 0);
  size_t found = 0;
  for (auto _ : state) {
    TFileParser::ForceReload = true;
    TFileParser::PreLoad(data.file);
    TFileParser::ForceReload = false;
    for (const std::string& key : data.keys) found += TFileParser::ReadValue(data.file, key, "", true).size();
  }
  benchmark::DoNotOptimize(found);
  state.SetBytesProcessed(state.iterations() * data.bytes);
  state.counters["keys"] = static_cast<double>(data.keys.size());
  TFileParser::Reset();
}
BENCHMARK(BM_LoadAndReadEveryKey)->ArgName("aliases")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// Only the load: reading, splitting into lines and building the key index.
void BM_Load(benchmark::State& state) {
  const BigDataFile& data = DataFile();
  PrepareParser(false);
  for (auto _ : state) {
    TFileParser::ForceReload = true;
    TFileParser::PreLoad(data.file);
    TFileParser::ForceReload = false;
    benchmark::DoNotOptimize(TFileParser::CachedLines().size());
  }
  state.SetBytesProcessed(state.iterations() * data.bytes);
  TFileParser::Reset();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(2);

// Only the lookups: every key of the cached file.
void BM_ReadEveryKeyCached(benchmark::State& state) {
  const BigDataFile& data = DataFile();
  PrepareParser(false);
  TFileParser::PreLoad(data.file);
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& key : data.keys) found += TFileParser::ReadValue(data.file, key, "", true).size();
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.keys.size()));
  TFileParser::Reset();
}
BENCHMARK(BM_ReadEveryKeyCached)->Unit(benchmark::kMillisecond)->MinTime(2);

// The way definition loaders read records: walk every {Unit} record of the
// cached file and read two keys from each.
void BM_WalkRecords(benchmark::State& state) {
  const BigDataFile& data = DataFile();
  PrepareParser(true);
  TFileParser::PreLoad(data.file);
  size_t found = 0;
  for (auto _ : state) {
    TextLines record;
    int32_t cursor = 0;
    while (TFileParser::ReadNextRecord(TFileParser::CachedLines(), "{Unit}", false, record, cursor, "{/Unit}")) {
      const std::string first = TFileParser::KeyOf(record[1]);
      found += TFileParser::ReadValueFromList(record, first, "").size();
      found += TFileParser::ReadValueFromList(record, "absent", "").size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetBytesProcessed(state.iterations() * data.bytes);
  TFileParser::Reset();
}
BENCHMARK(BM_WalkRecords)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
