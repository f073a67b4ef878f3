#!/usr/bin/env python3
# Generator of the region state of the demo scenario of Tolkia: who holds each region, its people, its stocks and
# its structures, written as the save blocks a scenario file holds.
#
# Run from anywhere:   python3 scripts/make_demo_regions.py
# Optional argument:   the mod folder to write into (default: Tolk/ next to scripts/).
#
# It writes, under <mod>/Scens/Demo/:
#   Regions.txt       one {GlobalRegionData} block per region of the map, in region order: the shared state;
#   Regions_ARD.txt,  each faction's {Region} blocks, one per home region, with its {StrucList} of structures:
#   Regions_VOL.txt,  the records the faction blocks of the scenario hold.
#   Regions_MAR.txt,
#   Regions_HCL.txt
# The unaligned faction (CMN) holds no region at the start. The hill clans (HCL), a tribe out of the war, hold
# Capoferro, a hill region of the Riviera beside the Eastern Marches that the League never subdued: the map's layout
# names the League as its home, and OWNERS gives it to the clans.
#
# The blocks are written line for line as the game writes them (key lines, nested blocks indented by two blanks),
# so that the game reads and writes them back unchanged. Lines before the first block are comments. The map comes
# from scripts/make_demo_map.py (its LAYOUT table). Windows-1252 text with CRLF line ends; the output depends only
# on the tables below. Standard library only.

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

spec = importlib.util.spec_from_file_location("make_demo_map", os.path.join(HERE, "make_demo_map.py"))
demo_map = importlib.util.module_from_spec(spec)
spec.loader.exec_module(demo_map)

# The game UIDs the scenario gives the factions (the faction definitions' order) and their definition UIDs, ethnic
# groups, state religions and city styles.
FACTIONS = {
    "ARD": {"uid": 1000001, "def": 0, "ethnic": 0, "religion": 0, "style": 1},
    "VOL": {"uid": 1000002, "def": 1, "ethnic": 1, "religion": 1, "style": 2},
    "MAR": {"uid": 1000003, "def": 2, "ethnic": 2, "religion": 0, "style": 3},
    "HCL": {"uid": 1000005, "def": 4, "ethnic": 2, "religion": 1, "style": 3},
}
# Regions held by another faction than their home in the map's layout, by region name.
OWNERS = {"Capoferro": "HCL"}
TRIBES = {"HCL"}
FIRST_STRUCTURE_UID = 1000101

# Structure definitions of the demo mod (GameData/Structures).
CITY, FORT, DEPOT, HARBOUR, FARM, MINE, FACTORY = 0, 1, 2, 3, 4, 5, 6

# Structures by region name: (definition, level, name). The capitals have a city, a fort and a depot; the ports a
# harbour; the border passes a fort.
STRUCTURES = {
    "Ardenbourg": [(CITY, 5, "Ardenbourg"), (FORT, 2, "Citadel of Ardenbourg"), (DEPOT, 2, "Royal Magazine")],
    "Port-Aldric": [(CITY, 2, "Port-Aldric"), (HARBOUR, 3, "Aldric Docks")],
    "Montbrume": [(FORT, 2, "Montbrume Pass Fort")],
    "Vessaval": [(FORT, 1, "Vessaval Redoubt"), (DEPOT, 1, "Vessaval Depot")],
    "Aubrecourt": [(FARM, 2, "Aubrecourt Farms")],
    "Valmeuse": [(FARM, 1, "Valmeuse Mills")],
    "Kresnograd": [(CITY, 5, "Kresnograd"), (FORT, 3, "Kremlin of Kresnograd"), (DEPOT, 2, "Imperial Arsenal")],
    "Kamenskoy": [(FORT, 2, "Kamensk Gate"), (MINE, 1, "Kamensk Coal Pits")],
    "Drevansk": [(CITY, 2, "Drevansk")],
    "Belozhar": [(DEPOT, 1, "Belozhar Depot")],
    "Gorelitsa": [(MINE, 1, "Gorelitsa Iron Works")],
    "Serenza": [(CITY, 5, "Serenza"), (FORT, 2, "Castel Serenza"), (DEPOT, 1, "Arsenale"),
                (HARBOUR, 3, "Serenza Roads")],
    "Portovessa": [(CITY, 2, "Portovessa"), (FACTORY, 1, "Portovessa Works")],
    "Capoferro": [(FORT, 1, "Capoferro Tower")],
    "Santa Vesta": [(CITY, 1, "Santa Vesta"), (HARBOUR, 1, "Vesta Quay")],
}
# Resource sites by region name: merchandise UID (coal 3, minerals 5) to number of sites, all discovered.
RESOURCES = {
    "Kamenskoy": [(3, 2)],
    "Gorelitsa": [(5, 1)],
    "Montbrume": [(5, 1)],
    "Boscarino": [(3, 1)],
}
# The regions with a railroad: the capitals and the two ends of the Vesta Packet, a port lane.
RAILROADS = {"Ardenbourg", "Kresnograd", "Gorelitsa", "Drevansk", "Serenza", "Santa Vesta"}

# The people of the land regions, by region name: (population, profile, education, contentment, militancy, planned
# city name). The profiles below split the population into its six classes. The capitals and towns stand near the
# city level their people support; Lisseau, the river town of the Vessa fords, has outgrown its village charter and
# founds a city at the first census, and Portovessa's shipyards have drawn more people than its city level holds.
# Volskaya's marshes are poor and restless; the Marisc coast is rich and content.
SOCIETY = {
    # Ardenia: farmland and market towns, content and fairly schooled.
    "Valmeuse": (26000, "farmland", 32, 68, 8, "Valmeuse"),
    "Hautrive": (17000, "rural", 28, 64, 10, "Hautrive"),
    "Montbrume": (9000, "rural", 24, 60, 14, "Bourg-Montbrume"),
    "Ardenbourg": (90000, "capital", 56, 66, 8, "Ardenbourg"),
    "Lisseau": (45000, "town", 40, 64, 10, "Lisseau-sur-Vessa"),
    "Port-Aldric": (34000, "port", 44, 62, 12, "Port-Aldric"),
    "Corlay": (20000, "farmland", 30, 66, 8, "Corlay"),
    "Vessaval": (19000, "rural", 30, 55, 18, "Vessaval"),
    "Saint-Lienne": (12000, "frontier", 22, 58, 12, "Saint-Lienne"),
    "Aubrecourt": (24000, "farmland", 30, 67, 8, "Aubrecourt"),
    # Volskaya: mines, forests and serfs, heavily taxed and less content.
    "Kamenskoy": (11000, "mining", 24, 52, 22, "Kamensk"),
    "Drevansk": (36000, "town", 40, 58, 15, "Drevansk"),
    "Borovitsa": (14000, "frontier", 20, 56, 14, "Borovitsa"),
    "Gorelitsa": (22000, "mining", 30, 51, 24, "Gorelitsa"),
    "Kresnograd": (95000, "capital", 50, 61, 14, "Kresnograd"),
    "Ostrakov": (21000, "rural", 26, 57, 14, "Ostrakov"),
    "Chernovod": (13000, "frontier", 18, 28, 38, "Chernovod"),
    "Lessovka": (15000, "rural", 24, 49, 20, "Lessovka"),
    "Belozhar": (16000, "frontier", 20, 54, 16, "Belozhar"),
    "Morozets": (15000, "rural", 22, 55, 15, "Morozets"),
    # The Marisc League: a rich coast of ports and vineyards.
    "Ombrasca": (30000, "farmland", 34, 63, 12, "Ombrasca"),
    "Montecalvo": (17000, "rural", 32, 66, 8, "Montecalvo"),
    "Boscarino": (16000, "mining", 30, 64, 12, "Boscarino"),
    "Capoferro": (22000, "rural", 36, 68, 6, "Capoferro"),
    "Portovessa": (60000, "port", 44, 62, 14, "Portovessa"),
    "Serenza": (85000, "capital", 58, 70, 6, "Serenza"),
    "Calvena": (28000, "farmland", 34, 69, 6, "Calvena"),
    "Santa Vesta": (20000, "town", 38, 66, 8, "Santa Vesta"),
}
# Class shares per thousand: aristocrats, upper class, middle class, workers, peasants; the serviles are the rest.
PROFILES = {
    "capital": (12, 50, 180, 300, 380),
    "town": (8, 35, 140, 280, 460),
    "port": (8, 35, 130, 330, 400),
    "farmland": (6, 15, 60, 90, 700),
    "rural": (6, 15, 50, 100, 650),
    "mining": (4, 12, 50, 330, 450),
    "frontier": (4, 10, 30, 60, 600),
}
# Development of the regions that stand apart from the others of their kind: the river town is as developed as a
# city.
DEVELOPMENT = {"Lisseau": 60}
# Minorities by region name, as (UID, share) pairs; the rest of the region follows its home faction's state religion
# and ethnic group. Without an entry a region holds 15 of the other religion and no ethnic minority. Religions:
# 0 Church of the Dawn, 1 Old Faith; ethnic groups: 0 Ardenian, 1 Volsk, 2 Marisc.
RELIGION_MINORITIES = {
    "Ardenbourg": [(1, 8)],
    "Kresnograd": [(0, 20)],
    "Lessovka": [(0, 35)],
    "Chernovod": [(0, 5)],
    "Ombrasca": [(1, 10)],
    "Serenza": [(1, 5)],
}
ETHNIC_MINORITIES = {
    "Montbrume": [(1, 15)],
    "Vessaval": [(2, 10)],
    "Kamenskoy": [(0, 10)],
    "Lessovka": [(0, 30)],
    "Ombrasca": [(0, 30)],
}


def class_counts(population, profile):
    """The six class counts in the order of the block (aristocrats first); the serviles take what is left."""
    counts = [population * share // 1000 for share in profile]
    counts.append(population - sum(counts))
    return counts


def shares(main, minorities):
    """The share list of a region: its main group with what the minorities leave, then the minorities."""
    return [(main, 100 - sum(share for _, share in minorities))] + minorities


def key_line(key, value):
    return "  %s  = %s" % (key.ljust(15), value)


def doubles(pairs):
    return "".join("%d|%d|" % pair for pair in pairs) if pairs else "NULL"


def kind_of(name):
    if name in demo_map.CAPITALS.values():
        return "capital"
    if any(d == CITY for d, _, _ in STRUCTURES.get(name, [])):
        return "city"
    return "country"


def global_block(uid, name, home, terrain):
    sea = terrain == demo_map.SEA
    kind = "sea" if sea else kind_of(name)
    development = DEVELOPMENT.get(name, {"capital": 80, "city": 60, "country": 35, "sea": 10}[kind])
    people = None if sea else SOCIETY[name]
    population = people[0] if people else 0
    classes = class_counts(population, PROFILES[people[1]]) if people else [0] * 6
    vp = {"capital": 10, "city": 3, "country": 1, "sea": 0}[kind]
    transport = 0 if sea else (3 if name in RAILROADS else (2 if kind == "city" else 1))
    supply, ammo, power = {"capital": (200, 60, 30), "city": (80, 20, 10), "country": (0, 0, 0), "sea": (0, 0, 0)}[kind]
    if any(d == DEPOT for d, _, _ in STRUCTURES.get(name, [])) and kind == "country":
        supply, ammo = 100, 30
    money, wsu, conscripts = {"capital": (30, 6, 12), "city": (12, 2, 5), "country": (4, 0, 2), "sea": (0, 0, 0)}[kind]
    faction = FACTIONS.get(home)
    religions = [] if sea else shares(faction["religion"], RELIGION_MINORITIES.get(name, [(1 - faction["religion"], 15)]))
    ethnics = [] if sea else shares(faction["ethnic"], ETHNIC_MINORITIES.get(name, []))
    resources = RESOURCES.get(name, [])
    lines = ["{GlobalRegionData}"]
    values = [
        ("UID", uid), ("Development", development), ("Forage", 0), ("Loyalty", -1), ("VP", vp), ("BlockState", 0),
        ("TransportLvl", transport), ("SupplyStock", supply), ("AmmoStock", ammo), ("PowerStock", power),
        ("SupplyProd", 0), ("AmmoProd", 0), ("PowerProd", 0), ("MoneyProd", money), ("WSUProd", wsu),
        ("ConsProd", conscripts), ("CityStyle", faction["style"] if faction else 0),
        ("SupplyFlow", "|".join(["0"] * 12)), ("DynGraphics", "NULL"), ("PopTotal", population),
        ("Aristocrats", classes[0]), ("UpperClass", classes[1]), ("MiddleClass", classes[2]),
        ("Workers", classes[3]), ("Peasants", classes[4]), ("Serviles", classes[5]),
        ("Education", people[2] if people else 0), ("Militancy", people[4] if people else 0),
        ("Contentment", people[3] if people else 0), ("PopBehavior", 0),
        ("Religions", doubles(religions)), ("Ethnics", doubles(ethnics)), ("ResSites", doubles(resources)),
        ("ResDiscovered", doubles(resources)), ("LegitOwnerUID", faction["uid"] if faction else -1),
        ("PlannedCityName", people[5] if people else "NULL"),
    ]
    lines += ["%s=%s" % (k, v) for k, v in values]
    lines.append("{/GlobalRegionData}")
    return lines


def structure_lines(uid, definition, level, structure_name, faction):
    values = [uid, definition, level, 0, faction["uid"], 0, 1, 1, faction["style"], faction["def"], 0, 0]
    return (["    {Structure}"] + ["    %d" % v for v in values] +
            ["    " + structure_name, "    NULL", "    {/Structure}"])


def region_block(uid, name, tag, next_uid):
    faction = FACTIONS[tag]
    capital = demo_map.CAPITALS.get(tag) == name
    # A tribe's own people are wholly loyal to their chiefs.
    loyalty = 100 if tag in TRIBES else (90 if capital else 75)
    lines = ["{Region}"]
    for key, value in [("UID", uid), ("Control", 100), ("AirRecoMod", 0), ("WasBesieged", 0),
                       ("AIValue", 40 if capital else 10), ("Loyalty", loyalty), ("ColonialPen", 101),
                       ("ColStatus", 6), ("EntrenchPts", 0), ("EntrenchPtsStruct", 0), ("AirRecoTurn", 0)]:
        lines.append(key_line(key, value))
    # A block's own lines stand at its tag's indent; a nested block is indented by two more blanks.
    lines += ["  {StrucList}", "  %d" % uid]
    for definition, level, structure_name in STRUCTURES.get(name, []):
        lines += structure_lines(next_uid, definition, level, structure_name, faction)
        next_uid += 1
    lines += ["  {/StrucList}", "{/Region}"]
    return lines, next_uid


def write(path, header, lines):
    data = "".join(line + "\r\n" for line in header + lines).encode("cp1252")
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def main(argv):
    mod = argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "Tolk")
    folder = os.path.join(mod, "Scens", "Demo")
    os.makedirs(folder, exist_ok=True)
    header = ["// Region state of the demo scenario of Tolkia, written by scripts/make_demo_regions.py.",
              "// Factions: ARD 1000001, VOL 1000002, MAR 1000003, HCL 1000005 (game UIDs); structures from 1000101 on."]
    shared = []
    per_faction = {tag: [] for tag in FACTIONS}
    next_uid = FIRST_STRUCTURE_UID
    for uid, (name, terrain, home, _province) in enumerate(demo_map.LAYOUT):
        home = OWNERS.get(name, home)
        shared += global_block(uid, name, home, terrain)
        if home:
            block, next_uid = region_block(uid, name, home, next_uid)
            per_faction[home] += block
    unknown = set(STRUCTURES) | set(RESOURCES) | RAILROADS | set(SOCIETY) | set(DEVELOPMENT)
    unknown |= set(RELIGION_MINORITIES) | set(ETHNIC_MINORITIES) | set(OWNERS)
    unknown -= {name for name, _, _, _ in demo_map.LAYOUT}
    if unknown:
        print("make_demo_regions.py: unknown regions %s" % sorted(unknown), file=sys.stderr)
        return 1
    write(os.path.join(folder, "Regions.txt"), header + ["// The shared state of every region."], shared)
    for tag, lines in per_faction.items():
        write(os.path.join(folder, "Regions_%s.txt" % tag), header + ["// The region records of %s." % tag], lines)
    print("Demo region state: %d regions, %d structures." % (len(demo_map.LAYOUT), next_uid - FIRST_STRUCTURE_UID))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
