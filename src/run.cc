#include "run.h"

#include "build_banner.h"
#include "command_line.h"
#include "container/reader.h"
#include "entry_report.h"

namespace pelmar {
namespace {

constexpr std::string_view kUnexpectedEnd = "pelmar: unexpected end of file\n";

int Finish(Output& out, int status) { return out.Flush() ? status : 1; }

int NoFileName(Output& out) {
  out.Write(BuildBanner());
  out.Write(" please specify filename.\n");
  return Finish(out, 1);
}

// Walks the directory from offset; returns false when the directory, a name or
// a data block ran past the end of the source.
bool Walk(ByteSource& source, uint64_t offset, bool list_mode, const RunOptions& options,
          Output& out) {
  EntryReporter reporter(source, out, options.names);
  DirectoryReader directory(source, offset);
  bool complete = true;
  for (uint32_t count = 0; out.ok(); ++count) {
    DirectoryEntry entry;
    const EntryStatus status = directory.Next(&entry);
    if (status == EntryStatus::kEnd) break;
    if (status == EntryStatus::kTruncated) return false;
    const bool entry_complete =
        list_mode ? reporter.ListName(entry) : reporter.Report(entry, count);
    complete = complete && entry_complete;
  }
  return complete;
}

}  // namespace

int Run(const std::vector<std::string>& args, SourceOpener& opener, Output& out,
        const RunOptions& options) {
  if (args.empty()) return NoFileName(out);
  out.Write("*** Welcome to PELMAR ***\n");
  const CommandLine line = ParseCommandLine(args);
  for (int i = 0; i < line.list_marks; ++i) out.Write(">>Listmode\n");
  if (!line.file) return NoFileName(out);

  const std::unique_ptr<ByteSource> source = opener.Open(*line.file);
  if (!source) {
    out.Write("pelmar: Can't open file ");
    out.Write(*line.file);
    out.Put('\n');
    return Finish(out, 1);
  }

  const HeaderResult header = ReadHeader(*source);
  switch (header.status) {
    case HeaderStatus::kBadSignature:
      out.Write("pelmar: Incorrect sigunature\n");
      return Finish(out, 1);
    case HeaderStatus::kBadVersion:
      out.Write("pelmar: may be version incorrect\n");
      return Finish(out, 1);
    case HeaderStatus::kTruncated:
      out.Write(kUnexpectedEnd);
      return Finish(out, 1);
    case HeaderStatus::kOk:
      break;
  }
  out.Write("Seeking completed.\n");

  if (!Walk(*source, header.header.directory_offset, line.list_mode(), options, out)) {
    out.Write(kUnexpectedEnd);
    return Finish(out, 1);
  }
  return Finish(out, 0);
}

}  // namespace pelmar
