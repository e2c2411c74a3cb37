#include "cli/convert_command.h"

#include <optional>

#include "cli/stream_desktop.h"
#include "core/fixed_texts.h"
#include "core/item_lists.h"
#include "core/item_texts.h"
#include "core/read_source_file.h"
#include "core/shared_data.h"
#include "core/write_dest_file.h"

namespace mirn {
namespace {

constexpr const char* kUsage =
    "usage: mirn-convert [--tab] [--columns LIST] SOURCE DEST\n"
    "\n"
    "Converts SOURCE (CP932, comma- or TAB-separated) into DEST, one line per\n"
    "record, every value in double quotes, separated by commas, CR LF line ends.\n"
    "DEST is replaced without a question.\n"
    "\n"
    "  --tab           the source is TAB-separated (without it: comma-separated,\n"
    "                  and a line holding a TAB is split at TABs)\n"
    "  --columns LIST  the destination items in order, comma-separated: a source\n"
    "                  column number (1-99) or - for an item without source,\n"
    "                  e.g. 3,1,-,2; default: one item per field of record 1\n"
    "  --help          show this text\n"
    "\n"
    "Exit status: 0 without errors, 1 when an error was reported (the file is\n"
    "still written as far as it could be), 2 for a wrong command line.\n";

// One destination item of --columns: a column, or none for "-".
using ColumnChoice = std::optional<std::size_t>;

std::optional<std::vector<ColumnChoice>> ParseColumns(const std::string& list) {
  std::vector<ColumnChoice> columns;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    if (item == "-") {
      columns.push_back(std::nullopt);
    } else {
      if (item.empty() || item.size() > 2 ||
          item.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
      }
      const std::size_t column = std::stoul(item);
      if (column < 1) return std::nullopt;
      columns.push_back(column);
    }
    start = comma + 1;
  }
  return columns;
}

struct Options {
  bool tab = false;
  std::optional<std::vector<ColumnChoice>> columns;
  std::vector<std::string> files;
};

// Returns false (with a reason in *error, empty for --help) on a wrong command line.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      error->clear();
      return false;
    } else if (arg == "--tab") {
      options->tab = true;
    } else if (arg == "--columns") {
      if (i + 1 >= args.size()) {
        *error = "--columns needs a list";
        return false;
      }
      options->columns = ParseColumns(args[++i]);
      if (!options->columns) {
        *error = "--columns: not a list of columns 1-99 or -: " + args[i];
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      *error = "unknown option: " + arg;
      return false;
    } else {
      if (arg == "--") {
        options->files.insert(options->files.end(), args.begin() + i + 1, args.end());
        break;
      }
      options->files.push_back(arg);
    }
  }
  if (options->files.size() != 2) {
    *error = "give a SOURCE and a DEST";
    return false;
  }
  return true;
}

// The destination items as the field assignment window holds them.
void BuildItems(const Options& options, const TextList& fields, TextList& items) {
  if (!options.columns) {
    FillItemList(fields, items);
    return;
  }
  items.Clear();
  std::size_t i = 0;
  for (const ColumnChoice& column : *options.columns) {
    ++i;
    if (!column) {
      items.Append(UnassignedItemText(InitialItemName(i)));
      continue;
    }
    const std::string value =
        *column <= fields.Count() ? std::string(SourceItemValue(fields.Text(*column - 1))) : "";
    items.Append(DestItemText(InitialItemName(i), *column, value));
  }
  items.Append(std::string(kEndMarker));
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  if (!ParseOptions(args, &options, &error)) {
    if (error.empty()) {
      out << kUsage;
      return kExitOk;
    }
    err << "mirn-convert: " << error << "\n" << kUsage;
    return kExitUsage;
  }

  StreamDesktop desktop(err);
  SharedData data;
  data.ConvMode = options.tab ? kTabMode : kCommaMode;
  data.SrcFileName = options.files[0];
  data.DstFileName = options.files[1];
  if (!ReadSourceFile(data, data.SrcFileName, desktop)) return kExitFailed;

  VectorTextList fields(VectorTextList::Selection::kSingle);
  VectorTextList items;
  if (data.SrcLineCount() > 0) {
    ShowRecord(data, 1, fields);
  } else {
    fields.Append(std::string(kNoSourceEntry));
  }
  BuildItems(options, fields, items);
  const WriteReport report = WriteDestFile(data, items, data.DstFileName, desktop);
  return report.ok() ? kExitOk : kExitFailed;
}

}  // namespace mirn
