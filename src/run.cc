#include "run.h"

#include "build_banner.h"
#include "command_line.h"
#include "container/reader.h"
#include "entry_report.h"
#include "text/text_style.h"

namespace pelmar {
namespace {

constexpr std::string_view kUnexpectedEnd = "pelmar: unexpected end of file";

// Flushes out; returns the run's exit status: status, or 1 when the output
// failed.
int ExitStatus(Output& out, int status) { return out.Flush() ? status : 1; }

// Writes text, then name by the name rule, and a line end; with colour on,
// both in the given colour.
void PutLine(Output& out, const RunOptions& options, std::string_view colour, std::string_view text,
             std::string_view name = {}) {
  if (options.colour) out.Write(colour);
  out.Write(text);
  if (!name.empty()) WriteName(out, name, options.name_rule);
  if (options.colour) out.Write(sgr::kReset);
  out.Put('\n');
}

int Fail(Output& out, const RunOptions& options, std::string_view text,
         std::string_view name = {}) {
  PutLine(out, options, sgr::kRed, text, name);
  return ExitStatus(out, 1);
}

int NoFileName(Output& out, const RunOptions& options) {
  out.Write(BuildBanner());
  return Fail(out, options, " please specify filename.");
}

}  // namespace

int Run(const std::vector<std::string>& args, SourceOpener& opener, Output& out,
        const RunOptions& options) {
  if (args.empty()) return NoFileName(out, options);
  PutLine(out, options, sgr::kBold, "*** Welcome to PELMAR ***");
  const CommandLine line = ParseCommandLine(args);
  for (int i = 0; i < line.list_marks; ++i) out.Write(">>Listmode\n");
  if (!line.file) return NoFileName(out, options);

  const std::unique_ptr<ByteSource> source = opener.Open(*line.file);
  if (!source) return Fail(out, options, "pelmar: Can't open file ", *line.file);

  const HeaderResult header = ReadHeader(*source);
  switch (header.status) {
    case HeaderStatus::kBadSignature:
      return Fail(out, options, "pelmar: Incorrect sigunature");
    case HeaderStatus::kBadVersion:
      return Fail(out, options, "pelmar: may be version incorrect");
    case HeaderStatus::kTruncated:
      return Fail(out, options, kUnexpectedEnd);
    case HeaderStatus::kOk:
      break;
  }
  out.Write("Seeking completed.\n");

  EntryReporter reporter(*source, out, options.row_writer, options.name_rule,
                         options.colour ? TextStyle::kColoured : TextStyle::kPlain);
  if (!reporter.Walk(header.header.directory_offset,
                     line.list_mode() ? WalkMode::kList : WalkMode::kFull)) {
    return Fail(out, options, kUnexpectedEnd);
  }
  return ExitStatus(out, 0);
}

}  // namespace pelmar
