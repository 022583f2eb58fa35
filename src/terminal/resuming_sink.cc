#include "terminal/resuming_sink.h"

#include <string_view>

namespace pelmar {
namespace {

constexpr std::string_view kInSequence = "[0123456789;";

// The length of text's first bytes that end with no escape sequence open:
// all of it, or up to the ESC of a sequence that it cuts short.
size_t CompleteLength(std::string_view text) {
  const size_t esc = text.rfind('\x1b');
  if (esc == std::string_view::npos) return text.size();
  return text.find_first_not_of(kInSequence, esc + 1) == std::string_view::npos ? esc : text.size();
}

// The last whole SGR sequence in text, or "".
std::string_view LastSgr(std::string_view text) {
  for (size_t end = text.size(); end > 0;) {
    const size_t esc = text.rfind('\x1b', end - 1);
    if (esc == std::string_view::npos) break;
    const size_t final_byte = text.find_first_not_of(kInSequence, esc + 1);
    if (final_byte < end && text[final_byte] == 'm') {
      return text.substr(esc, final_byte + 1 - esc);
    }
    end = esc;
  }
  return {};
}

}  // namespace

bool ResumingSink::Write(const char* data, size_t n) {
  text_.append(data, n);
  return Send(CompleteLength(text_));
}

void ResumingSink::Finish() {
  if (!text_.empty()) Send(text_.size());  // a sequence the run left open
}

bool ResumingSink::Send(size_t n) {
  if (!started_) {
    started_ = true;
    stops_seen_ = Stops();
  }
  size_t done = 0;
  size_t restart = 0;  // where to go on from after a stop
  while (done < n || stops_seen_ != Stops()) {
    if (stops_seen_ != Stops()) {
      stops_seen_ = Stops();
      done = restart;
      if (!WriteAll(colour_)) return Failed();
      continue;
    }
    const WriteResult written = WriteSome(text_.data() + done, n - done);
    if (written.status == WriteStatus::kInterrupted) continue;
    if (written.status != WriteStatus::kWritten || written.count == 0) return Failed();
    const std::string_view sent(text_.data(), done + written.count);
    const std::string_view colour = LastSgr(sent);
    if (!colour.empty()) colour_ = colour;
    restart = CompleteLength(sent);
    done = sent.size();
  }
  text_.erase(0, n);
  return true;
}

// Stops at a stop, which Send's loop sees: the rest would follow the reset
// and show as text, so the loop writes it all again.
bool ResumingSink::WriteAll(const std::string& text) {
  for (size_t done = 0; done < text.size() && stops_seen_ == Stops();) {
    const WriteResult written = WriteSome(text.data() + done, text.size() - done);
    if (written.status == WriteStatus::kInterrupted) continue;
    if (written.status != WriteStatus::kWritten || written.count == 0) return false;
    done += written.count;
  }
  return true;
}

bool ResumingSink::Failed() {
  text_.clear();  // nothing more is written
  return false;
}

}  // namespace pelmar
