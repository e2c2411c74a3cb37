#include "core/read/source_decode.h"

#include <gtest/gtest.h>

#include <random>

#include "core/read/join_quoted_lines.h"
#include "core/read/source_lines.h"
#include "tests/support/large_join_text.h"
#include "tests/support/reference_lines.h"
#include "core/read/unicode_decoder.h"
#include "core/text/instruction_sets.h"
#include "core/text/cp932.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

std::string Text(const DecodedSource& decoded) {
  return std::string(decoded.bytes.begin(), decoded.bytes.end());
}

std::string Utf16(std::string_view utf8, bool big_endian) {
  return testing::Convert(utf8, big_endian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
}

TEST(MarkedEncoding, ByTheFirstBytesOrTheChoice) {
  struct Case {
    const char* name;
    std::string bytes;
    EncodingChoice choice;
    std::optional<SourceEncoding> expected;
  };
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" "a", EncodingChoice::kAuto, SourceEncoding::kUtf8Bom},
      {"UTF-16LE mark", "\xFF\xFE" "a\0", EncodingChoice::kAuto, SourceEncoding::kUtf16Le},
      {"UTF-16BE mark", "\xFE\xFF\0a", EncodingChoice::kAuto, SourceEncoding::kUtf16Be},
      {"no mark: the text tells", "a,東京\r\n", EncodingChoice::kAuto, std::nullopt},
      {"forced CP932 keeps a mark", "\xEF\xBB\xBF" "a", EncodingChoice::kCp932,
       SourceEncoding::kCp932},
      {"forced UTF-8 drops a mark", "\xEF\xBB\xBF" "a", EncodingChoice::kUtf8,
       SourceEncoding::kUtf8Bom},
      {"forced UTF-8 without a mark", "a", EncodingChoice::kUtf8, SourceEncoding::kUtf8},
      {"forced UTF-16BE without mark", std::string("\0a", 2), EncodingChoice::kUtf16Be,
       SourceEncoding::kUtf16Be},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkedEncoding(c.bytes, c.choice), c.expected) << c.name;
  }
}

TEST(DecodeBareUtf8, OnlyValidUtf8WithAMultiByteSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Japanese text", "a,東京,ｶﾅ,～\r\n", Sjis("a,東京,ｶﾅ,～\r\n")},
      {"two-byte and four-byte forms", "é😀x", "\x81\xAC\x81\xAC" "x"},
      {"ASCII only stays CP932", "a,b\r\n", std::nullopt},
      {"CP932 text", Sjis("東京,大阪\r\n"), std::nullopt},
      {"valid, then a stray byte", "東京\x80", std::nullopt},
      {"an overlong form", "東\xE0\x80\xAF", std::nullopt},
      {"a surrogate", "東\xED\xA0\x80", std::nullopt},
      {"a cut sequence at the end", "東\xE6\x9D", std::nullopt},
      {"ASCII, then a byte that begins no sequence", std::string(100, 'a') + "\x93\x8C",
       std::nullopt},
      {"ASCII, then a cut sequence", std::string(100, 'a') + "\xE6", std::nullopt},
      {"ASCII, then one sequence at the very end", std::string(100, 'a') + "é",
       std::string(100, 'a') + "\x81\xAC"},
      {"ASCII, then a valid sequence and CP932", "abc" "é" + Sjis("東京"), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DecodedSource> decoded = DecodeBareUtf8(c.bytes);
    ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.name;
    if (decoded) {
      EXPECT_EQ(Text(*decoded), *c.expected) << c.name;
    }
  }
}

TEST(DecodeSource, EachEncodingGivesTheSameCp932Text) {
  const std::string text = "名前,住所〜\r\n髙橋,ｶﾅ\r\n";
  const std::string expected = Sjis("名前,住所～\r\n髙橋,ｶﾅ\r\n");
  EXPECT_EQ(Text(DecodeSource(text, SourceEncoding::kUtf8)), expected);
  EXPECT_EQ(Text(DecodeSource("\xEF\xBB\xBF" + text, SourceEncoding::kUtf8Bom)), expected);
  EXPECT_EQ(Text(DecodeSource("\xFF\xFE" + Utf16(text, false), SourceEncoding::kUtf16Le)),
            expected);
  EXPECT_EQ(Text(DecodeSource("\xFE\xFF" + Utf16(text, true), SourceEncoding::kUtf16Be)),
            expected);
  EXPECT_EQ(Text(DecodeSource(Utf16(text, true), SourceEncoding::kUtf16Be)), expected);
  const std::string cp932 = Sjis("東京\r\n") + "\x80\xFF";
  EXPECT_EQ(Text(DecodeSource(cp932, SourceEncoding::kCp932)), cp932);
}

TEST(DecodeSource, WhatCp932CannotHoldBecomesTheSubstituteMark) {
  const std::string mark = "\x81\xAC";
  struct Case {
    const char* name;
    std::string bytes;
    SourceEncoding encoding;
    std::string expected;
    std::vector<Substitution> substitutions;
  };
  const Case cases[] = {
      {"UTF-8", "a𠮷b😀é", SourceEncoding::kUtf8, "a" + mark + "b" + mark + mark,
       {{1, 0x20BB7}, {4, 0x1F600}, {6, 0xE9}}},
      {"UTF-16 surrogate pair", Utf16("𠮷", false), SourceEncoding::kUtf16Le, mark,
       {{0, 0x20BB7}}},
      {"UTF-16 lone surrogate and odd byte", std::string("\x00\xD8" "a\0" "b", 5),
       SourceEncoding::kUtf16Le, mark + "a" + mark, {{0, 0xFFFD}, {3, 0xFFFD}}},
      {"invalid UTF-8 after a mark", "\xEF\xBB\xBF" "a\xFF", SourceEncoding::kUtf8Bom,
       "a" + mark, {{1, 0xFFFD}}},
  };
  for (const Case& c : cases) {
    const DecodedSource decoded = DecodeSource(c.bytes, c.encoding);
    EXPECT_EQ(Text(decoded), c.expected) << c.name;
    EXPECT_EQ(decoded.first_substitutions, c.substitutions) << c.name;
    EXPECT_EQ(decoded.substitution_count, c.substitutions.size()) << c.name;
  }
}

TEST(DecodeSource, CountsAllButKeepsTheFirstTen) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "😀,";
  const DecodedSource decoded = DecodeSource(text, SourceEncoding::kUtf8);
  EXPECT_EQ(decoded.substitution_count, 30u);
  ASSERT_EQ(decoded.first_substitutions.size(), kFirstShownCount);
  EXPECT_EQ(decoded.first_substitutions[9].offset, 27u);
}

TEST(JoinQuotedLines, LineBreaksInsideAQuotedValueBecomeOneSpace) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
    std::size_t joined;
  };
  const Case cases[] = {
      {"CR LF inside quotes", "a,\"b\r\nc\",d\r\ne\r\n", "a,\"b c\",d\r\ne\r\n", 1},
      {"lone LF inside quotes", "\"x\ny\"\r\n", "\"x y\"\r\n", 1},
      {"two breaks in one value", "\"1\r\n2\r\n3\",z\r\n", "\"1 2 3\",z\r\n", 1},
      {"even quotes stay one record per line", "\"a\"\"b\"\r\nc\r\n", "\"a\"\"b\"\r\nc\r\n",
       0},
      {"an odd last line keeps its end", "a\r\n\"b\r\n", "a\r\n\"b\r\n", 0},
      {"odd up to the end of file byte", "\"b\r\n\x1A", "\"b\r\n\x1A", 0},
      {"two joined records", "\"a\nb\"\n\"c\nd\"\n", "\"a b\"\n\"c d\"\n", 2},
      {"TAB source alike", "\"a\tb\r\nc\"\td\r\n", "\"a\tb c\"\td\r\n", 1},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    EXPECT_EQ(testing::ReferenceQuotedLineBreak(bytes), c.joined > 0) << c.name;
    EXPECT_EQ(JoinQuotedLines(bytes, nullptr), c.joined) << c.name;
    EXPECT_EQ(bytes, c.expected) << c.name;
  }
}

TEST(JoinQuotedLines, SubstitutionsMoveWithTheirBytes) {
  std::string bytes = "\"a\r\n\x81\xAC\"\r\n\x81\xAC";
  std::vector<Substitution> marks = {{4, 0x1F600}, {9, 0x20BB7}};
  JoinQuotedLines(bytes, &marks);
  EXPECT_EQ(bytes, "\"a \x81\xAC\"\r\n\x81\xAC");
  EXPECT_EQ(marks, (std::vector<Substitution>{{3, 0x1F600}, {8, 0x20BB7}}));
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// A large text is walked in parts on several cores: a part may begin inside
// a record that goes on, or in the tail of one that never ends, and the
// records come out as one walk gives them.
TEST(JoinQuotedLines, ALargeTextJoinsAsASmallOneDoes) {
  const testing::JoinKind kinds[] = {
      {"\"a\r\nb\",M\r\n", "\"a b\",M\r\n", 1},
      {"\"a\nb\nc\",y\n", "\"a b c\",y\n", 1},
      {"p,\"q\"\"\r\nr\"\r\n", "p,\"q\"\" r\"\r\n", 1},
      {"5\"\" floppy,M\r\n", "5\"\" floppy,M\r\n", 0},
      {"a\"b\r\nc\"M\r\n", "a\"b c\"M\r\n", 1},  // quotes in mid-field count too
      {"\"x\",,\"M\"\r\n", "\"x\",,\"M\"\r\n", 0},
      {"\"\r\n\r\n\",M\r", "\"  \",M\r", 1},
  };
  testing::LargeJoinText large = testing::MakeLargeJoinText(kinds);
  // An odd line whose record never ends: every line end after it but the
  // last is joined.
  const std::string ws(std::size_t{9} << 20, 'w');
  large.text += "\"open\n" + ws + "\r\n" + ws + "\nend\n";
  large.expected += "\"open " + ws + " " + ws + " end\n";
  ++large.joined;
  ASSERT_GT(large.marks.size(), 3u);

  ByteBuffer buffer(large.text.begin(), large.text.end());
  std::vector<Substitution> marks = large.marks;
  EXPECT_EQ(JoinQuotedLines(buffer, &marks), large.joined);
  testing::ExpectJoinedAsExpected(buffer, large, marks);
  const std::string_view got(buffer.data(), buffer.size());
  EXPECT_FALSE(testing::ReferenceQuotedLineBreak(std::string(got.substr(0, 1 << 20))));
}

// Generated texts of quotes, separators, line ends and characters CP932
// cannot hold: whatever the mix, joining leaves no quoted line break, keeps
// every other byte in order, and every substitution still points at its "〓".
TEST(JoinQuotedLines, InvariantsOverGeneratedTexts) {
  const std::vector<std::string> pieces = {"a", ",", "\"", "\r\n", "\n", "\r", "\t", "東", "😀"};
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const unsigned length = next() % 40;
    for (unsigned i = 0; i < length; ++i) text += pieces[next() % pieces.size()];
    DecodedSource decoded = DecodeSource(text, SourceEncoding::kUtf8);
    std::string joined = Text(decoded);
    std::vector<Substitution> marks = decoded.first_substitutions;
    JoinQuotedLines(joined, &marks);
    SCOPED_TRACE(text);
    EXPECT_FALSE(testing::ReferenceQuotedLineBreak(joined));
    for (const Substitution& mark : marks) {
      ASSERT_LE(mark.offset + 2, joined.size());
      EXPECT_EQ(joined.substr(mark.offset, 2), "\x81\xAC");
    }
    // Only line ends changed: the other bytes stand in the same order.
    const auto without_breaks = [](std::string s) {
      std::erase_if(s, [](char c) { return c == '\r' || c == '\n' || c == ' '; });
      return s;
    };
    EXPECT_EQ(without_breaks(joined), without_breaks(Text(decoded)));
  }
}

}  // namespace
}  // namespace mirn

namespace mirn {
namespace {

// The whole text in one stretch of the decoder.
std::string InOneStretch(std::string_view text, bool utf16, bool big_endian,
                         std::size_t* count, std::vector<Substitution>* first) {
  std::string out(DecodedRoom(text.size()), '\0');
  DecodeMarks marks;
  std::size_t written = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (utf16) {
    DecodeUtf16Text(p, p + text.size(), p + text.size(), big_endian, out.data(), 0, marks,
                    &written);
  } else {
    DecodeUtf8Text(p, p + text.size(), p + text.size(), false, out.data(), 0, marks, &written);
  }
  out.resize(written);
  *count = marks.count;
  *first = marks.first;
  return out;
}

// A large text whose start is ASCII alone is searched on several cores for
// its first byte past ASCII, which tells: UTF-8, CP932, or ASCII alone.
TEST(DecodeBareUtf8, ALargeTextIsToldByItsFirstBytePastAscii) {
  const std::string ascii(std::size_t{40} << 20, 'a');
  EXPECT_FALSE(DecodeBareUtf8(ascii).has_value());
  for (const std::size_t at : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1,
                               std::size_t{20} << 20, ascii.size() - 3}) {
    SCOPED_TRACE(at);
    std::string utf8 = ascii;
    utf8.replace(at, 3, "東");
    const std::optional<DecodedSource> decoded = DecodeBareUtf8(utf8);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::string_view(decoded->bytes.data() + at, 2), Sjis("東"));
    std::string cp932 = ascii;
    cp932.replace(at, 2, Sjis("東"));
    EXPECT_FALSE(DecodeBareUtf8(cp932).has_value());
    // UTF-8 after the first byte past ASCII, which is CP932, tells nothing.
    if (const std::size_t later = at + (std::size_t{5} << 20); later < cp932.size()) {
      cp932.replace(later, 3, "東");
      EXPECT_FALSE(DecodeBareUtf8(cp932).has_value());
    }
  }
}

// Generated texts of every UTF-8 form, each decoded character by character
// with the general decoder beside the decoder's own loops: runs of ASCII
// and three-byte forms (decoded 64 bytes at a time) broken by the forms
// those runs leave to the general decoder, anywhere in a block.
TEST(DecodeSource, EveryFormGivesWhatOneCharacterAtATimeGives) {
  const std::vector<std::string> pieces = {
      "a", ",", "\r\n", "\0", "東", "ｱ", "〓", "é", "😀", "\xEF\xBF\xBF",
      "\xE0\xA4\x85",  // a three-byte form led by E0
      "\xE0\x80\x80",  // overlong
      "\xED\x9F\xBF",  // led by ED, below the surrogates
      "\xED\xA0\x80",  // a surrogate
      "\xFF", "\xE6\x9D", "\x80"};
  for (const InstructionSet set : {InstructionSet::kAvx512, InstructionSet::kScalar}) {
    if (!UseInstructions(set)) continue;  // a build or processor without them
    SCOPED_TRACE(set == InstructionSet::kAvx512 ? "AVX-512" : "scalar");
    std::uint32_t seed = 2024;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 16;
    };
    for (int round = 0; round < 300; ++round) {
      std::string text;
      const bool japanese_only = round % 3 == 0;  // long runs the blocks take
      while (text.size() < 600 + next() % 600) {
        const std::size_t kind = next() % (japanese_only ? 6 : pieces.size());
        text += kind < 2 ? std::string(next() % 40, 'x') : pieces[kind];
      }
      DecodeMarks want_marks;
      std::string want;
      for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> c = DecodeUtf8(text, &i);
        if (c && *c < 0x80) {
          want += static_cast<char>(*c);
          continue;
        }
        if (c) want_marks.multi_byte = true;
        if (!c) want_marks.not_utf8 = true;
        if (c && AppendCp932(*c, want)) continue;
        if (want_marks.first.size() < kFirstShownCount) {
          want_marks.first.push_back({want.size(), c.value_or(0xFFFD)});
        }
        ++want_marks.count;
        want += "\x81\xAC";
      }
      SCOPED_TRACE(round);
      const DecodedSource got = DecodeSource(text, SourceEncoding::kUtf8);
      EXPECT_TRUE(Text(got) == want);
      EXPECT_EQ(got.substitution_count, want_marks.count);
      EXPECT_EQ(got.first_substitutions, want_marks.first);
      const std::optional<DecodedSource> bare = DecodeBareUtf8(text);
      EXPECT_EQ(bare.has_value(), !want_marks.not_utf8 && want_marks.multi_byte);
      if (bare) {
        EXPECT_TRUE(Text(*bare) == want);
      }
    }
    UseInstructions(InstructionSet::kWidest);
  }
}

// A large text is decoded in parts on several threads: the parts begin
// where nothing before them pairs with what follows, also inside long runs
// of non-ASCII text and of surrogate pairs, and the bytes and the
// substitutions are those of one stretch.
TEST(DecodeSource, ALargeTextInPartsGivesWhatOneStretchGives) {
  std::string utf8;
  // Runs of uneven lengths, so that no part is cut where a run begins.
  for (int round = 0; utf8.size() < (std::size_t{24} << 20); ++round) {
    utf8 += "山田太郎,東京都千代田区丸の内一丁目,";
    for (int i = 0; i < 2000 + round % 13; ++i) utf8 += i % 500 == 0 ? "😀" : "𠮷";
    utf8 += "\r\n";
    for (int i = 0; i < 3000 + round % 7; ++i) utf8 += "東";
  }
  struct Form {
    const char* what;
    std::string text;
    SourceEncoding encoding;
    bool utf16, big_endian;
  };
  const Form forms[] = {
      {"UTF-8", utf8 + "\xE3\x81", SourceEncoding::kUtf8, false, false},
      {"UTF-16LE", Utf16(utf8, false) + "\x01\xD8", SourceEncoding::kUtf16Le, true, false},
      {"UTF-16BE", Utf16(utf8, true) + "x", SourceEncoding::kUtf16Be, true, true},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    std::size_t count = 0;
    std::vector<Substitution> first;
    const std::string want = InOneStretch(form.text, form.utf16, form.big_endian, &count, &first);
    const DecodedSource got = DecodeSource(form.text, form.encoding);
    EXPECT_TRUE(Text(got) == want);
    EXPECT_EQ(got.substitution_count, count);
    EXPECT_EQ(got.first_substitutions, first);
    EXPECT_GT(count, 1000u);
  }
  // Bare UTF-8 that is not, far into the text: nothing.
  std::string broken = utf8;
  broken[broken.size() - 100] = '\xFF';
  EXPECT_FALSE(DecodeBareUtf8(broken).has_value());
  EXPECT_TRUE(DecodeBareUtf8(utf8).has_value());
}

// The line starts of a large text are found while it is decoded, piece by
// piece: a piece may end between a CR and its LF or inside a quoted value,
// and the records and the answer about quoted line breaks are those of the
// decoded text indexed whole.
TEST(DecodeSource, TheLineStartsFoundWhileDecodingAreTheTextsOwn) {
  const std::string_view lines[] = {"東京,\"a\"\"b\",x\r\n", "c\r", "\n", "d,e\n",
                                    "\"引用\",\r\n", "ｱ\r\r\n"};
  std::string even;
  for (std::size_t n = 0; even.size() < (std::size_t{20} << 20); ++n) {
    even += std::string(n % 17, 'v');  // so that the pieces end anywhere
    even += lines[n % std::size(lines)];
  }
  std::string odd = even;
  odd.insert(odd.size() / 2 + odd.substr(odd.size() / 2).find('\n') + 1, "\"open\r\n");
  for (const std::string* text : {&even, &odd}) {
    SCOPED_TRACE(text == &even ? "no quoted line break" : "a quoted line break");
    DecodedSource decoded = DecodeSource(*text, SourceEncoding::kUtf8);
    const SourceLines want =
        SourceLines::FromBytes(std::string_view(decoded.bytes.data(), decoded.bytes.size()));
    ASSERT_TRUE(decoded.lines.has_value());
    const SourceLines got =
        SourceLines::FromScan(std::move(decoded.bytes), std::move(*decoded.lines));
    EXPECT_EQ(got.quoted_line_break(), text == &odd);
    EXPECT_EQ(got.quoted_line_break(), want.quoted_line_break());
    ASSERT_EQ(got.count(), want.count());
    std::size_t differ = 0;
    for (std::size_t i = 1; i <= got.count() && differ == 0; ++i) {
      if (got[i] != want[i]) differ = i;
    }
    EXPECT_EQ(differ, 0u);
  }
}

// The surveys that keep a Unicode source as read count what the whole text
// decoded substitutes, with each set of instructions, in a small text and a
// large one taken in pieces: characters CP932 holds and lacks among the
// three-byte forms counted without decoding, the forms decoded one by one
// (two and four bytes, E0 and ED leads), bytes that are no UTF-8, units
// without their pair.
TEST(SurveyUtf8, CountsWhatTheWholeTextDecodedSubstitutes) {
  const char* const pieces[] = {"東",     "あ",  "ｱ",  "丂", "㐀", "ゔ", "갑", "a,b",
                                "\r\n",   "\"",  "é",  "😀", "ࠀ",  "\xED\x9F\xBF"};
  std::mt19937 random(7);
  const auto text_of = [&](std::size_t size, bool broken) {
    std::string text;
    while (text.size() < size) {
      // Runs of one kind, so that whole blocks of three-byte forms come.
      const char* piece = pieces[random() % std::size(pieces)];
      for (unsigned n = random() % 40; n > 0; --n) text += piece;
      if (broken && random() % 50 == 0) text += "\xE3\x81";
    }
    return text;
  };
  const std::string small = text_of(5000, false);
  const std::string large = text_of(std::size_t{12} << 20, false);
  const std::string broken = text_of(std::size_t{12} << 20, true);
  for (const InstructionSet set : {InstructionSet::kAvx512, InstructionSet::kScalar}) {
    if (!UseInstructions(set)) continue;  // a build or processor without them
    SCOPED_TRACE(set == InstructionSet::kAvx512 ? "AVX-512" : "scalar");
    for (const std::string* text : {&small, &large, &broken}) {
      const DecodedSource decoded = DecodeSource(*text, SourceEncoding::kUtf8);
      const Utf8Survey survey = SurveyUtf8(*text);
      EXPECT_GT(decoded.substitution_count, 100u);
      EXPECT_EQ(survey.substitution_count, decoded.substitution_count);
      EXPECT_EQ(SurveyBareUtf8(*text).has_value(), text != &broken);
      if (text != &broken) {
        EXPECT_EQ(SurveyBareUtf8(*text)->substitution_count, decoded.substitution_count);
      }
      if (text == &broken) continue;  // no UTF-16 form
      for (const bool big_endian : {false, true}) {
        const std::string utf16 = Utf16(*text, big_endian);
        const SourceEncoding encoding =
            big_endian ? SourceEncoding::kUtf16Be : SourceEncoding::kUtf16Le;
        EXPECT_EQ(SurveyUtf16(utf16, big_endian).substitution_count,
                  DecodeSource(utf16, encoding).substitution_count);
      }
    }
    UseInstructions(InstructionSet::kWidest);
  }
}

}  // namespace
}  // namespace mirn
