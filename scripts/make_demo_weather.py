#!/usr/bin/env python3
# Generator of the weather of the demo map of Tolkia: its weather areas and weather patterns.
#
# Run from anywhere:   python3 scripts/make_demo_weather.py
# Optional argument:   the mod folder to write into (default: Tolk/ next to scripts/).
#
# It writes, under <mod>/GameData/Weathers/:
#   WeatherAreas.ini   the weather areas, one area UID a line: the four theaters of the map;
#   <Area>.ini         the patterns of one weather area, one row a line:
#                      AREA|MONTH|TERRAIN|WEATHER|WEIGHT
#                      AREA is the area's internal name (AreasExtInfos.ini), MONTH an English month name,
#                      TERRAIN a terrain weather category, WEATHER one of Clear, Mud, Snow, Frozen, Blizzard,
#                      WEIGHT an integer.
# Every area has five rows (clear, mud, snow, frozen, blizzard, in that order) for each of the twelve months
# and each terrain category found among its regions, so that both weather draws find all their patterns
# whatever the calendar. The five weights of a month add up to 100: the severity draw reads the first four
# as the thresholds of its die of 100, the plain draw all five as weights. The files hold no comment lines,
# since every line of them is read as data. Windows-1252 text with CRLF line ends; running the script twice
# gives the same bytes.
import os
import sys

MONTHS = ["January", "February", "March", "April", "May", "June",
          "July", "August", "September", "October", "November", "December"]
WEATHERS = ["Clear", "Mud", "Snow", "Frozen", "Blizzard"]

# The weather areas: the theaters of Areas.ini (UID, internal name), with the terrain categories of their
# regions and the base weights per month (clear, mud, snow, frozen, blizzard) of their open ground.
AREAS = [
    (11, "WesternTolkia", ["Other", "Hills", "Marsh", "Mountain"], [
        (40, 25, 25, 8, 2), (45, 25, 20, 8, 2), (55, 35, 8, 2, 0), (70, 28, 2, 0, 0),
        (85, 15, 0, 0, 0), (95, 5, 0, 0, 0), (95, 5, 0, 0, 0), (90, 10, 0, 0, 0),
        (80, 20, 0, 0, 0), (60, 38, 2, 0, 0), (50, 35, 12, 3, 0), (40, 25, 25, 8, 2)]),
    (12, "EasternTolkia", ["Other", "Hills", "Wooded Hills", "Marsh", "Mountain"], [
        (15, 5, 40, 25, 15), (20, 5, 40, 25, 10), (30, 30, 30, 8, 2), (45, 45, 10, 0, 0),
        (75, 25, 0, 0, 0), (90, 10, 0, 0, 0), (95, 5, 0, 0, 0), (90, 10, 0, 0, 0),
        (70, 30, 0, 0, 0), (45, 45, 10, 0, 0), (25, 25, 35, 12, 3), (15, 10, 40, 25, 10)]),
    (13, "SouthernTolkia", ["Other", "Hills", "Wooded Hills"], [
        (65, 30, 5, 0, 0), (65, 30, 5, 0, 0), (75, 25, 0, 0, 0), (85, 15, 0, 0, 0),
        (95, 5, 0, 0, 0), (100, 0, 0, 0, 0), (100, 0, 0, 0, 0), (95, 5, 0, 0, 0),
        (95, 5, 0, 0, 0), (85, 15, 0, 0, 0), (70, 30, 0, 0, 0), (65, 30, 5, 0, 0)]),
    # At sea mud stands for heavy seas, snow for gales, frozen for ice and blizzard for storms.
    (14, "TolkianSeas", ["CoastalWaters", "NoFreezeOcean"], [
        (50, 25, 15, 5, 5), (50, 25, 15, 5, 5), (60, 25, 10, 3, 2), (75, 20, 5, 0, 0),
        (85, 15, 0, 0, 0), (90, 10, 0, 0, 0), (90, 10, 0, 0, 0), (85, 15, 0, 0, 0),
        (75, 20, 5, 0, 0), (65, 25, 8, 0, 2), (55, 25, 12, 3, 5), (50, 25, 15, 5, 5)]),
]

# Higher ground takes weight from clear weather: to snow and frozen in a month that has snow at all, to mud
# otherwise; a marsh turns clear weather into mud.
HIGH_GROUND_STEPS = {"Hills": 1, "Wooded Hills": 1, "Mountain": 2, "Alpine": 3}


def weights_for(base, category):
    clear, mud, snow, frozen, blizzard = base
    steps = HIGH_GROUND_STEPS.get(category, 0)
    if steps:
        moved = min(clear, 10 * steps)
        clear -= moved
        if snow > 0:
            snow += moved // 2
            frozen += moved - moved // 2
        else:
            mud += moved
    if category == "Marsh":
        moved = min(clear, 10)
        clear -= moved
        mud += moved
    if category == "NoFreezeOcean":
        # The open ocean never freezes: its ice turns into gales.
        snow += frozen
        frozen = 0
    result = (clear, mud, snow, frozen, blizzard)
    assert sum(result) == 100 and min(result) >= 0, (category, base, result)
    return result


def write_lines(path, lines):
    with open(path, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("cp1252"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    mod = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Tolk")
    folder = os.path.join(mod, "GameData", "Weathers")
    os.makedirs(folder, exist_ok=True)
    write_lines(os.path.join(folder, "WeatherAreas.ini"), [str(uid) for uid, _, _, _ in AREAS])
    for uid, name, categories, months in AREAS:
        assert len(months) == 12
        lines = []
        for month, base in zip(MONTHS, months):
            for category in categories:
                for weather, weight in zip(WEATHERS, weights_for(base, category)):
                    lines.append("|".join([name, month, category, weather, str(weight)]))
        write_lines(os.path.join(folder, name + ".ini"), lines)


if __name__ == "__main__":
    main()
