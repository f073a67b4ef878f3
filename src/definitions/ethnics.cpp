// Ethnic groups and religions of the population: two twin definition tables.
#include "definitions/ethnics.h"

#include <memory>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "definitions/definition_table.h"

namespace tolk {

namespace {

// Loads two definition tables that differ only in record type, file extension and messages, so the
// rest of the work is shared. Constructing a table calls LoadFromFile, which hands LoadGroups the
// table's own spec; LoadGroups gives the folder loader a factory for the records and ReadGroup to
// fill them. Get then casts a stored record back to the type it was created with. MakeSpec holds
// the settings common to both tables, so a change there affects both.
DefinitionTableSpec MakeSpec(const char* loader, const char* extension, const char* loaded, const char* files,
                             const char* numbering) {
  DefinitionTableSpec spec;
  spec.LoaderName = loader;
  spec.Extension = extension;
  spec.BadUid = BadUidStyle::Keep;
  spec.LoadedPhrase = loaded;
  spec.FilesPhrase = files;
  spec.Numbering = NumberingCheck::Standard;
  spec.NumberingMessage = numbering;
  return spec;
}

// Both specs are filled during static initialisation, so a table must be constructed after that,
// not from a static object of another source file.
const DefinitionTableSpec EthnicSpec =
    MakeSpec("TEthnics.LoadFromFile", "eth", " Ethnics loaded, from ", " Ethnics files.",
             "Ethnics definitions structure has some discrepancies, make sure that 1 - the UID are numbered in "
             "sequence, 2 - Start from zero");
const DefinitionTableSpec ReligionSpec =
    MakeSpec("TReligions.LoadFromFile", "rel", " Religions loaded, from ", " Religions files.",
             "Definitions structure has some discrepancies, make sure that 1 - the UID are numbered in sequence, "
             "2 - Start from zero");

void ReadGroup(TPopulationGroupDef& def, const std::string& file) {
  def.Name = TFileParser::ReadValue(file, "Name", "", false);
  def.Description = TFileParser::ReadValue(file, "Text", "", false);
  def.ImageSmall = TFileParser::ReadValue(file, "ImageSmall", "", false);
  def.ImageMedium = TFileParser::ReadValue(file, "ImageMedium", "", false);
  def.Attributes = TFileParser::ReadValue(file, "Attributes", "", false);
  // The default is written as four fields, so a missing key goes through the same conversion as a
  // written colour.
  def.Color = StrToColor(TFileParser::ReadValue(file, "Color", "0|0|0|0", false));
}

template <typename TRecord>
void LoadGroups(TUIDObjectList& table, const std::string& folder, const DefinitionTableSpec& spec) {
  LoadDefinitionFolder(
      table, folder, spec, [] { return std::make_unique<TRecord>(); },
      [](TUIDObject& record, const std::string& file) {
        // The cast holds because the factory above makes a TRecord, and both types used here
        // derive from TPopulationGroupDef.
        ReadGroup(static_cast<TPopulationGroupDef&>(record), file);
      });
}

}  // namespace

TEthnics::TEthnics() {
  LoadFromFile(EthnicsFolder);
  Caption = "Ethnics Definitions";
}

void TEthnics::LoadFromFile(const std::string& folder) { LoadGroups<TEthnic>(*this, folder, EthnicSpec); }

TEthnic* TEthnics::Get(int32_t index) const {
  return GetDefinitionAs<TEthnic>(*this, index, "TEthnics.Get", "Ethnics Index out of range (Index/MaxIndex):");
}

TReligions::TReligions() {
  LoadFromFile(ReligionsFolder);
  Caption = "Religions Definitions";
}

void TReligions::LoadFromFile(const std::string& folder) { LoadGroups<TReligion>(*this, folder, ReligionSpec); }

TReligion* TReligions::Get(int32_t index) const {
  return GetDefinitionAs<TReligion>(*this, index, "TReligions.Get",
                                    "Religion Index out of range (Index/MaxIndex):");
}

}  // namespace tolk
