// Benchmarks of the game-file reader and writer on a real game file, beside a plain line split of the same bytes.
//
// The file is named by TOLK_GAME_FILE (a native path, e.g. the host file of the generated full-size game:
// `TOLK_GAME_FILE=/tmp/large/Tolk/Saves/Large/Large.hst build/rel/bin/tolk_bench --benchmark_filter=GameFile`);
// without it the demo game's host file is used. Each rate is in bytes of the file per second:
// - BM_GameFile_LineSplit: finding the lines of the text (views, as a plain split would).
// - BM_GameFile_Read: the lines, then every block taken apart by the block reader as the game's readers do it
//   (the frame checked, the numbers and text slots read, the key lines found, the nested blocks of each kind
//   found), every number and text read into a value.
// - BM_GameFile_Write: the same blocks written back through the block writer into one text, from values read
//   beforehand; its label says whether the text is the file's bytes again.
// Objects of the game (factions, stacks) are neither built nor read: these are the costs of the file layer.
// Each runs a while before it is measured, on memory kept from one run to the next: the figures are those of work
// on memory already in use, not of the system handing out fresh pages (which bench/README.md measures apart).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/save_blocks.h"
#include "core/strings.h"
#include "game/game_sim.h"

namespace {

using tolk::BlockLines;
using tolk::TBlockKeys;
using tolk::TBlockReader;
using tolk::TBlockWriter;
using tolk::TFileText;

constexpr size_t HeaderLines = tolk::GameFileHeaderLines;  // the lines before the first block

std::string GameFileBytes() {
  const char* named = std::getenv("TOLK_GAME_FILE");
  const std::string path = named ? named : std::string(TOLK_DEMO_MOD_DIR) + "/Saves/Demo/Demo.hst";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& Bytes() {
  static const std::string bytes = GameFileBytes();
  return bytes;
}

// The nested blocks each reader looks for, by the tag of its block.
std::vector<std::string_view> ChildTags(std::string_view tag) {
  if (tag == "Faction") return {"Region", "Group", "Event"};
  if (tag == "Group") return {"Unit"};
  if (tag == "Unit") return {"SubUnit"};
  if (tag == "Region") return {"StrucList"};
  if (tag == "StrucList") return {"Structure"};
  return {};
}

bool KeyedBlock(std::string_view tag) { return tag == "Region" || tag == "GlobalRegionData" || tag == "EventState"; }

std::string_view TagOf(std::string_view line) {
  const std::string_view trimmed = tolk::TrimmedView(line);
  return trimmed.size() > 2 ? trimmed.substr(1, trimmed.size() - 2) : std::string_view();
}

// The fields and text slots a reader fills, kept from one block to the next as a reader's own object's are.
struct Slots {
  std::vector<int32_t> ints = std::vector<int32_t>(256);
  std::vector<int32_t*> fields;
  std::vector<std::string> texts = std::vector<std::string>(256);
  std::vector<std::string*> slots;
  std::string text;
  Slots() {
    for (int32_t& value : ints) fields.push_back(&value);
    for (std::string& value : texts) slots.push_back(&value);
  }
};

// Reads one block as its reader would, then its nested blocks; answers a sum of what was read.
int64_t ReadBlock(const BlockLines& lines, Slots& scratch) {
  const std::string_view tag = TagOf(lines.front());
  int64_t sum = 0;
  if (!tolk::CheckBlockFrame(lines, tag, {"bench", "Block:", 0, tag})) return -1;
  if (KeyedBlock(tag)) {
    const TBlockKeys keys(lines);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      const std::string_view line = tolk::TrimmedView(lines[i]);
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      int32_t value = 0;
      const std::string_view key = tolk::TrimmedView(line.substr(0, eq));
      if (keys.Int(key, value))
        sum += value;
      else if (keys.Text(key, scratch.text))
        sum += static_cast<int64_t>(scratch.text.size());
    }
  } else {
    TBlockReader reader(lines);
    const size_t read = reader.Ints(scratch.fields);
    for (size_t i = 0; i < read; ++i) sum += scratch.ints[i];
    const size_t filled = reader.Texts(scratch.slots);
    for (size_t i = 0; i < filled; ++i) sum += static_cast<int64_t>(scratch.texts[i].size());
  }
  // The nested blocks of every kind, found in one pass as the faction's reader finds them.
  const std::vector<std::string_view> children = ChildTags(tag);
  if (children.empty()) return sum;
  for (const std::vector<BlockLines>& blocks : tolk::NestedBlocksOfTags(lines, children))
    for (const BlockLines& block : blocks) sum += ReadBlock(block, scratch);
  return sum;
}

// The file's blocks in one pass, as the game's reader finds them: each starts
// with two blanks and its tag and ends with two blanks and its end tag.
int64_t ReadGameFile(const BlockLines& file) {
  static Slots scratch;
  int64_t sum = 0;
  std::string end;
  size_t i = HeaderLines;
  while (i + 1 < file.size()) {
    const std::string_view open = file[i];
    if (open.size() < 4 || open.substr(0, 3) != "  {") return -1;
    end.assign("  {/").append(open.substr(3));
    size_t j = i;
    while (j + 1 < file.size() && file[j] != end) ++j;
    sum += ReadBlock(file.Range(i, j - i + 1, true), scratch);
    i = j + 1;
  }
  return sum;
}

void BM_GameFile_LineSplit(benchmark::State& state) {
  const std::string& bytes = Bytes();
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    lines.clear();
    const std::string_view text = bytes;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GameFile_LineSplit)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2)->MinTime(2);

// Only the lines of the file found (TFileText), the first part of BM_GameFile_Read.
void BM_GameFile_Lines(benchmark::State& state) {
  const std::string& bytes = Bytes();
  TFileText file;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = bytes;
    state.ResumeTiming();
    file.Assign(std::move(copy));
    benchmark::DoNotOptimize(file.LineCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GameFile_Lines)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2)->MinTime(2);

void BM_GameFile_Read(benchmark::State& state) {
  const std::string& bytes = Bytes();
  int64_t sum = 0;
  TFileText file;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = bytes;
    state.ResumeTiming();
    file.Assign(std::move(copy));
    sum = ReadGameFile(file.Lines());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["lines"] = static_cast<double>(std::count(bytes.begin(), bytes.end(), '\n'));
}
BENCHMARK(BM_GameFile_Read)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2)->MinTime(2);

// ---- Writing ----

// What a block holds, read beforehand: each line as the writer is given it.
struct Block;
struct IntLine {
  int64_t value;
};
struct TextLine {
  std::string text;
};
struct RawLine {
  std::string_view line;
};
using Item = std::variant<IntLine, TextLine, RawLine, std::unique_ptr<Block>>;
struct Block {
  std::string tag;
  std::vector<Item> items;
};

// The line without the indentation of its level; false when it is not indented so far.
bool Unindent(std::string_view line, size_t indent, std::string_view& rest) {
  if (line.size() < indent || line.substr(0, indent).find_first_not_of(' ') != std::string_view::npos) return false;
  rest = line.substr(indent);
  return true;
}

// Builds the block that starts at line `at` (its start tag), at that indentation; answers the line after its end.
size_t BuildBlock(const BlockLines& lines, size_t at, size_t indent, Block& block) {
  block.tag = std::string(TagOf(lines[at]));
  const std::string end = "{/" + block.tag + "}";
  size_t i = at + 1;
  while (i < lines.size()) {
    std::string_view rest;
    if (!Unindent(lines[i], indent, rest)) break;
    if (rest == end) return i + 1;
    std::string_view inner;
    if (Unindent(lines[i], indent + 2, inner) && inner.size() > 2 && inner.front() == '{' && inner[1] != '/' &&
        inner.back() == '}') {
      auto child = std::make_unique<Block>();
      i = BuildBlock(lines, i, indent + 2, *child);
      block.items.emplace_back(std::move(child));
      continue;
    }
    int64_t number = 0;
    const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    char digits[24];
    const auto printed = std::to_chars(digits, digits + sizeof digits, number);
    if (parsed.ec == std::errc() && parsed.ptr == rest.data() + rest.size() &&
        std::string_view(digits, static_cast<size_t>(printed.ptr - digits)) == rest) {
      block.items.emplace_back(IntLine{number});
    } else if (std::string text = tolk::TextSlotValue(rest); tolk::TextSlotLine(text) == rest) {
      block.items.emplace_back(TextLine{std::move(text)});
    } else {
      block.items.emplace_back(RawLine{rest});
    }
    ++i;
  }
  return i;
}

void WriteBlock(const Block& block, TBlockWriter& writer) {
  writer.Open(block.tag);
  TBlockWriter inner = writer.Inner();
  for (const Item& item : block.items) {
    if (const auto* number = std::get_if<IntLine>(&item))
      writer.Int(number->value);
    else if (const auto* text = std::get_if<TextLine>(&item))
      writer.Text(text->text);
    else if (const auto* raw = std::get_if<RawLine>(&item))
      writer.Raw(raw->line);
    else
      WriteBlock(*std::get<std::unique_ptr<Block>>(item), inner);
  }
  writer.Close(block.tag);
}

void BM_GameFile_Write(benchmark::State& state) {
  const std::string& bytes = Bytes();
  TFileText file;
  file.Assign(bytes);
  const BlockLines lines = file.Lines();
  std::vector<std::string_view> header;
  for (size_t i = 0; i < HeaderLines && i < lines.size(); ++i) header.push_back(lines[i]);
  std::vector<Block> blocks;
  size_t i = HeaderLines;
  while (i + 1 < lines.size()) {
    Block block;
    const size_t next = BuildBlock(lines, i, 2, block);
    if (next <= i) break;
    blocks.push_back(std::move(block));
    i = next;
  }
  const std::string_view last = i < lines.size() ? lines[i] : std::string_view();

  std::string text;
  text.reserve(bytes.size());
  for (auto _ : state) {
    text.clear();
    TBlockWriter writer(text);
    for (const std::string_view line : header) writer.Raw(line);
    TBlockWriter nested = writer.Inner();
    for (const Block& block : blocks) WriteBlock(block, nested);
    writer.Raw(last);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.SetLabel(text == bytes ? "the file's bytes again" : "NOT the file's bytes");
}
BENCHMARK(BM_GameFile_Write)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2)->MinTime(2);

}  // namespace
