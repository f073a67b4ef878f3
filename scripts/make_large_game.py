#!/usr/bin/env python3
# Writes a generated large game for the benchmarks, made from a seed: a copy of the demo mod with a generated map,
# more faction definitions, a generated scenario and a new game of it, ready for "tolk host".
#
#   python3 scripts/make_large_game.py --maker BUILD/bin/tolk_make_large_game OUT [--scale 1] [--seed 7]
#
# OUT becomes a program folder: OUT/Tolk (the mod) and OUT/tolk_make_large_game. At --scale 1 the game has
# 2,000 regions, 20 playable factions (and the unaligned one) and 10,000 stacks; a smaller scale (0.125, 0.25,
# 0.5) shrinks all three alike, at least 3 factions. --regions, --factions and --stacks set them one by one.
# The game is OUT/Tolk/Saves/Large, hosted with: OUT/tolk host 'Large\Large~ARD.trn' (tolk copied into OUT).
# OUT must not be inside the repository's Tolk/ folder; an existing OUT/Tolk is replaced.
#
# The map comes from make_demo_map.py (--regions, --seed). The faction definitions are the demo's three and
# generated ones copied from the first, with their own tag ("N" and two letters), name, colour and UID; the
# unaligned definition (CMN) takes the UID after them. The rest (realms, stacks, weather) is drawn by the maker,
# from the same seed. Running it twice with the same arguments gives the same files.
# Standard library only.

import argparse
import os
import shutil
import subprocess
import sys

FULL_REGIONS = 2000
FULL_FACTIONS = 20
FULL_STACKS = 10000
DEMO_FACTIONS = ["ARD", "VOL", "MAR"]


def generated_tag(index):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return "N" + letters[index // 26 % 26] + letters[index % 26]


def set_key(text, key, value):
    """The definition text with the value of one "Key = value" line replaced."""
    lines = text.split("\r\n")
    for i, line in enumerate(lines):
        name, sep, _ = line.partition("=")
        if sep and name.strip() == key:
            lines[i] = name.rstrip() + " = " + value
            return "\r\n".join(lines)
    raise SystemExit("make_large_game.py: the template definition has no %s line" % key)


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("cp1252"))


def write_faction_definitions(folder, factions):
    """Faction definitions 0 .. factions-1 (the demo's first, then generated ones) and CMN after them."""
    def read(tag):
        with open(os.path.join(folder, tag + ".fac"), "rb") as f:
            return f.read().decode("cp1252").replace("\r\n", "\n").replace("\n", "\r\n")

    template = read("ARD")
    common = read("CMN")
    for name in os.listdir(folder):
        if name.lower().endswith(".fac") and name[:-4] not in DEMO_FACTIONS + ["CMN"]:
            os.remove(os.path.join(folder, name))
    for index in range(len(DEMO_FACTIONS), max(factions, len(DEMO_FACTIONS))):
        tag = generated_tag(index)
        text = template
        for key, value in [("UID", str(index)), ("FactionTag", tag), ("Name", "Realm of " + tag),
                           ("ShortName", tag), ("AdjectiveM", tag), ("AdjectiveF", tag), ("PopName", tag),
                           ("Color", "%d|%d|%d|255" % (40 + index * 37 % 200, 40 + index * 71 % 200,
                                                        40 + index * 113 % 200)),
                           ("GHQInfos", "%s|Army of %s|GHQ_ARD.png|1" % (tag, tag))]:
            text = set_key(text, key, value)
        text = text.replace("Faction: Ardenia, a liberal kingdom of the western plains.",
                            "Faction: %s, a generated realm." % tag, 1)
        write(os.path.join(folder, tag + ".fac"), text)
    write(os.path.join(folder, "CMN.fac"), set_key(common, "UID", str(max(factions, len(DEMO_FACTIONS)))))


def main(argv):
    parser = argparse.ArgumentParser(description="Writes a generated large game for the benchmarks.")
    parser.add_argument("out", help="the program folder to write (OUT/Tolk is the mod)")
    parser.add_argument("--maker", required=True, help="the tolk_make_large_game program")
    parser.add_argument("--scale", type=float, default=1.0, help="the size against the full game (default 1)")
    parser.add_argument("--seed", type=int, default=7, help="the seed of the map and the game (default 7)")
    parser.add_argument("--regions", type=int, help="regions of the map (default 2,000 x scale)")
    parser.add_argument("--factions", type=int, help="playable factions (default 20 x scale, at least 3)")
    parser.add_argument("--stacks", type=int, help="stacks (default 10,000 x scale)")
    parser.add_argument("--moving", type=int, default=25, help="percent of stacks walking a route (default 25)")
    args = parser.parse_args(argv[1:])
    regions = args.regions or max(50, round(FULL_REGIONS * args.scale))
    factions = args.factions or max(3, round(FULL_FACTIONS * args.scale))
    stacks = args.stacks if args.stacks is not None else round(FULL_STACKS * args.scale)

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    demo_mod = os.path.join(root, "Tolk")
    out = os.path.abspath(args.out)
    mod = os.path.join(out, "Tolk")
    if os.path.realpath(mod).startswith(os.path.realpath(demo_mod)) or \
            os.path.realpath(demo_mod).startswith(os.path.realpath(mod)):
        raise SystemExit("make_large_game.py: OUT must lie outside the demo mod")
    os.makedirs(out, exist_ok=True)
    if os.path.exists(mod):
        shutil.rmtree(mod)
    shutil.copytree(demo_mod, mod, ignore=shutil.ignore_patterns("Logs"))
    shutil.rmtree(os.path.join(mod, "Saves"))
    os.makedirs(os.path.join(mod, "Saves"))

    subprocess.run([sys.executable, os.path.join(root, "scripts", "make_demo_map.py"), "--regions", str(regions),
                    "--seed", str(args.seed), mod], check=True, stdout=subprocess.DEVNULL)
    write_faction_definitions(os.path.join(mod, "GameData", "Factions"), factions)

    maker = os.path.join(out, "tolk_make_large_game")
    shutil.copy2(args.maker, maker)
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(out, "state"), XDG_DOCUMENTS_DIR=os.path.join(out, "docs"))
    # The maker's console lines (the tables' complaints about the generated map's weather areas, the steps not
    # built yet) go to OUT/maker.log; its own log is in OUT/Tolk/Logs.
    with open(os.path.join(out, "maker.log"), "wb") as log:
        made = subprocess.run([maker, "--seed", str(args.seed), "--factions", str(factions), "--stacks",
                               str(stacks), "--moving", str(args.moving), "--name", "Large"], env=env, cwd=out,
                              stdout=log, stderr=log)
    if made.returncode != 0:
        raise SystemExit("make_large_game.py: the maker failed (see %s)" % os.path.join(out, "maker.log"))
    print("%d regions, %d factions, %d stacks: %s" % (regions, factions, stacks,
                                                      os.path.join(mod, "Saves", "Large")))


if __name__ == "__main__":
    main(sys.argv)
