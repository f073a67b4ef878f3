#!/usr/bin/env python3
# Generator of the demo map of Tolkia, the continent of the default mod.
#
# Run from anywhere:   python3 scripts/make_demo_map.py
# Optional argument:   the mod folder to write into (default: Tolk/ next to scripts/).
#
# A large generated map, for measuring how the game copes with thousands of regions:
#   python3 scripts/make_demo_map.py --regions 5000 --seed 7 /tmp/BigMod
# writes a map of that many regions, made from the seed, into the GameData folder of the mod folder given
# (a copy of Tolk/, say; bench/startup_bench.sh makes one). It is never written into Tolk/ itself. Its
# cells are jittered like the demo's; land and sea come from seeded blobs, names from seeded syllables,
# provinces from blocks of 4 x 4 cells (land and sea apart), theaters from blocks of 16 x 16 cells. It has
# no lanes nor crossings, and only the checks that hold for any map are run on it.
#
# It writes, under <mod>/GameData/:
#   Regions/<UID><Name>.rgn  one region record per file (any older *.rgn of that folder is removed first,
#                            so that a renamed region never leaves a second file with its UID behind);
#   Regions/Regions.Cached   the same records in one file, each between "#RegionStart#" and "#RegionEnd#";
#   Map.ini                  the sea lanes ({Tlk_Lanes} records);
#   Areas.ini                provinces (Mid Areas), theaters (Grand Areas) and one overlay of the whole map;
#   AreasExtInfos.ini        colours, kinds, label points and harshness of those areas.
# Every file is Windows-1252 text with CRLF line ends. The output depends only on the fixed seed and the
# tables below: running the script twice gives the same bytes.
#
# How the map is made: 42 sites on a hex lattice (7 columns, 6 rows, 420 map units apart, odd rows shifted
# half a column), moved by a seeded jitter, a few of them placed by hand; each region is the site's
# Voronoi cell clipped to the map rectangle, so every outline is convex and neighbouring outlines share
# their edges exactly. The design (names, terrains, homes, provinces) is the LAYOUT table: one entry per
# lattice cell, row by row from the north-west, which is also the UID order. Sea cells get Ocean when no
# land touches them and Coastal waters otherwise.
#
# Before writing anything the script checks its own map and stops with a message and exit status 1 when a
# check fails: convex outlines that tile the rectangle, centres, display points and decorations inside
# their regions, symmetric adjacency and jump links, land connected (the island through its strait), seas
# connected, the river chain, each region in exactly one Grand Area and one Mid Area (after expanding the
# "§" sub-area references the way the game does), lane ends in their ports with the lanes running at sea.
# After writing, it reads the files back and compares them with what it meant to write.
# Standard library only.

import argparse
import math
import os
import random
import sys

SEED = 18500101

MAP_WIDTH = 2950
MAP_HEIGHT = 2184
COLUMNS = 7
ROWS = 6
STEP_X = 420  # between sites of one row
STEP_Y = 364  # between rows: 420 * sqrt(3) / 2, so that the six neighbours of a site are about equally far
# The lattice starts 110 units from the left edge (even rows) and ends 110 units from the right edge (odd
# rows): with the half-column shift, an end cell then reaches the map edge clearly, instead of three
# cells meeting at the edge in a near tie that the jitter would settle with a sliver of an edge.
FIRST_X = 110
FIRST_Y = 182
JITTER = 45

LAND_SCALE = 192   # map units per distance unit over land
WATER_SCALE = 384  # map units per distance unit at sea

# Terrain UIDs of the demo mod (GameData/Terrains).
CLEAR, OCEAN, PRAIRIE, FOREST, WOODS, MOUNTAINS, MARSH = 0, 1, 5, 6, 7, 9, 12
COASTAL, HILLS, WOODED_HILLS, MINOR_RIVER, MAJOR_RIVER, FARMLAND = 13, 14, 15, 17, 18, 19
STRAIT, CITY, MOUNTAIN_PASS, STEPPES = 21, 23, 26, 29
SEA = -1  # a sea cell of the layout; Ocean or Coastal waters once its neighbours are known

TERRAIN_NAMES = {
    CLEAR: "Clear", OCEAN: "Ocean", PRAIRIE: "Prairie", FOREST: "Forest", WOODS: "Woods",
    MOUNTAINS: "Mountains", MARSH: "Marsh", COASTAL: "Coastal waters", HILLS: "Hills",
    WOODED_HILLS: "Wooded hills", MINOR_RIVER: "Minor river", MAJOR_RIVER: "Major river",
    FARMLAND: "Farmland", STRAIT: "Strait", CITY: "City", MOUNTAIN_PASS: "Mountain pass",
    STEPPES: "Steppes",
}
WATER_TERRAINS = {OCEAN, COASTAL}

FACTION_NAMES = {"ARD": "Ardenia", "VOL": "Volskaya", "MAR": "Marisca"}

# Doodad definitions of the demo mod (GameData/Doodads).
WINDMILL, LIGHTHOUSE = 0, 1

# One entry per lattice cell, row by row from the north-west: name, terrain, home faction ("" for the
# seas), province (Mid Area).
LAYOUT = [
    # Row 0: the northern range between the two kingdoms.
    ("Gulf of Vaux", SEA, "", "Gulf of Vaux"),
    ("Valmeuse", FARMLAND, "ARD", "Royal Demesne"),
    ("Hautrive", HILLS, "ARD", "Royal Demesne"),
    ("Montbrume", MOUNTAINS, "ARD", "Upper Vessa"),
    ("Kamenskoy", MOUNTAINS, "VOL", "Kamensk Uplands"),
    ("Drevansk", FOREST, "VOL", "Crown Lands"),
    ("Borovitsa", WOODS, "VOL", "Crown Lands"),
    # Row 1: the two capitals; the Vessa rises below Montbrume.
    ("Aldric Roads", SEA, "", "Gulf of Vaux"),
    ("Ardenbourg", CITY, "ARD", "Royal Demesne"),
    ("Lisseau", MINOR_RIVER, "ARD", "Upper Vessa"),
    ("Gorelitsa", WOODED_HILLS, "VOL", "Kamensk Uplands"),
    ("Kresnograd", CITY, "VOL", "Crown Lands"),
    ("Ostrakov", HILLS, "VOL", "Crown Lands"),
    ("Chernovod", MARSH, "VOL", "Eastern Marches"),
    # Row 2
    ("Corlay Bight", SEA, "", "Gulf of Vaux"),
    ("Port-Aldric", CLEAR, "ARD", "Ardenian Coast"),
    ("Corlay", PRAIRIE, "ARD", "Ardenian Coast"),
    ("Vessaval", MINOR_RIVER, "ARD", "Upper Vessa"),
    ("Lessovka", FOREST, "VOL", "Kamensk Uplands"),
    ("Belozhar", STEPPES, "VOL", "Eastern Marches"),
    ("Morozets", HILLS, "VOL", "Eastern Marches"),
    # Row 3: the Marisc hills; the Vessa widens.
    ("Lienne Bight", SEA, "", "Gulf of Vaux"),
    ("Saint-Lienne", MARSH, "ARD", "Ardenian Coast"),
    ("Aubrecourt", FARMLAND, "ARD", "Upper Vessa"),
    ("Ombrasca", MAJOR_RIVER, "MAR", "Vessa Delta"),
    ("Montecalvo", HILLS, "MAR", "Vessa Delta"),
    ("Boscarino", WOODED_HILLS, "MAR", "Marisc Riviera"),
    ("Capoferro", CLEAR, "MAR", "Marisc Riviera"),
    # Row 4: the southern coast.
    ("Grey Reach", SEA, "", "Western Approaches"),
    ("Lienne Shoals", SEA, "", "Western Approaches"),
    ("Aubre Bay", SEA, "", "Marisc Sea"),
    ("Portovessa", MAJOR_RIVER, "MAR", "Vessa Delta"),
    ("Serenza", CITY, "MAR", "Marisc Riviera"),
    ("Calvena", FARMLAND, "MAR", "Marisc Riviera"),
    ("Narrows of Vesta", SEA, "", "Marisc Sea"),
    # Row 5: the open sea and the island of Santa Vesta.
    ("Western Ocean", SEA, "", "Western Approaches"),
    ("Tempest Deep", SEA, "", "Western Approaches"),
    ("Vessa Roads", SEA, "", "Marisc Sea"),
    ("Gulf of Serenza", SEA, "", "Marisc Sea"),
    ("Calvena Sound", SEA, "", "Marisc Sea"),
    ("Vesta Channel", SEA, "", "Marisc Sea"),
    ("Santa Vesta", WOODS, "MAR", "Marisc Riviera"),
]

# Sites placed by hand instead of jittered, by (row, column): the island and the harbour facing it are
# drawn together so that the strait between them stays short (about 600 units), and the Narrows are moved
# east so that they, not the island, touch the map edge north of the island.
PLACED_SITES = {
    (5, 6): (2790, 1960),  # Santa Vesta
    (4, 5): (2260, 1670),  # Calvena
    (4, 6): (2700, 1640),  # Narrows of Vesta
}

CAPITALS = {"ARD": "Ardenbourg", "VOL": "Kresnograd", "MAR": "Serenza"}
RIVER = ["Lisseau", "Vessaval", "Ombrasca", "Portovessa"]  # from the source to the mouth
ISLAND = "Santa Vesta"

# Crossings: (region, region, crossing terrain), written as a JumpLink on both regions. The pass crosses
# the range between two neighbouring mountain regions; the strait joins the island to the mainland
# harbour across the Narrows, two regions that share no edge.
CROSSINGS = [
    ("Montbrume", "Kamenskoy", MOUNTAIN_PASS),
    ("Calvena", ISLAND, STRAIT),
]

# Decorations: (region, doodad). Windmills stand on the farmland, lighthouses on a coast (next to the
# edge shared with the sea).
DOODADS = [
    ("Valmeuse", WINDMILL),
    ("Aubrecourt", WINDMILL),
    ("Port-Aldric", LIGHTHOUSE),
    ("Capoferro", LIGHTHOUSE),
]

# Sea lanes: (type, name, origin port, destination port). A lane runs from a harbour region, across the
# seas, to another harbour region: the lane bookkeeping of the game counts capacity at the owned regions
# at its two ends, so the ends are ports, never open water. Type 0 is a harbour lane, type 1 a port lane.
LANES = [
    (0, "Grand Coasting Route", "Port-Aldric", "Serenza"),
    (1, "Vesta Packet", "Serenza", ISLAND),
]

# Mid Areas (provinces), in UID order, with their kind (0 land, 2 naval) and colour.
MID_AREAS = [
    ("Royal Demesne", 0, (40, 90, 200)),
    ("Ardenian Coast", 0, (70, 120, 220)),
    ("Upper Vessa", 0, (100, 140, 230)),
    ("Kamensk Uplands", 0, (60, 150, 70)),
    ("Crown Lands", 0, (30, 120, 50)),
    ("Eastern Marches", 0, (90, 170, 90)),
    ("Vessa Delta", 0, (210, 80, 60)),
    ("Marisc Riviera", 0, (190, 40, 40)),
    ("Gulf of Vaux", 2, (60, 110, 170)),
    ("Western Approaches", 2, (40, 80, 150)),
    ("Marisc Sea", 2, (50, 100, 180)),
]
# Grand Areas (theaters), after the Mid Areas: name, provinces, harshness for the computer opponent,
# colour, full name.
GRAND_AREAS = [
    ("Western Tolkia", ["Royal Demesne", "Ardenian Coast", "Upper Vessa"], 1, (50, 100, 210),
     "Western Tolkia"),
    ("Eastern Tolkia", ["Kamensk Uplands", "Crown Lands", "Eastern Marches"], 3, (50, 140, 60),
     "Eastern Tolkia and the Volsk Marches"),
    ("Southern Tolkia", ["Vessa Delta", "Marisc Riviera"], 0, (200, 60, 50), "Southern Tolkia"),
    ("Tolkian Seas", ["Gulf of Vaux", "Western Approaches", "Marisc Sea"], 2, (40, 90, 160),
     "Tolkian Seas"),
]
OVERLAY_NAME = "All Tolkia"  # hierarchy -2: the four theaters, so every region once
OVERLAY_COLOR = (200, 200, 200)

DISPLAY_POINTS = 4  # per region; all inside the outline, spread around the centre


class MapPlan:
    """What a map is made from: its lattice, the design of its cells, and which checks hold for it.

    layout holds one (name, terrain, home, province) entry per cell, in UID order; the last row of the
    lattice may be short. reach, when set, is how many rows and columns apart two sites may be and still
    share an edge, so that a large map clips each cell against its near sites only. The demo-only checks
    (its river, island, capitals, lanes, spacing and connected provinces) run when demo is set."""

    def __init__(self, title, seed, columns, rows, jitter, layout, placed_sites, crossings, doodads, lanes,
                 mid_areas, grand_areas, overlay_name, overlay_color, min_edge, reach, demo):
        self.title, self.seed, self.columns, self.rows, self.jitter = title, seed, columns, rows, jitter
        self.layout, self.placed_sites, self.crossings, self.doodads = layout, placed_sites, crossings, doodads
        self.lanes, self.mid_areas, self.grand_areas = lanes, mid_areas, grand_areas
        self.overlay_name, self.overlay_color = overlay_name, overlay_color
        self.min_edge, self.reach, self.demo = min_edge, reach, demo
        self.count = len(layout)
        # The lattice's end cells reach the edges as in the demo (see FIRST_X).
        self.width = 2 * FIRST_X + STEP_X * (columns - 1) + STEP_X // 2
        self.height = 2 * FIRST_Y + STEP_Y * (rows - 1)


def demo_plan():
    plan = MapPlan("the demo map of Tolkia", SEED, COLUMNS, ROWS, JITTER, LAYOUT, PLACED_SITES, CROSSINGS,
                   DOODADS, LANES, MID_AREAS, GRAND_AREAS, OVERLAY_NAME, OVERLAY_COLOR, 40, None, True)
    if (plan.width, plan.height) != (MAP_WIDTH, MAP_HEIGHT):
        fail("the demo lattice does not fill the demo map")
    return plan


# ---------------------------------------------------------------- a large generated map

LARGE_JITTER = 30     # less than the demo's: no hand placement mends a near-tie of four sites here
LARGE_MIN_EDGE = 6
LARGE_REACH = 3
PROVINCE_SIDE = 4     # cells per side of a province block
THEATER_SIDE = 16     # cells per side of a theater block
LAND_TERRAINS = ([CLEAR] * 3 + [PRAIRIE] * 2 + [FOREST] * 2 + [WOODS] * 2 + [HILLS] * 2 + [FARMLAND] * 2 +
                 [MOUNTAINS, MARSH, STEPPES, WOODED_HILLS, CITY])
NAME_ONSETS = ["b", "br", "c", "ch", "d", "dr", "f", "g", "gr", "h", "k", "kr", "l", "m", "n", "p", "r", "s",
               "st", "t", "v", "z"]
NAME_VOWELS = ["a", "e", "i", "o", "u", "ai", "ea", "ou"]
NAME_CODAS = ["", "", "n", "r", "l", "s", "k", "m", "nd", "rn", "sk", "v"]
SEA_SUFFIXES = [" Sea", " Sound", " Deep", " Bight"]


def made_up_name(rng, used, suffixes=("",)):
    while True:
        syllables = [rng.choice(NAME_ONSETS) + rng.choice(NAME_VOWELS) + rng.choice(NAME_CODAS)
                     for _ in range(rng.choice((2, 2, 3)))]
        name = "".join(syllables).capitalize() + rng.choice(suffixes)
        if name not in used:
            used.add(name)
            return name


def random_color(rng):
    return (rng.randint(20, 235), rng.randint(20, 235), rng.randint(20, 235))


def large_plan(count, seed):
    """A map of count regions made from the seed (see the head of this file)."""
    if count < 4:
        fail("a generated map needs at least 4 regions")
    columns = max(2, math.ceil(math.sqrt(count)))
    rows = math.ceil(count / columns)
    # The design draws from a generator of its own: the sites keep theirs, as in the demo.
    rng = random.Random("design-%d" % seed)
    blobs = [(rng.uniform(0, columns), rng.uniform(0, rows), rng.uniform(3.0, 10.0))
             for _ in range(max(2, count // 300))]

    def is_land(row, col):
        if row in (0, rows - 1) or col in (0, columns - 1):
            return False  # an ocean frame
        return any((col - x) ** 2 + (row - y) ** 2 <= radius ** 2 for x, y, radius in blobs)

    used_names = set()
    layout, provinces, province_kind, theater_of = [], [], {}, {}
    for uid in range(count):
        row, col = divmod(uid, columns)
        land = is_land(row, col)
        block = (row // PROVINCE_SIDE, col // PROVINCE_SIDE, land)
        if block not in province_kind:
            province_kind[block] = "%s %d" % ("Province" if land else "Waters", len(provinces))
            provinces.append((province_kind[block], 0 if land else 2, random_color(rng)))
            theater_of[province_kind[block]] = (row // THEATER_SIDE, col // THEATER_SIDE)
        if land:
            layout.append((made_up_name(rng, used_names), rng.choice(LAND_TERRAINS), "", province_kind[block]))
        else:
            layout.append((made_up_name(rng, used_names, SEA_SUFFIXES), SEA, "", province_kind[block]))

    theaters = []
    for block in sorted(set(theater_of.values())):
        members = [name for name, _, _ in provinces if theater_of[name] == block]
        name = "Theater %d" % len(theaters)
        theaters.append((name, members, rng.randint(0, 3), random_color(rng), name))
    doodads = [(name, WINDMILL) for k, (name, terrain, _, _) in enumerate(layout) if terrain == FARMLAND and k % 5 == 0]
    title = "a generated map of %d regions (seed %d)" % (count, seed)
    return MapPlan(title, seed, columns, rows, LARGE_JITTER, layout, {}, [], doodads, [], provinces, theaters,
                   "Whole map", OVERLAY_COLOR, LARGE_MIN_EDGE, LARGE_REACH, False)


class MapError(Exception):
    pass


def fail(message):
    raise MapError(message)


# ---------------------------------------------------------------- geometry

def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def signed_area2(poly):
    return sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
               for i in range(len(poly)))


def clip_half_plane(poly, site, other):
    """The part of a convex polygon at least as near to site as to other."""
    nx, ny = other[0] - site[0], other[1] - site[1]
    mx, my = (site[0] + other[0]) / 2.0, (site[1] + other[1]) / 2.0

    def side(p):
        return (p[0] - mx) * nx + (p[1] - my) * ny  # <= 0 keeps the point

    out = []
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        sp, sq = side(p), side(q)
        if sp <= 0:
            out.append(p)
        if (sp < 0 < sq) or (sq < 0 < sp):
            t = sp / (sp - sq)
            out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    cleaned = []
    for p in out:
        if not cleaned or math.dist(p, cleaned[-1]) > 1e-7:
            cleaned.append(p)
    if len(cleaned) > 1 and math.dist(cleaned[0], cleaned[-1]) <= 1e-7:
        cleaned.pop()
    return cleaned


def near_sites(plan, i):
    """The sites that may share an edge with site i, in UID order: every other one, or those within reach."""
    if plan.reach is None:
        return [j for j in range(plan.count) if j != i]
    row, col = divmod(i, plan.columns)
    near = []
    for r in range(max(0, row - plan.reach), min(plan.rows, row + plan.reach + 1)):
        for c in range(max(0, col - plan.reach), min(plan.columns, col + plan.reach + 1)):
            j = r * plan.columns + c
            if j != i and j < plan.count:
                near.append(j)
    return near


def voronoi_cells(plan, sites):
    rect = [(0.0, 0.0), (plan.width, 0.0), (plan.width, plan.height), (0.0, plan.height)]
    cells = []
    for i, s in enumerate(sites):
        poly = rect
        for j in near_sites(plan, i):
            poly = clip_half_plane(poly, s, sites[j])
        cells.append(poly)
    return cells


def snap_cells(cells):
    """Integer outlines whose shared corners are the same points in every cell that meets there."""
    canonical = []
    # Corners by the unit square they lie in: a corner less than 0.5 away lies in one of the 3 x 3 squares
    # around, so finding the first one (the lowest number) never scans every corner of a large map.
    by_square = {}
    outlines = []
    for poly in cells:
        ids = []
        for p in poly:
            sx, sy = math.floor(p[0]), math.floor(p[1])
            near = [k for dx in (-1, 0, 1) for dy in (-1, 0, 1) for k in by_square.get((sx + dx, sy + dy), ())
                    if math.dist(canonical[k], p) < 0.5]
            found = min(near) if near else None
            if found is None:
                canonical.append(p)
                found = len(canonical) - 1
                by_square.setdefault((sx, sy), []).append(found)
            if not ids or ids[-1] != found:
                ids.append(found)
        if len(ids) > 1 and ids[0] == ids[-1]:
            ids.pop()
        outlines.append(ids)
    points = [(int(round(c[0])), int(round(c[1]))) for c in canonical]
    if len(set(points)) != len(points):
        fail("two corners of the outlines round to the same map point")
    result = []
    for ids in outlines:
        poly = [points[k] for k in ids]
        if signed_area2(poly) < 0:  # keep one turning sense everywhere
            poly.reverse()
        result.append(poly)
    return result


def centroid(poly):
    a2 = signed_area2(poly)
    cx = cy = 0.0
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        f = p[0] * q[1] - q[0] * p[1]
        cx += (p[0] + q[0]) * f
        cy += (p[1] + q[1]) * f
    return cx / (3.0 * a2), cy / (3.0 * a2)


def inside_margin(poly, p):
    """The distance from p to the nearest edge of a convex outline, negative when p is outside."""
    best = float("inf")
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        length = math.dist(a, b)
        best = min(best, cross(a, b, p) / length)
    return best


def even_odd_contains(poly, p):
    """The game's point-in-outline test (half-open spans), to find the region at a point as it will."""
    inside = False
    prev = poly[-1]
    for cur in poly:
        if (cur[1] <= p[1] < prev[1]) or (prev[1] <= p[1] < cur[1]):
            cross_x = (prev[0] - cur[0]) * (p[1] - cur[1]) / (prev[1] - cur[1]) + cur[0]
            if p[0] < cross_x:
                inside = not inside
        prev = cur
    return inside


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def ipoint(p):
    return (int(round(p[0])), int(round(p[1])))


# ---------------------------------------------------------------- the map

class Region:
    def __init__(self, uid, name, terrain, home, province, row, col):
        self.uid, self.name, self.terrain, self.home, self.province = uid, name, terrain, home, province
        self.row, self.col = row, col
        self.site = None
        self.poly = []
        self.center = None
        self.display = []
        self.adjacency = []
        self.jump_links = []  # (region UID, crossing terrain UID)
        self.doodads = []     # (doodad UID, x, y)

    @property
    def is_water(self):
        return self.terrain in WATER_TERRAINS or self.terrain == SEA

    @property
    def box(self):
        xs = [p[0] for p in self.poly]
        ys = [p[1] for p in self.poly]
        return min(xs), min(ys), max(xs), max(ys)


def make_sites(plan, rng):
    sites = []
    for uid in range(plan.count):
        row, col = divmod(uid, plan.columns)
        x = FIRST_X + STEP_X * col + (STEP_X // 2 if row % 2 else 0)
        y = FIRST_Y + STEP_Y * row
        # Draw for every cell, placed or not, so that placing one site by hand leaves the others alone.
        dx, dy = rng.uniform(-plan.jitter, plan.jitter), rng.uniform(-plan.jitter, plan.jitter)
        sites.append(plan.placed_sites.get((row, col), (x + dx, y + dy)))
    return sites


def shared_edges(regions):
    """Maps each undirected edge to the regions whose outline holds it."""
    edges = {}
    for r in regions:
        for i, a in enumerate(r.poly):
            b = r.poly[(i + 1) % len(r.poly)]
            edges.setdefault(frozenset((a, b)), []).append(r.uid)
    return edges


def build_map(plan):
    if not plan.columns * (plan.rows - 1) < plan.count <= plan.columns * plan.rows:
        fail("the layout has %d cells for a lattice of %d rows of %d" % (plan.count, plan.rows, plan.columns))
    rng = random.Random(plan.seed)
    regions = [Region(i, name, terrain, home, province, i // plan.columns, i % plan.columns)
               for i, (name, terrain, home, province) in enumerate(plan.layout)]
    by_name = {r.name: r for r in regions}
    if len(by_name) != len(regions):
        fail("two regions share a name")
    sites = make_sites(plan, rng)
    outlines = snap_cells(voronoi_cells(plan, sites))
    for r, site, poly in zip(regions, sites, outlines):
        r.site, r.poly = site, poly
        r.center = ipoint(centroid(poly))

    # Neighbours in the order of the outline's edges.
    edges = shared_edges(regions)
    for r in regions:
        for i, a in enumerate(r.poly):
            b = r.poly[(i + 1) % len(r.poly)]
            other = [u for u in edges[frozenset((a, b))] if u != r.uid]
            if other and other[0] not in r.adjacency:
                r.adjacency.append(other[0])

    # Open water touches no land; the rest of the sea is coastal.
    for r in regions:
        if r.terrain == SEA:
            touches_land = any(not regions[u].is_water for u in r.adjacency)
            r.terrain = COASTAL if touches_land else OCEAN

    for a_name, b_name, crossing in plan.crossings:
        a, b = by_name[a_name], by_name[b_name]
        a.jump_links.append((b.uid, crossing))
        b.jump_links.append((a.uid, crossing))

    # Display points: between the centre and the middles of the first edges, so inside the outline.
    for r in regions:
        r.display = [r.center]
        n = len(r.poly)
        for k in range(DISPLAY_POINTS - 1):
            a = r.poly[(k * n // (DISPLAY_POINTS - 1)) % n]
            b = r.poly[(k * n // (DISPLAY_POINTS - 1) + 1) % n]
            r.display.append(ipoint(lerp(r.center, lerp(a, b, 0.5), 0.45)))

    for name, doodad in plan.doodads:
        r = by_name[name]
        if doodad == LIGHTHOUSE:
            sea_edges = [(a, b) for a, b in zip(r.poly, r.poly[1:] + r.poly[:1])
                         if any(regions[u].is_water for u in edges[frozenset((a, b))] if u != r.uid)]
            if not sea_edges:
                fail("the lighthouse of %s has no coast" % name)
            a, b = max(sea_edges, key=lambda e: math.dist(*e))
            spot = ipoint(lerp(r.center, lerp(a, b, 0.5), 0.7))
        else:
            a = r.poly[len(r.poly) // 2]
            spot = ipoint(lerp(r.center, a, 0.4))
        r.doodads.append((doodad, spot[0], spot[1]))
    return regions, by_name, edges


def water_route(regions, start, goal):
    """The shortest chain of sea regions from a sea neighbour of start to a sea neighbour of goal."""
    best = {}
    frontier = []
    for u in start.adjacency:
        if regions[u].is_water:
            frontier.append((math.dist(start.center, regions[u].center), u, [u]))
    while frontier:
        frontier.sort(key=lambda f: (f[0], f[1]))
        dist, u, path = frontier.pop(0)
        if u in best:
            continue
        best[u] = path
        if goal.uid in regions[u].adjacency:
            return path
        for v in regions[u].adjacency:
            if regions[v].is_water and v not in best:
                frontier.append((dist + math.dist(regions[u].center, regions[v].center), v, path + [v]))
    fail("no sea route from %s to %s" % (start.name, goal.name))


def edge_middle(edges, a, b):
    for edge, owners in edges.items():
        if sorted(owners) == sorted((a.uid, b.uid)):
            p, q = tuple(edge)
            return lerp(p, q, 0.5)
    fail("%s and %s share no edge" % (a.name, b.name))


def build_lanes(plan, regions, by_name, edges):
    lanes = []
    for kind, name, origin_name, dest_name in plan.lanes:
        origin, dest = by_name[origin_name], by_name[dest_name]
        chain = [origin] + [regions[u] for u in water_route(regions, origin, dest)] + [dest]
        # Centre, middle of the shared edge, next centre...: each piece stays inside one convex region.
        points = [origin.center]
        for a, b in zip(chain, chain[1:]):
            points.append(ipoint(edge_middle(edges, a, b)))
            points.append(b.center)
        lanes.append((kind, name, points, [r.uid for r in chain]))
    return lanes


def build_areas(plan, regions):
    """Areas in UID order: (name, hierarchy, list text, kind, colour, full name, harshness)."""
    areas = []
    mid_uid = {}
    by_province = {}
    for r in regions:
        by_province.setdefault(r.province, []).append(r.uid)
    for name, kind, color in plan.mid_areas:
        members = by_province.get(name, [])
        if not members:
            fail("province %s has no region" % name)
        mid_uid[name] = len(areas)
        areas.append((name, 0, "".join("%d|" % u for u in members), kind, color, None, None))
    grand_uids = []
    for name, provinces, harshness, color, full_name in plan.grand_areas:
        grand_uids.append(len(areas))
        text = "".join("\xa7%d|" % mid_uid[p] for p in provinces)
        areas.append((name, 1, text, None, color, full_name, harshness))
    areas.append((plan.overlay_name, -2, "".join("\xa7%d|" % u for u in grand_uids), None, plan.overlay_color,
                  None, None))
    return areas


def expand_area_lists(areas):
    """The region lists as the game reads them: 64 passes, the first sub-area sign of each list per pass."""
    texts = [a[2] for a in areas]
    for _ in range(64):
        for i, text in enumerate(texts):
            at = text.find("\xa7")
            if at < 0:
                continue
            end = text.find("|", at)
            number = text[at + 1:end if end >= 0 else len(text)]
            if not number.isdigit() or int(number) >= len(areas):
                fail("area %s refers to a bad sub-area %r" % (areas[i][0], number))
            texts[i] = text[:at] + texts[int(number)] + text[at + 1 + len(number):]
    lists = []
    for name, text in zip([a[0] for a in areas], texts):
        if "\xa7" in text:
            fail("area %s keeps an unresolved sub-area sign" % name)
        lists.append([int(item) for item in text.split("|") if item != ""])
    return lists


# ---------------------------------------------------------------- checks

def check_map(plan, regions, by_name, edges, lanes, areas):
    n = len(regions)
    total = 0
    for r in regions:
        poly = r.poly
        if len(poly) < 3:
            fail("%s has an outline of %d points" % (r.name, len(poly)))
        for i in range(len(poly)):
            if cross(poly[i], poly[(i + 1) % len(poly)], poly[(i + 2) % len(poly)]) <= 0:
                fail("the outline of %s is not strictly convex at point %d" % (r.name, (i + 1) % len(poly)))
            if math.dist(poly[i], poly[(i + 1) % len(poly)]) < plan.min_edge:
                fail("the outline of %s has an edge shorter than %d units" % (r.name, plan.min_edge))
        total += signed_area2(poly)
        if inside_margin(poly, r.center) < 60:
            fail("the centre of %s is not well inside its outline" % r.name)
        for p in r.display:
            if inside_margin(poly, p) < 10:
                fail("a display point of %s is not inside its outline" % r.name)
        for _, x, y in r.doodads:
            if inside_margin(poly, (x, y)) < 10:
                fail("a decoration of %s is not inside its outline" % r.name)
    if total != 2 * plan.width * plan.height:
        fail("the outlines do not tile the map rectangle")
    for edge, owners in edges.items():
        on_border = (all(p[0] in (0, plan.width) for p in edge) or
                     all(p[1] in (0, plan.height) for p in edge))
        if len(owners) != (1 if on_border else 2):
            fail("edge %s is held by %d outlines" % (sorted(edge), len(owners)))

    for r in regions:
        for u in r.adjacency:
            if not 0 <= u < n or u == r.uid:
                fail("%s lists a bad neighbour %d" % (r.name, u))
            if r.uid not in regions[u].adjacency:
                fail("adjacency of %s and %s is one-sided" % (r.name, regions[u].name))
        for u, crossing in r.jump_links:
            if (r.uid, crossing) not in regions[u].jump_links:
                fail("the crossing from %s to %s is one-sided" % (r.name, regions[u].name))
        for u in r.adjacency:
            d = math.dist(r.center, regions[u].center)
            if plan.demo and not 200 <= d <= 650:
                fail("the centres of %s and %s are %d units apart" % (r.name, regions[u].name, d))

    def links(r):
        return r.adjacency + [u for u, _ in r.jump_links]

    def connected(members, follow):
        members = set(members)
        if not members:
            return True
        seen = {min(members)}
        todo = [min(members)]
        while todo:
            u = todo.pop()
            for v in follow(regions[u]):
                if v in members and v not in seen:
                    seen.add(v)
                    todo.append(v)
        return seen == members

    # The design of the demo: a generated map has no river, strait or capitals, and its land may lie in pieces.
    if plan.demo:
        land = [r.uid for r in regions if not r.is_water]
        water = [r.uid for r in regions if r.is_water]
        if not connected(land, links):
            fail("the land is not connected, crossings included")
        if not connected(water, lambda r: r.adjacency):
            fail("the seas are not connected")
        island = by_name[ISLAND]
        if any(not regions[u].is_water for u in island.adjacency):
            fail("%s touches land" % ISLAND)
        for a_name, b_name, crossing in CROSSINGS:
            a, b = by_name[a_name], by_name[b_name]
            if crossing == STRAIT and b.uid in a.adjacency:
                fail("the strait joins %s and %s, which already share an edge" % (a_name, b_name))
            if crossing == MOUNTAIN_PASS and b.uid not in a.adjacency:
                fail("the pass joins %s and %s, which share no edge" % (a_name, b_name))
        for a_name, b_name in zip(RIVER, RIVER[1:]):
            if by_name[b_name].uid not in by_name[a_name].adjacency:
                fail("the river breaks between %s and %s" % (a_name, b_name))
            if by_name[a_name].terrain not in (MINOR_RIVER, MAJOR_RIVER):
                fail("%s lies on the river but is not of a river terrain" % a_name)
        if not any(regions[u].is_water for u in by_name[RIVER[-1]].adjacency):
            fail("the river does not reach the sea")
        for tag, name in CAPITALS.items():
            if by_name[name].terrain != CITY or by_name[name].home != tag:
                fail("the capital of %s is not a city of its own" % tag)
        if not any(r.terrain == OCEAN for r in regions) or not any(r.terrain == COASTAL for r in regions):
            fail("the seas need both open ocean and coastal waters")

    # Each lane begins and ends in its ports, as the game finds the region at a point, and every point
    # of it between the ends lies at sea.
    for kind, name, points, chain in lanes:
        def region_at(p):
            for r in regions:
                x0, y0, x1, y1 = r.box
                if x0 <= p[0] <= x1 and y0 <= p[1] <= y1 and even_odd_contains(r.poly, p):
                    return r.uid
            return -1
        if region_at(points[0]) != chain[0] or region_at(points[-1]) != chain[-1]:
            fail("lane %s does not begin and end in its ports" % name)
        for a, b in zip(points, points[1:]):
            for k in range(1, 20):
                p = lerp(a, b, k / 20.0)
                u = region_at(p)
                if u not in chain or (not regions[u].is_water and u not in (chain[0], chain[-1])):
                    fail("lane %s crosses land at %s" % (name, ipoint(p)))

    lists = expand_area_lists(areas)
    for level, what in ((1, "Grand Area"), (0, "Mid Area")):
        count = [0] * n
        for area, members in zip(areas, lists):
            if area[1] == level:
                for u in members:
                    if not 0 <= u < n:
                        fail("area %s lists region %d, which does not exist" % (area[0], u))
                    count[u] += 1
        for r in regions:
            if count[r.uid] != 1:
                fail("%s belongs to %d %ss" % (r.name, count[r.uid], what))
    for area, members in zip(areas, lists):
        if area[1] == -2 and sorted(members) != list(range(n)):
            fail("the overlay %s does not cover every region once" % area[0])
        if plan.demo and area[1] == 0 and not connected(members, links):
            fail("province %s is in pieces" % area[0])
    for r in regions:
        if not all(ord(c) < 128 for c in r.name) or any(c in r.name for c in '\\/:*?"<>|'):
            fail("the name %r cannot make a plain file name" % r.name)


# ---------------------------------------------------------------- files

def fmt_real(v):
    return "%.1f" % v


def region_lines(r):
    x0, y0, x1, y1 = r.box
    lines = [
        "UID = %d" % r.uid,
        "Name = %s" % r.name,
        "TerrainType = %d" % r.terrain,
        "Kind = 0",
        "Bitmap = Regions\\R%d.png" % r.uid,
        "WinterBmp = Regions\\R%dw.png" % r.uid,
        # The anchor is where the region's image is drawn from: the top-left corner of its outline's box.
        "x = %d" % x0,
        "y = %d" % y0,
        "xc = %d" % r.center[0],
        "yc = %d" % r.center[1],
        "SprFacing = 0",
        "DisplayNb = %d" % len(r.display),
    ]
    lines += ["Coo%d = %d|%d|0" % (i, p[0], p[1]) for i, p in enumerate(r.display)]
    lines += ["Poly%d = %d|%d|0" % (i, p[0], p[1]) for i, p in enumerate(r.poly)]
    lines += ["PolyMinX = %d" % x0, "PolyMinY = %d" % y0, "PolyMaxX = %d" % x1, "PolyMaxY = %d" % y1]
    for i in range(1, len(r.poly) - 1):
        tri = (r.poly[0], r.poly[i], r.poly[i + 1])
        lines.append("Triangle%d = %s" % (i - 1, "|".join("%s|%s|%s" % (fmt_real(p[0]), fmt_real(p[1]), fmt_real(0))
                                                        for p in tri)))
    lines += ["Adjacency%d = %d" % (i, u) for i, u in enumerate(r.adjacency)]
    lines += ["Doodad%d = %d|%d|%d" % (i, d[0], d[1], d[2]) for i, d in enumerate(r.doodads)]
    lines += ["JumpLink%d = %d|%d" % (i, u, t) for i, (u, t) in enumerate(r.jump_links)]
    return lines


def describe(r):
    home = "home of %s (%s)" % (FACTION_NAMES[r.home], r.home) if r.home else "open to every flag"
    return "%s, %s, %s; province %s" % (r.name, TERRAIN_NAMES[r.terrain], home, r.province)


def encode(lines):
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def rgn_file_name(r):
    return "%d%s.rgn" % (r.uid, r.name)


def build_files(plan, regions, lanes, areas):
    files = {}
    for r in regions:
        header = ["// Region %d of %s: %s." % (r.uid, plan.title, describe(r)),
                  "// Written by scripts/make_demo_map.py; change the script and run it again."]
        files[os.path.join("Regions", rgn_file_name(r))] = encode(header + region_lines(r))

    cached = ["// Every region of %s, one record each, as in the .rgn files." % plan.title,
              "// Written by scripts/make_demo_map.py; change the script and run it again."]
    for r in regions:
        cached += ["#RegionStart#"] + region_lines(r) + ["#RegionEnd#"]
    files[os.path.join("Regions", "Regions.Cached")] = encode(cached)

    map_lines = ["// Sea lanes of %s, written by scripts/make_demo_map.py." % plan.title,
                 "// A lane: its type (0 harbour lane, 1 port lane), its name, then its points as x|y|z|",
                 "// triples in map units, from the harbour region where it begins to the one where it ends."]
    for kind, name, points, _ in lanes:
        map_lines += ["{Tlk_Lanes}", "%d" % kind, name, "".join("%d|%d|0|" % p for p in points), "{/Tlk_Lanes}"]
    files["Map.ini"] = encode(map_lines)

    area_lines = ["// Areas of %s, written by scripts/make_demo_map.py." % plan.title,
                  "// Hierarchy 0: a province (Mid Area); 1: a theater (Grand Area); -2: an overlay.",
                  "// Every region lies in exactly one province and one theater. In a region list, the",
                  "// sign \xa7 followed by an area UID stands for every region of that area."]
    ext_lines = ["// Further details of the areas of Areas.ini, by area UID: colour (red|green|blue|alpha),",
                 "// kind (0 land, 2 naval), label point, and for the theaters the harshness that the",
                 "// computer opponent weighs. Written by scripts/make_demo_map.py."]
    for uid, (name, hierarchy, text, kind, color, full_name, harshness) in enumerate(areas):
        area_lines += ["{Area}", "UID = %d" % uid, "Name = %s" % name, "Hierarchy = %d" % hierarchy,
                       "ListParams = %s" % text, "{/Area}"]
    lists = expand_area_lists(areas)
    for uid, (name, hierarchy, text, kind, color, full_name, harshness) in enumerate(areas):
        members = [regions[u] for u in lists[uid]]
        label = ipoint((sum(r.center[0] for r in members) / len(members),
                        sum(r.center[1] for r in members) / len(members)))
        ext_lines += ["{Area}", "UID = %d" % uid, "InternalName = %s" % "".join(w[:1].upper() + w[1:] for w in name.split())]
        if full_name and full_name != name:
            ext_lines.append("FullName = %s" % full_name)
        if kind is not None:
            ext_lines.append("Kind = %d" % kind)
        ext_lines.append("Color = %d|%d|%d|255" % color)
        if harshness is not None:
            ext_lines.append("OverallHarshness = %d" % harshness)
        ext_lines += ["Coo = %d|%d" % label, "{/Area}"]
    files["Areas.ini"] = encode(area_lines)
    files["AreasExtInfos.ini"] = encode(ext_lines)
    return files


def read_back(game_data, regions, files):
    """Reads the written files as the game would and compares them with the map."""
    for rel, data in files.items():
        with open(os.path.join(game_data, rel), "rb") as f:
            if f.read() != data:
                fail("%s was not written as meant" % rel)

    def keys_of(lines):
        values = {}
        for line in lines:
            if "=" in line and not line.startswith("//"):
                key, value = line.split("=", 1)
                values.setdefault(key.strip().lower(), value.strip())
        return values

    with open(os.path.join(game_data, "Regions", "Regions.Cached"), "rb") as f:
        cached_lines = f.read().decode("cp1252").split("\r\n")
    if cached_lines[-1] != "" or cached_lines[-2] != "#RegionEnd#":
        fail("Regions.Cached must end with its last record's end line")
    records, current = [], []
    for line in cached_lines[:-1]:
        if line == "#RegionStart#":
            continue
        if line == "#RegionEnd#":
            records.append(current)
            current = []
        else:
            current.append(line)
    if len(records) != len(regions):
        fail("Regions.Cached holds %d records for %d regions" % (len(records), len(regions)))
    names = sorted(os.listdir(os.path.join(game_data, "Regions")))
    rgn_names = [n for n in names if n.lower().endswith(".rgn")]
    if sorted(rgn_names) != sorted(rgn_file_name(r) for r in regions):
        fail("the Regions folder holds other region files than the map's")
    for r, record in zip(regions, records):
        with open(os.path.join(game_data, "Regions", rgn_file_name(r)), "rb") as f:
            from_file = keys_of(f.read().decode("cp1252").split("\r\n"))
        if keys_of(record) != from_file:
            fail("the cached record and the file of %s differ" % r.name)
        if int(from_file["uid"]) != r.uid or from_file["name"] != r.name:
            fail("the file of %s holds another region" % r.name)
        polys = []
        k = 0
        while "poly%d" % k in from_file:
            x, y, _ = from_file["poly%d" % k].split("|")
            polys.append((int(x), int(y)))
            k += 1
        if polys != r.poly:
            fail("the outline of %s reads back differently" % r.name)
        adjacency = []
        k = 0
        while "adjacency%d" % k in from_file:
            adjacency.append(int(from_file["adjacency%d" % k]))
            k += 1
        if adjacency != r.adjacency:
            fail("the neighbours of %s read back differently" % r.name)


def sketch(regions):
    """A text picture of the lattice: each cell's UID and a letter for its terrain and home."""
    letters = {OCEAN: "~~", COASTAL: "~", CITY: "@", MINOR_RIVER: "r", MAJOR_RIVER: "R", MOUNTAINS: "^"}
    out = []
    for row in range(ROWS):
        cells = []
        for r in regions[row * COLUMNS:(row + 1) * COLUMNS]:
            mark = letters.get(r.terrain, r.home[:1].lower() if r.home else "?")
            if r.name == ISLAND:
                mark = "i"
            cells.append("%2d%-3s" % (r.uid, mark))
        out.append(("   " if row % 2 else "") + " ".join(cells))
    return "\n".join(out)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(prog="make_demo_map.py",
                                     description="Writes the demo map, or a large generated one, into a mod folder.")
    parser.add_argument("mod", nargs="?", help="the mod folder (default: the demo mod, Tolk/)")
    parser.add_argument("--regions", type=int, metavar="N",
                        help="write a generated map of N regions instead of the demo map (needs a mod folder other "
                             "than Tolk/)")
    parser.add_argument("--seed", type=int, metavar="S", help="the seed of the generated map (default 1)")
    return parser.parse_args(argv[1:])


def main(argv):
    args = parse_arguments(argv)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    demo_mod = os.path.join(root, "Tolk")
    if args.regions is None:
        if args.seed is not None:
            fail("--seed belongs to a generated map: give --regions too")
        plan = demo_plan()
        mod = args.mod or demo_mod
    else:
        # The demo mod keeps its demo map: its files are in the repository and its tests count on them.
        if not args.mod or os.path.realpath(args.mod) == os.path.realpath(demo_mod):
            fail("a generated map is written only into a mod folder given, never into Tolk/")
        plan = large_plan(args.regions, 1 if args.seed is None else args.seed)
        mod = args.mod
    game_data = os.path.join(mod, "GameData")
    if not os.path.isdir(game_data):
        fail("no GameData folder in %s" % mod)
    regions, by_name, edges = build_map(plan)
    lanes = build_lanes(plan, regions, by_name, edges)
    areas = build_areas(plan, regions)
    check_map(plan, regions, by_name, edges, lanes, areas)
    files = build_files(plan, regions, lanes, areas)

    regions_folder = os.path.join(game_data, "Regions")
    os.makedirs(regions_folder, exist_ok=True)
    for name in sorted(os.listdir(regions_folder)):
        if name.lower().endswith(".rgn"):
            os.remove(os.path.join(regions_folder, name))
    for rel, data in sorted(files.items()):
        path = os.path.join(game_data, rel)
        temp = path + ".tmp"
        with open(temp, "wb") as f:
            f.write(data)
        os.replace(temp, path)
    read_back(game_data, regions, files)

    spans = [math.dist(r.center, regions[u].center) for r in regions for u in r.adjacency]
    print("%s: %d regions (%d land, %d sea), %d lanes, %d areas; neighbouring centres %d..%d "
          "units apart." % ("Demo map of Tolkia" if plan.demo else plan.title[0].upper() + plan.title[1:],
                            len(regions), sum(not r.is_water for r in regions), sum(r.is_water for r in regions),
                            len(lanes), len(areas), min(spans), max(spans)))
    if plan.demo:
        print(sketch(regions))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except MapError as error:
        print("make_demo_map.py: %s" % error, file=sys.stderr)
        sys.exit(1)
