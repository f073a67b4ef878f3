// Tests of a faction's twelve attribute values and their saved text.
#include <gtest/gtest.h>

#include <string>

#include "factions/attribute_values.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// The loop at the end reads codes 10 to 120 in steps of ten. The twelfth, 120, is the faction
// kind, which the next test sets through SetFactionKind.
TEST(FactionAttributes, StartAtMinusOneAndSaveTwelveValuesThenAPlaceHolder) {
  TFactionAtt attributes(nullptr);
  std::string expected;
  // Each value brings its own bar, so twelve values leave a trailing bar and PH1 becomes the
  // thirteenth field.
  for (int i = 0; i < 12; ++i) expected += "-1|";
  EXPECT_EQ(attributes.Serialize(), expected + "PH1");
  for (int code = 10; code <= 120; code += 10) EXPECT_EQ(attributes.GetAttribute(code), -1) << code;
}

TEST(FactionAttributes, EachCodeHasItsOwnValueAndOtherCodesHaveNone) {
  TFactionAtt attributes(nullptr);
  // The order matters: setter i belongs to code 10 x (i + 1), which the loops below rely on.
  const std::array<void (TFactionAtt::*)(int32_t), 11> setters = {
      &TFactionAtt::SetAttribute10, &TFactionAtt::SetAttribute20, &TFactionAtt::SetAttribute30,
      &TFactionAtt::SetAttribute40, &TFactionAtt::SetAttribute50, &TFactionAtt::SetAttribute60,
      &TFactionAtt::SetAttribute70, &TFactionAtt::SetAttribute80, &TFactionAtt::SetAttribute90,
      &TFactionAtt::SetAttribute100, &TFactionAtt::SetAttribute110};
  // Setter i stores i + 1, so code 10 reads 1 and code 110 reads 11; a setter writing another's
  // value would show.
  for (size_t i = 0; i < setters.size(); ++i) (attributes.*setters[i])(static_cast<int32_t>(i) + 1);
  attributes.SetFactionKind(3);
  for (int code = 10; code <= 110; code += 10) EXPECT_EQ(attributes.GetAttribute(code), code / 10) << code;
  EXPECT_EQ(attributes.GetAttribute(120), 3);
  // Unknown codes read -1, just as an unset value does. 115 and 125 would hit a value if the code
  // were merely divided by ten.
  for (int code : {0, 5, 125, 130, -10, 115}) EXPECT_EQ(attributes.GetAttribute(code), -1) << code;
  EXPECT_EQ(attributes.Serialize(), "1|2|3|4|5|6|7|8|9|10|11|3|PH1");
}

TEST(FactionAttributes, ReadBackWhatWasWrittenAndTakeBadFieldsAsZero) {
  TFactionAtt written(nullptr);
  written.SetAttribute30(2);
  written.SetFactionKind(1);
  TFactionAtt read(nullptr);
  EXPECT_TRUE(read.UnSerialize(written.Serialize()));
  EXPECT_EQ(read.Serialize(), written.Serialize());

  // The x reads as 0, the blanks around the 2 are dropped, and the thirteenth field may hold other
  // text: Serialize writes PH1 again.
  EXPECT_TRUE(read.UnSerialize("1|x|3|4|5|6|7|8|9|10|11| 2 |anything"));
  EXPECT_EQ(read.Serialize(), "1|0|3|4|5|6|7|8|9|10|11|2|PH1");
  // An empty text is "nothing": the values stay.
  EXPECT_TRUE(read.UnSerialize(""));
  EXPECT_EQ(read.GetAttribute(120), 2);
}

TEST(FactionAttributes, ATextOfAnotherLengthIsRefusedAndChangesNothing) {
  testing::ServiceScope services;
  TFactionAtt attributes(nullptr);
  attributes.SetAttribute10(4);
  // The first text ends in a bar with nothing behind it, and that does not pass for the
  // placeholder. The second has fourteen fields, the third one.
  for (const char* text : {"1|2|3|4|5|6|7|8|9|10|11|12|", "1|2|3|4|5|6|7|8|9|10|11|12|PH1|extra", "PH1"}) {
    EXPECT_FALSE(attributes.UnSerialize(text)) << text;
    // The first two texts begin with 1, so a 1 here would mean that fields were stored before
    // their number was checked.
    EXPECT_EQ(attributes.GetAttribute(10), 4);
  }
  // A recoverable fault of one text: reported as an error, the read goes on.
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFactionAtt.UnSerialize", "String items do not match"}), 3);
}

}  // namespace
}  // namespace tolk
