/*
 * Converts a source in blocks of consecutive records that may be filled on several threads.
 * LayoutOf sizes the blocks, a LinesFiller converts the records of one block, and the blocks reach
 * the sink and MergeBlock in source order. That order matters, since the merged report's running
 * record count turns numbers counted within a block into numbers of the whole source.
 */
#include "core/convert/convert_records.h"

#include <algorithm>
#include <memory>

#include "core/convert/ordered_blocks.h"
#include "core/platform/usable_cores.h"

namespace mirn {
namespace {

// About this many source bytes make one block: large enough that handing a
// block on costs nothing against converting it, small enough that a few
// blocks per thread stay in the cache and in little memory.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// Below this a source is converted on the calling thread alone.
constexpr std::size_t kParallelBytes = std::size_t{2} << 20;

// The blocks of a source: `per_block` records each, the last one shorter.
struct BlockLayout {
  std::size_t records = 0;
  std::size_t per_block = 1;
  std::size_t count() const { return (records + per_block - 1) / per_block; }
  // Record numbers start at 1 and both ends are included: with per_block 2621 and 10000 records,
  // block 3 holds 7864 to 10000.
  std::size_t first(std::size_t b) const { return b * per_block + 1; }
  std::size_t last(std::size_t b) const { return std::min(records, (b + 1) * per_block); }
};

BlockLayout LayoutOf(const SourceLines& lines) {
  BlockLayout layout;
  layout.records = lines.count();
  const std::size_t bytes = std::max<std::size_t>(1, lines.byte_count());
  // Uses the average record size: 10000 records in 1000000 bytes give 2621 per block. Records
  // averaging more than a block would give 0, hence the minimum of 1, which count() divides by.
  layout.per_block = std::max<std::size_t>(1, kBlockBytes * layout.records / bytes);
  return layout;
}

class LinesFiller : public BlockFiller {
 public:
  LinesFiller(const SourceLines& lines, const BlockLayout& layout, char separator,
              const ColumnPlan& plan, SourceRules rules)
      : lines_(lines), layout_(layout), converter_(separator, plan, rules) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    converter_.Start(block);
    for (std::size_t r = layout_.first(index); r <= layout_.last(index); ++r) {
      converter_.Add(lines_.Record(r, decoded_));
    }
    converter_.Finish(block);
  }

 private:
  const SourceLines& lines_;
  const BlockLayout& layout_;
  RecordConverter converter_;
  std::string decoded_;  // a record of a UTF-8 source
};

}  // namespace

// Expects blocks in source order: after 2621 merged records, record 5 of the next block becomes
// 2626. Record 0 means none was found.
void MergeBlock(const ConvertedBlock& block, ConvertReport& report) {
  const std::size_t base = report.records_done;
  const BlockReport& found = block.report;
  report.missing_values += found.missing_values;
  report.short_records += found.short_records;
  if (report.first_missing.record == 0 && found.first_missing.record != 0) {
    report.first_missing = {base + found.first_missing.record, found.first_missing.column};
  }
  if (found.last_missing.record != 0) {
    report.last_missing = {base + found.last_missing.record, found.last_missing.column};
  }
  // Tested before the count below grows; otherwise the first place would never be taken.
  if (report.odd_quote_records == 0 && found.odd_quote_records > 0) {
    report.first_odd_quote = base + found.first_odd_quote;
  }
  report.odd_quote_records += found.odd_quote_records;
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    const LimitPlaces& block_places = found.kind_limits[limit];
    LimitPlaces& places = report.kind_limits[limit];
    if (places.count == 0 && block_places.count > 0) {
      places.first = {base + block_places.first.record, block_places.first.column};
    }
    places.count += block_places.count;
  }
  report.records_done += block.records;
}

ConvertReport ConvertRecords(const SourceLines& lines, char separator, const ColumnPlan& plan,
                             ByteSink& sink, const ConvertOptions& options) {
  const BlockLayout layout = LayoutOf(lines);
  std::size_t threads = options.threads > 0 ? options.threads : UsableCores();
  if (lines.byte_count() < kParallelBytes) threads = 1;
  threads = std::min(threads, layout.count());

  ConvertReport report;
  // Each filler has its own converter and decoding buffer, as both change while records are
  // converted.
  report.threads = FillBlocksInOrder(
      layout.count(), {threads, false},
      [&] { return std::make_unique<LinesFiller>(lines, layout, separator, plan, options.rules); },
      [&](const ConvertedBlock& block) {
        sink.Append(std::string_view(block.bytes.data(), block.used));
        MergeBlock(block, report);
        // The block is already in the sink and counted here, so a stop leaves its bytes there, and
        // even a stop after the last block sets stopped.
        if (options.progress && !options.progress(report.records_done)) {
          report.stopped = true;
          return false;
        }
        return true;
      });
  return report;
}

}  // namespace mirn
