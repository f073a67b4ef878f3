# Generates the settings' program-wide variables and the loader's table from the catalogue.
# Run as: cmake -DCATALOGUE=<tsv> -DOUTPUT_DIR=<folder> -P GenerateSettingsCatalogue.cmake
# Writes <folder>/settings_catalogue.h (the declarations) and
# <folder>/settings_catalogue.cpp (the definitions, the defaults and the table, in catalogue order).
cmake_minimum_required(VERSION 3.20)

if(NOT CATALOGUE OR NOT OUTPUT_DIR)
  message(FATAL_ERROR "CATALOGUE and OUTPUT_DIR must be given")
endif()

file(STRINGS "${CATALOGUE}" lines ENCODING UTF-8)

set(variables)       # every variable defined here, in catalogue order
set(keys)            # every key, to refuse a key listed twice
set(declarations "")
set(definitions "")
set(resets "")
set(rows "")
set(includes "")
set(row_count 0)

# A C++ string literal of a catalogue text.
function(quoted text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

foreach(raw IN LISTS lines)
  if(raw STREQUAL "" OR raw MATCHES "^#")
    continue()
  endif()
  if(raw MATCHES "^@family[ \t]+([A-Za-z_][A-Za-z0-9_]*)$")
    string(APPEND rows "    {\"${CMAKE_MATCH_1}\", SettingKind::Family, 0, nullptr, false, \"\", INT32_MIN, INT32_MAX},\n")
    math(EXPR row_count "${row_count} + 1")
    continue()
  endif()
  # Tabs separate the columns; a default may be empty, so the split is done by hand.
  string(REPLACE "\t" ";" fields "${raw}")
  list(LENGTH fields field_count)
  if(field_count LESS 2)
    message(FATAL_ERROR "${CATALOGUE}: a line needs at least a key and a kind: ${raw}")
  endif()
  list(GET fields 0 key)
  list(GET fields 1 kind)
  set(default "")
  set(flags "")
  if(field_count GREATER 2)
    list(GET fields 2 default)
  endif()
  if(field_count GREATER 3)
    list(GET fields 3 flags)
  endif()
  if(NOT key MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${CATALOGUE}: not a key: ${key}")
  endif()
  list(FIND keys "${key}" seen)
  if(NOT seen EQUAL -1)
    message(FATAL_ERROR "${CATALOGUE}: the key ${key} is listed twice")
  endif()
  list(APPEND keys "${key}")

  set(fallback 0)
  if(kind STREQUAL "flag")
    set(type "bool")
    set(enum "Flag")
    if(default STREQUAL "1")
      set(value "true")
    elseif(default STREQUAL "0")
      set(value "false")
    else()
      message(FATAL_ERROR "${CATALOGUE}: ${key}: a flag's default is 1 or 0")
    endif()
  elseif(kind STREQUAL "int")
    set(type "int32_t")
    set(enum "Int")
    set(value "${default}")
  elseif(kind STREQUAL "int/-")
    set(type "int32_t")
    set(enum "IntNoFallback")
    set(value "${default}")
  elseif(kind MATCHES "^int/(-?[0-9]+)$")
    set(type "int32_t")
    set(enum "IntFallback")
    set(fallback "${CMAKE_MATCH_1}")
    set(value "${default}")
  elseif(kind STREQUAL "colour" OR kind STREQUAL "colour/125")
    set(type "TColour")
    if(kind STREQUAL "colour")
      set(enum "Colour")
    else()
      set(enum "CappedColour")
    endif()
    if(NOT default MATCHES "^([0-9]+)\\|([0-9]+)\\|([0-9]+)\\|([0-9]+)$")
      message(FATAL_ERROR "${CATALOGUE}: ${key}: a colour's default is r|g|b|a")
    endif()
    set(value "PackColor(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4})")
  elseif(kind STREQUAL "text")
    set(type "std::string")
    set(enum "Text")
    quoted("${default}" value)
  else()
    message(FATAL_ERROR "${CATALOGUE}: ${key}: unknown kind ${kind}")
  endif()
  if(enum MATCHES "Int" AND NOT value MATCHES "^-?[0-9]+$")
    message(FATAL_ERROR "${CATALOGUE}: ${key}: an integer's default must be an integer")
  endif()

  set(saved "false")
  set(range_min "INT32_MIN")
  set(range_max "INT32_MAX")
  set(variable "${key}")
  set(defined_elsewhere FALSE)
  string(REPLACE " " ";" flag_list "${flags}")
  foreach(flag IN LISTS flag_list)
    if(flag STREQUAL "saved")
      set(saved "true")
    elseif(flag MATCHES "^shares:([A-Za-z_][A-Za-z0-9_]*)$")
      set(variable "${CMAKE_MATCH_1}")
      list(FIND variables "${variable}" known)
      if(known EQUAL -1)
        message(FATAL_ERROR "${CATALOGUE}: ${key} shares ${variable}, which must come before it")
      endif()
    elseif(flag MATCHES "^range:(-?[0-9]+)\\.\\.(-?[0-9]+)$")
      set(range_min "${CMAKE_MATCH_1}")
      set(range_max "${CMAKE_MATCH_2}")
      if(NOT enum MATCHES "Int")
        message(FATAL_ERROR "${CATALOGUE}: ${key}: only integers take a range")
      endif()
    elseif(flag MATCHES "^declared:(.+)$")
      # The variable belongs to another module, which declares and defines it.
      set(defined_elsewhere TRUE)
      string(APPEND includes "#include \"${CMAKE_MATCH_1}\"\n")
    elseif(NOT flag STREQUAL "")
      message(FATAL_ERROR "${CATALOGUE}: ${key}: unknown flag ${flag}")
    endif()
  endforeach()

  if(variable STREQUAL key)
    list(APPEND variables "${key}")
    if(NOT defined_elsewhere)
      string(APPEND declarations "extern ${type} ${key};\n")
      string(APPEND definitions "${type} ${key} = ${value};\n")
    endif()
    string(APPEND resets "  ${key} = ${value};\n")
  endif()
  quoted("${default}" default_text)
  string(APPEND rows "    {\"${key}\", SettingKind::${enum}, ${fallback}, &${variable}, ${saved}, ${default_text}, ${range_min}, ${range_max}},\n")
  math(EXPR row_count "${row_count} + 1")
endforeach()

list(LENGTH keys key_count)

file(WRITE "${OUTPUT_DIR}/settings_catalogue.h"
"// The program-wide settings, one variable per key of src/settings/settings_catalogue.tsv.
// Generated by cmake/GenerateSettingsCatalogue.cmake: edit the catalogue, not this file.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include \"core/colours.h\"

namespace tolk {

${declarations}
enum class SettingKind : uint8_t { Flag, Int, IntFallback, IntNoFallback, Colour, CappedColour, Text, Family };

// One key of the option files: how its text becomes the value of its variable.
struct SettingDef {
  const char* Key;
  SettingKind Kind;
  int32_t Fallback;  // the value stored for a bad text, for IntFallback
  void* Variable;    // bool, int32_t, TColour or std::string, by kind; none for a family
  bool Saved;        // travels in the game file's rules line
  const char* Default;
  // Settings that size a table or divide take only values in this range: a
  // text that is no integer, or one outside it, leaves the variable unchanged.
  int32_t Min;
  int32_t Max;
};

// ${key_count} keys and the numbered families, in the order the loader takes them.
std::span<const SettingDef> SettingsCatalogue();
// Every setting back to its default (program start, and tests).
void ResetSettingsToDefaults();

}  // namespace tolk
")

file(WRITE "${OUTPUT_DIR}/settings_catalogue.cpp"
"// The program-wide settings, their defaults and the loader's table, in catalogue order.
// Generated by cmake/GenerateSettingsCatalogue.cmake from src/settings/settings_catalogue.tsv.
#include \"settings/settings_catalogue.h\"

${includes}
namespace tolk {

${definitions}
namespace {

const SettingDef Rows[] = {
${rows}};

}  // namespace

std::span<const SettingDef> SettingsCatalogue() { return Rows; }

void ResetSettingsToDefaults() {
${resets}}

}  // namespace tolk
")
