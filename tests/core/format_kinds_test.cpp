// A named format keeps the destination kind it was registered with, in a
// section of its own, through load, delete and renumbering; a format of the
// design's layout writes the store as it always was.
#include <gtest/gtest.h>

#include "core/formats/format_kind.h"
#include "core/items/item_texts.h"
#include "tests/support/format_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::FormatWindow;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::Sjis;

TEST(FormatKinds, StoredValue) {
  EXPECT_EQ(KindValue("P", DestKind::kMrs), "");
  EXPECT_EQ(KindValue("P", DestKind::kVcard30), "P;vcard");
  EXPECT_EQ(KindValue("a;b=c d", DestKind::kCsvUtf8), "a%3Bb%3Dc%20d;csv-utf8");
  EXPECT_EQ(ParseKindValue("a%3Bb%3Dc%20d;csv-utf8", "a;b=c d"), DestKind::kCsvUtf8);
  EXPECT_EQ(ParseKindValue(KindValue(Sjis("表"), DestKind::kVcard21), Sjis("表")),
            DestKind::kVcard21);
  EXPECT_EQ(ParseKindValue("P;vcard", "Q"), std::nullopt) << "kept for another format";
  EXPECT_EQ(ParseKindValue("P;vcf", "P"), std::nullopt);
  EXPECT_EQ(ParseKindValue("vcard", "P"), std::nullopt);
  EXPECT_EQ(ParseKindValue("P%4;vcard", "P"), std::nullopt);
}

TEST(FormatKinds, AFormatKeepsItsKindThroughLoadDeleteAndRenumbering) {
  ScratchDir dir;
  const std::string ini = (dir.path() / "Mirn.ini").string();
  FormatWindow window(ini);
  window.Assign({1, 2}, {});
  window.Register("P");  // the design's layout
  const std::string plain_store = ReadBytes(ini);
  EXPECT_EQ(plain_store, "[Mirn]\r\ntitles=0403" "00P\r\n00=" + PadItemName("n1") + "01" +
                             PadItemName("n2") + "02\r\n")
      << "a store without kinds is what it always was";

  window.data.DstKind = DestKind::kVcard30;
  window.Assign({2}, {});
  window.Register("V");
  window.data.DstKind = DestKind::kCsvUtf8;
  window.Register("C");
  const std::string three = ReadBytes(ini);
  EXPECT_EQ(three.substr(0, three.find("[Mirn.Kinds]")),
            "[Mirn]\r\ntitles=08030303" "00P01V02C\r\n00=" + PadItemName("n1") + "01" +
                PadItemName("n2") + "02\r\n01=" + PadItemName("n2") + "02\r\n02=" +
                PadItemName("n2") + "02\r\n")
      << "the design's keys stay as they are";
  EXPECT_EQ(three.substr(three.find("[Mirn.Kinds]")),
            "[Mirn.Kinds]\r\n01=V;vcard\r\n02=C;csv-utf8\r\n");

  // Loading a format with a kind writes that kind; one without keeps the
  // kind chosen with the destination.
  window.data.DstKind = DestKind::kMrs;
  window.Load(1);
  EXPECT_EQ(window.data.DstKind, DestKind::kVcard30);
  window.Load(0);
  EXPECT_EQ(window.data.DstKind, DestKind::kVcard30);
  window.Load(2);
  EXPECT_EQ(window.data.DstKind, DestKind::kCsvUtf8);

  // Deleting P renumbers V and C with their kinds.
  window.Delete(0);
  EXPECT_NE(ReadBytes(ini).find("[Mirn.Kinds]\r\n00=V;vcard\r\n01=C;csv-utf8\r\n"),
            std::string::npos)
      << ReadBytes(ini);
  window.Load(0);
  EXPECT_EQ(window.data.DstKind, DestKind::kVcard30);

  // Registering V again for the design's layout takes its kind away.
  window.data.DstKind = DestKind::kMrs;
  LoadPatterns(window.data, window.names, window.files);
  window.names.SetSelected(0, true);
  ConfirmFormats(window.data, window.names, {FormatMode::kRegister, "V"}, window.items,
                 window.fields, window.desktop, [] {}, window.files);
  EXPECT_EQ(ReadBytes(ini).substr(ReadBytes(ini).find("[Mirn.Kinds]")),
            "[Mirn.Kinds]\r\n01=C;csv-utf8\r\n");
  EXPECT_TRUE(window.desktop.messages.empty());
}

TEST(FormatKinds, KindsAndRecipesKeepTheirOwnSections) {
  ScratchDir dir;
  const std::string ini = dir.Write(
      "Mirn.ini", "[Other]\r\nx=1\r\n[Mirn.Kinds]\r\n; kept\r\n00=A;vcard21\r\n"
                  "[Mirn]\r\ntitles=0403" "00A\r\n00=" + PadItemName("a") + "01\r\n"
                  "[Mirn.Items]\r\n00=A;:trim\r\n");
  FormatWindow window(ini);
  window.Load(0);
  EXPECT_EQ(window.data.DstKind, DestKind::kVcard21);
  EXPECT_EQ(window.data.Recipes.size(), 1u);
  window.Assign({1}, {});
  window.Register("B");
  EXPECT_EQ(ReadBytes(ini),
            // the section's keys right after its header, as "[Mirn.Items]" has them
            "[Other]\r\nx=1\r\n[Mirn.Kinds]\r\n00=A;vcard21\r\n01=B;vcard21\r\n; kept\r\n"
            "[Mirn]\r\ntitles=060303" "00A01B\r\n00=" + PadItemName("a") + "01\r\n01=" +
                PadItemName("n1") + "01\r\n"
                "[Mirn.Items]\r\n00=A;:trim\r\n");
}

TEST(FormatKinds, AKindLeftBehindByAnotherProgramIsNotTaken) {
  // A program that keeps "[Mirn.Kinds]" as a section it does not know
  // deleted format 00: the kind of the old 01 stands under 00's number.
  ScratchDir dir;
  const std::string ini = dir.Write(
      "Mirn.ini", "[Mirn]\r\ntitles=0403" "00K\r\n00=" + PadItemName("a") + "01\r\n"
                  "[Mirn.Kinds]\r\n00=J;vcard\r\n01=K;csv-utf8\r\n");
  FormatWindow window(ini);
  window.Load(0);
  EXPECT_EQ(window.data.DstKind, DestKind::kMrs);
}

}  // namespace
}  // namespace mirn
