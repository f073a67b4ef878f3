// Benchmarks of the map: loading a map of thousands of regions from region files and from the cache, and its graph queries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "definitions/terrains.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"

namespace {

using namespace tolk;

constexpr int Columns = 80, Rows = 60;  // 4,800 regions
constexpr int CellSize = 300;
constexpr int EdgeSteps = 4;  // each side of a cell has 4 segments: outlines of 16 points
// Counted on both sides: columns 0 to 3 and 76 to 79 are ocean, which makes 480 of the 4,800
// regions.
constexpr int OceanColumns = 4;

struct Corner {
  int x, y;
};

std::string GamePathOf(const std::string& native) {
  std::string path = native;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A jittered grid of cells sharing their corners, so that neighbouring
// outlines meet; each cell is linked to the cells beside it (a symmetric
// adjacency), every seventh one also by a strait to its diagonal neighbour.
// The outer columns are ocean. Written once as region files, the cache and
// three terrain files; removed at the end.
struct GeneratedMap {
  std::string nativeFolder;
  std::string regions;   // game path of the regions folder
  std::string terrains;  // game path of the terrain folder
  std::vector<Corner> centres;

  // Everything on disk is written here, in order: the folders first, since an ofstream does not
  // create them, then the terrains, then one pass over the cells that writes each region file and
  // collects the cache text.
  GeneratedMap() {
    namespace fs = std::filesystem;
    // The process id in the name keeps two benchmark runs at the same time from writing into, or
    // removing, each other's folder.
    nativeFolder = (fs::temp_directory_path() / ("tolk-map-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(nativeFolder + "/Regions");
    fs::create_directories(nativeFolder + "/Terrains");
    regions = GamePathOf(nativeFolder + "/Regions");
    terrains = GamePathOf(nativeFolder + "/Terrains");
    WriteTerrains();

    // A fixed seed gives the same map on every run, so that timings can be compared.
    std::mt19937 random(1850);
    std::vector<Corner> corners((Columns + 1) * (Rows + 1));
    for (int j = 0; j <= Rows; ++j)
      for (int i = 0; i <= Columns; ++i) {
        // Corners on the rim are not moved, so the map fills exactly 0 to 24000 by 0 to 18000.
        // BM_GetRegionAtPoint draws its points from that rectangle. Inner corners move by -40 to
        // 40, far too little on a cell of 300 for two of them to change places.
        const bool edge = i == 0 || j == 0 || i == Columns || j == Rows;
        const int jx = edge ? 0 : static_cast<int>(random() % 81) - 40;
        const int jy = edge ? 0 : static_cast<int>(random() % 81) - 40;
        // The grid has one more corner than cells in each direction, hence the row stride of
        // Columns + 1; the corner lambda below must use the same formula.
        corners[static_cast<size_t>(j * (Columns + 1) + i)] = {i * CellSize + jx, j * CellSize + jy};
      }
    auto corner = [&](int i, int j) { return corners[static_cast<size_t>(j * (Columns + 1) + i)]; };

    std::string cache = "// Generated for the map benchmark\r\n";
    for (int row = 0; row < Rows; ++row)
      for (int col = 0; col < Columns; ++col) {
        const int uid = row * Columns + col;
        // The corners go round the cell, so that each entry and the next one (the last wraps to
        // the first) bound one side.
        const Corner quad[4] = {corner(col, row), corner(col + 1, row), corner(col + 1, row + 1), corner(col, row + 1)};
        std::vector<Corner> outline;
        for (int side = 0; side < 4; ++side) {
          const Corner a = quad[side], b = quad[(side + 1) % 4];
          // The step stops short of the side's end corner, which the next side adds as its own
          // start. A side from x = 0 to x = 300 gives 0, 75, 150 and 225, and the four sides give
          // 16 points with no corner repeated.
          for (int s = 0; s < EdgeSteps; ++s)
            outline.push_back({a.x + (b.x - a.x) * s / EdgeSteps, a.y + (b.y - a.y) * s / EdgeSteps});
        }
        const std::string record = RegionRecord(uid, col, row, quad, outline);
        const std::string name = "Cell" + std::to_string(col) + "x" + std::to_string(row);
        // The temporary stream is closed at the end of the statement, so thousands of files are
        // written without holding them open. Binary mode keeps the \r\n pairs as they are.
        std::ofstream(nativeFolder + "/Regions/" + std::to_string(uid) + name + ".rgn", std::ios::binary) << record;
        // The cache holds the very records of the region files, each between its markers, so both
        // load benchmarks read the same regions.
        cache += "#RegionStart#\r\n" + record + "#RegionEnd#\r\n";
      }
    // Written beside the region files but under another name, so that the
    // files benchmark does not read it; each load run copies it into place.
    std::ofstream(nativeFolder + "/Regions.Cached.src", std::ios::binary) << cache;
  }

  std::string RegionRecord(int uid, int col, int row, const Corner (&quad)[4], const std::vector<Corner>& outline) {
    int minX = outline[0].x, minY = outline[0].y, maxX = minX, maxY = minY;
    for (const Corner& p : outline) {
      minX = std::min(minX, p.x), minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    // The mean of the four corners: an unmoved cell at column 0, row 0 has its centre at 150, 150.
    const int cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4;
    const int cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4;
    centres.push_back({cx, cy});
    const bool ocean = col < OceanColumns || col >= Columns - OceanColumns;
    char line[256];
    std::string text;
    // Formats one line and adds its line end. The buffer is reused for each call, and snprintf
    // would cut a longer line at 255 characters; the triangle lines, with six coordinates of at
    // most five digits, stay well below that.
    auto add = [&](const char* format, auto... values) {
      std::snprintf(line, sizeof line, format, values...);
      text += line;
      text += "\r\n";
    };
    add("// Region %d of the benchmark map", uid);
    add("UID = %d", uid);
    add("Name = Cell%dx%d", col, row);
    add("TerrainType = %d", ocean ? 1 : 0);
    add("Bitmap = Regions\\R%d.png", uid);
    add("WinterBmp = Regions\\R%dw.png", uid);
    add("x = %d", minX);
    add("y = %d", minY);
    add("xc = %d", cx);
    add("yc = %d", cy);
    add("SprFacing = %d", uid % 8);
    add("DisplayNb = 4");
    // These four points lie halfway between the centre and each corner: for an unmoved first cell,
    // 75 or 225 on either axis.
    for (int i = 0; i < 4; ++i) add("Coo%d = %d|%d|0", i, (cx + quad[i].x) / 2, (cy + quad[i].y) / 2);
    for (size_t i = 0; i < outline.size(); ++i) add("Poly%d = %d|%d|0", static_cast<int>(i), outline[i].x, outline[i].y);
    add("PolyMinX = %d", minX);
    add("PolyMinY = %d", minY);
    add("PolyMaxX = %d", maxX);
    add("PolyMaxY = %d", maxY);
    // A fan from point 0 cuts the outline into triangles (0, i, i + 1). The 16 points give 14 of
    // them, numbered from 0 to 13; the cells are convex quads, so the fan stays inside the
    // outline.
    for (size_t i = 1; i + 1 < outline.size(); ++i)
      add("Triangle%d = %d.0|%d.0|0.0|%d.0|%d.0|0.0|%d.0|%d.0|0.0", static_cast<int>(i - 1), outline[0].x,
          outline[0].y, outline[i].x, outline[i].y, outline[i + 1].x, outline[i + 1].y);
    // The number goes up only when a line is written, so the tags run on without gaps at the rim
    // too: region 0 has just Adjacency0 = 1 and Adjacency1 = 80.
    int adjacency = 0;
    if (row > 0) add("Adjacency%d = %d", adjacency++, uid - Columns);
    if (col > 0) add("Adjacency%d = %d", adjacency++, uid - 1);
    if (col + 1 < Columns) add("Adjacency%d = %d", adjacency++, uid + 1);
    if (row + 1 < Rows) add("Adjacency%d = %d", adjacency++, uid + Columns);
    int jumps = 0;
    // The strait is written from both ends, and the two conditions must stay mirror images. Region
    // 7 links to 7 + 81 = 88, and region 88 finds (88 - 81) % 7 == 0 and links back to 7. As 81 is
    // not a multiple of 7, no region has both lines. The 21 is the UID of Strait.ter.
    if (uid % 7 == 0 && col + 1 < Columns && row + 1 < Rows) add("JumpLink%d = %d|21", jumps++, uid + Columns + 1);
    if (col > 0 && row > 0 && (uid - Columns - 1) % 7 == 0) add("JumpLink%d = %d|21", jumps++, uid - Columns - 1);
    add("TransLink0 = 1|%d", uid);
    return text;
  }

  void WriteTerrains() {
    const char* movers[] = {"Ranger", "LitFoot", "MedFoot", "HvyFoot", "MedHorse", "HvyHorse", "Wheeled",
                            "Ocean",  "Shallow", "AllWater", "Coastal", "LitHorse", "Tracked", "RailRoad"};
    // Writes one terrain with the same costs under all five weather tags. The flags text goes in
    // as it stands, so it must be empty or bring its own line ends.
    auto write = [&](const char* file, int uid, const char* name, int kind, const char* flags, bool water) {
      std::string text = "UID = " + std::to_string(uid) + "\r\nName = " + name + "\r\nKind = " + std::to_string(kind) +
                         "\r\n" + flags;
      for (const char* tag : {"Clear", "Mud", "Snow", "Frozen", "Blizzard"}) {
        text += std::string("{") + tag + "}\r\n";
        for (const char* mover : movers) {
          // A mover pays 2 where its kind matches the terrain and 3000 where it does not: on
          // Clear, Ranger pays 2 and Ocean 3000, and on Ocean the other way round. Only Ocean and
          // AllWater count as ship movers here.
          const bool shipMover = std::string(mover) == "Ocean" || std::string(mover) == "AllWater";
          text += std::string("  ") + mover + " = " + (shipMover == water ? "2" : "3000") + "\r\n";
        }
        text += std::string("{/") + tag + "}\r\n";
      }
      std::ofstream(nativeFolder + "/Terrains/" + file, std::ios::binary) << text;
    };
    // The UIDs must agree with RegionRecord, which gives land regions terrain 0, ocean regions
    // terrain 1 and jump links 21.
    write("Clear.ter", 0, "Clear", 0, "IsBeach = 1\r\nIsFort = 1\r\n", false);
    write("Ocean.ter", 1, "Ocean", 1, "", true);
    write("Strait.ter", 21, "Strait", 1, "IsCrossing = 1\r\n", true);
    write("City.ter", 23, "City", 0, "", false);
  }

  // Runs at normal program exit, as Map() holds the object in a static. The error code overload
  // reports a failed removal without throwing out of the destructor.
  ~GeneratedMap() {
    std::error_code ignored;
    std::filesystem::remove_all(nativeFolder, ignored);
  }
  // A copy would share the folder, and the first of the two to be destroyed would remove it under
  // the other.
  GeneratedMap(const GeneratedMap&) = delete;
  GeneratedMap& operator=(const GeneratedMap&) = delete;

  // Each user has to call this before loading, because the benchmarks share one folder and an
  // earlier one may have left the cache in either state. Removing a cache that is not there is no
  // error.
  void PlaceCache(bool present) const {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (present)
      fs::copy_file(nativeFolder + "/Regions.Cached.src", nativeFolder + "/Regions/Regions.Cached",
                    fs::copy_options::overwrite_existing, ignored);
    else
      fs::remove(nativeFolder + "/Regions/Regions.Cached", ignored);
  }
};

// The files are written on the first call, which each benchmark makes, directly or through
// LoadedTable, before its timed loop.
const GeneratedMap& Map() {
  static const GeneratedMap map;
  return map;
}

// The loaded table with its terrains, built once for the query benchmarks.
TRegionDefs& LoadedTable() {
  static TRegionDefs* table = [] {
    const GeneratedMap& map = Map();
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ChooseWeatherTags();
    TerrainDefs = std::make_unique<TTerrainDefs>(map.terrains);
    // Needed even though the constructor wrote the cache: it lies under another name until placed,
    // and BM_LoadRegionFiles removes the placed copy.
    map.PlaceCache(true);
    auto* loaded = new TRegionDefs();
    loaded->LoadCachedRegions(map.regions);
    ResetLogger();
    return loaded;
  }();
  return *table;
}

void BM_LoadRegionFiles(benchmark::State& state) {
  const GeneratedMap& map = Map();
  map.PlaceCache(false);
  // Each iteration fills a new table, so its destruction and the logger reset are timed along with
  // the load.
  for (auto _ : state) {
    TMap table;
    table.LoadRegionFiles(map.regions);
    benchmark::DoNotOptimize(table.Count());
    ResetLogger();
  }
  // Counts regions, not loads, so the reported rate is regions per second.
  state.SetItemsProcessed(state.iterations() * Columns * Rows);
}
BENCHMARK(BM_LoadRegionFiles)->Unit(benchmark::kMillisecond);

void BM_LoadRegionsCached(benchmark::State& state) {
  const GeneratedMap& map = Map();
  map.PlaceCache(true);
  for (auto _ : state) {
    TMap table;
    table.LoadCachedRegions(map.regions);
    benchmark::DoNotOptimize(table.Count());
    ResetLogger();
  }
  state.SetItemsProcessed(state.iterations() * Columns * Rows);
}
BENCHMARK(BM_LoadRegionsCached)->Unit(benchmark::kMillisecond);

void BM_GetRegionAtPoint(benchmark::State& state) {
  const TRegionDefs& table = LoadedTable();
  std::mt19937 random(3);
  // The points are drawn before the loop to keep the random generator out of the timing. Their
  // number must stay a power of two for the & 4095 below to wrap the index.
  std::vector<Corner> points(4096);
  for (Corner& p : points)
    p = {static_cast<int>(random() % (Columns * CellSize)), static_cast<int>(random() % (Rows * CellSize))};
  size_t i = 0;
  for (auto _ : state) {
    const Corner& p = points[i++ & 4095];
    benchmark::DoNotOptimize(table.GetRegionAtPoint(p.x, p.y));
  }
}
BENCHMARK(BM_GetRegionAtPoint);

// Pairs of regions, one in four not adjacent.
std::vector<std::pair<int32_t, int32_t>> RegionPairs() {
  std::mt19937 random(5);
  std::vector<std::pair<int32_t, int32_t>> pairs(4096);
  for (auto& [a, b] : pairs) {
    // The upper bound keeps a + Columns + 1 on the map: the largest a is 4718, and 4718 + 81 =
    // 4799 is the last region.
    a = static_cast<int32_t>(random() % (Columns * Rows - Columns - 1));
    // The steps lead to the region on the right, the one below, the one diagonally below, and one
    // two rows down and three columns on.
    const int32_t step[4] = {1, Columns, Columns + 1, 2 * Columns + 3};
    b = a + step[random() % 4];
    // Only the longest step, 163, can run off the map: 4700 + 163 = 4863 is replaced by 4701.
    if (b >= Columns * Rows) b = a + 1;
  }
  return pairs;
}

void BM_RegionAreLinked(benchmark::State& state) {
  const TRegionDefs& table = LoadedTable();
  const auto pairs = RegionPairs();
  size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 4095];
    benchmark::DoNotOptimize(table.RegionAreLinked(a, b, true, false));
  }
}
BENCHMARK(BM_RegionAreLinked);

void BM_GetAdjLandRegionsList(benchmark::State& state) {
  const TRegionDefs& table = LoadedTable();
  TIntList out;
  int32_t r = 0;
  for (auto _ : state) {
    table.GetAdjLandRegionsList(r, out, false);
    benchmark::DoNotOptimize(out.Count());
    // 97 shares no factor with 4,800, so the walk visits every region once before it repeats.
    r = (r + 97) % (Columns * Rows);
  }
}
BENCHMARK(BM_GetAdjLandRegionsList);

void BM_GetDistanceScaled(benchmark::State& state) {
  const TRegionDefs& table = LoadedTable();
  const auto pairs = RegionPairs();
  size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 4095];
    benchmark::DoNotOptimize(table.GetDistance(a, b, true));
  }
}
BENCHMARK(BM_GetDistanceScaled);

void BM_GetRegionsList(benchmark::State& state) {
  const TRegionDefs& table = LoadedTable();
  const auto steps = static_cast<int32_t>(state.range(0));
  TIntList out, exclusion;
  exclusion.Add(Columns * Rows / 2);
  // Starts at region 2440, in the middle of the map; the excluded region 2400 is the first of the
  // same row.
  int32_t r = Columns * Rows / 2 + Columns / 2;
  int64_t found = 0;
  for (auto _ : state) {
    table.GetRegionsList(r, out, steps, true, &exclusion);
    found += out.Count();
    r = (r + 131) % (Columns * Rows);
  }
  // The mean length of the returned lists, which shows how much work a step count stands for. It
  // depends on the start regions visited, and so a little on the number of iterations.
  state.counters["regions/call"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GetRegionsList)->Arg(1)->Arg(3)->Arg(8)->Arg(30);

}  // namespace
