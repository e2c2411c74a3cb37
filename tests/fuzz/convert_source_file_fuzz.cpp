// The conversion straight from a file against the conversion of its records
// held whole: for random bytes, random columns, blocks of 1 to 64 bytes and 1
// to 4 threads, under either rules, the same bytes, the same report and the same last record,
// wherever the blocks cut the lines (between CR and LF, in quotes, in a
// double-byte character, before a final 0x1A).
#include <optional>
#include <string>
#include <vector>

#include "core/convert/convert_records.h"
#include "core/convert/convert_source_file.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/source_lines.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/string_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t flags = input.Byte();
  const char separator = (flags & 1) ? '\t' : ',';
  // The spreadsheet rules: records joined over the line ends inside quotes.
  const mirn::SourceRules rules = (flags & 2) ? mirn::SourceRules::kSheet : mirn::SourceRules::kMirn;
  const std::size_t block_bytes = 1 + input.Byte() % 64;
  const std::size_t threads = 1 + input.Byte() % 4;
  std::vector<std::optional<std::size_t>> columns;
  for (std::size_t k = input.Byte() % 8, j = 0; j < k; ++j) {
    const std::size_t c = input.Byte() % 20;  // 0 an item without source
    columns.push_back(c == 0 ? std::nullopt : std::optional<std::size_t>(c));
  }
  const mirn::ColumnPlan plan = mirn::PlanFromColumns(columns);
  const std::string file(input.Rest());

  mirn::ByteBuffer held(file.begin(), file.end());
  std::size_t joined = 0;
  if (rules == mirn::SourceRules::kSheet) joined = mirn::JoinSheetRecords(held, separator);
  const mirn::SourceLines lines = mirn::SourceLines::FromBytes(std::move(held));
  mirn::testing::StringSink whole;
  mirn::ConvertOptions one_thread;
  one_thread.threads = 1;
  one_thread.rules = rules;
  const mirn::ConvertReport want = mirn::ConvertRecords(lines, separator, plan, whole, one_thread);

  mirn::testing::MemoryFileStore store;
  store.files["/source"] = file;
  mirn::FileHandle handle = -1;
  FUZZ_CHECK(store.OpenForReading("/source", true, &handle) == 0);
  mirn::testing::StringSink streamed;
  mirn::FileConvertOptions options;
  options.block_bytes = block_bytes;
  options.threads = threads;
  options.rules = rules;
  const mirn::FileConvertReport got =
      mirn::ConvertSourceFile(store, handle, file.size(), separator, plan, streamed, options);

  FUZZ_CHECK(got.ok());
  FUZZ_CHECK(streamed.bytes_ == whole.bytes_);
  FUZZ_CHECK(got.converted.records_done == want.records_done);
  FUZZ_CHECK(got.converted.missing_values == want.missing_values);
  FUZZ_CHECK(got.converted.short_records == want.short_records);
  FUZZ_CHECK(got.converted.first_missing.record == want.first_missing.record);
  FUZZ_CHECK(got.converted.first_missing.column == want.first_missing.column);
  FUZZ_CHECK(got.converted.last_missing.record == want.last_missing.record);
  FUZZ_CHECK(got.converted.last_missing.column == want.last_missing.column);
  const std::string last = lines.count() > 0 ? std::string(lines[lines.count()]) : std::string();
  FUZZ_CHECK(got.last_record == last);
  FUZZ_CHECK(got.joined_records == joined);
  return 0;
}
