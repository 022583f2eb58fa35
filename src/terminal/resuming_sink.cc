#include "terminal/resuming_sink.h"

#include <algorithm>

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

// Whether an SGR sequence's parameters (between '[' and 'm') hold a reset: an
// empty parameter or 0. What follows a reset in the sequence is its whole look.
bool HoldsReset(std::string_view parameters) {
  for (size_t start = 0;;) {
    const size_t end = std::min(parameters.find(';', start), parameters.size());
    if (parameters.substr(start, end - start).find_first_not_of('0') == std::string_view::npos) {
      return true;
    }
    if (end == parameters.size()) return false;
    start = end + 1;
  }
}

}  // namespace

bool ResumingSink::Write(const char* data, size_t n) {
  text_.append(data, n);
  return Send(CompleteLength(text_));
}

void ResumingSink::Finish() {
  if (!text_.empty()) Send(text_.size());  // a sequence the run left open
}

void ResumingSink::FollowLook(std::string_view sent) {
  for (size_t esc = sent.find('\x1b'); esc != std::string_view::npos;
       esc = sent.find('\x1b', esc + 1)) {
    const size_t final_byte = sent.find_first_not_of(kInSequence, esc + 1);
    if (final_byte == std::string_view::npos || sent[final_byte] != 'm' || sent[esc + 1] != '[') {
      continue;
    }
    const std::string_view sequence = sent.substr(esc, final_byte + 1 - esc);
    if (HoldsReset(sequence.substr(2, sequence.size() - 3))) look_.clear();
    // A reset alone leaves the default look, which needs no sequence.
    if (sequence.find_first_not_of("\x1b[0;m") != std::string_view::npos) look_ += sequence;
  }
}

bool ResumingSink::Send(size_t n) {
  if (!started_) {
    started_ = true;
    stops_seen_ = Stops();
  }
  size_t done = 0;       // text_'s bytes that the terminal has had
  size_t complete = 0;   // of them, those up to the end of the last whole sequence
  size_t look_sent = 0;  // of look_, by calls that took no more than part of it
  bool inside = false;   // the last call took part of a sequence and nothing more
  while (done < n) {
    if (stops_seen_ != Stops()) {  // the reset came: from the look and the last whole sequence
      stops_seen_ = Stops();
      look_sent = 0;
      inside = false;
    }
    const std::string_view lead =
        inside ? std::string_view() : std::string_view(look_).substr(look_sent);
    const size_t from = inside ? done : complete;
    call_.assign(lead);
    call_.append(text_, from, n - from);
    const WriteResult written = WriteSome(call_.data(), call_.size());
    if (written.status == WriteStatus::kInterrupted) continue;
    if (written.status != WriteStatus::kWritten || written.count == 0) return Failed();
    if (written.count <= lead.size()) {
      look_sent += written.count;
      continue;
    }
    look_sent = 0;
    done = from + (written.count - lead.size());
    const size_t now_complete = CompleteLength(std::string_view(text_).substr(0, done));
    FollowLook(std::string_view(text_).substr(complete, now_complete - complete));
    inside = now_complete == complete;
    complete = now_complete;
  }
  text_.erase(0, n);
  return true;
}

bool ResumingSink::Failed() {
  text_.clear();  // nothing more is written
  return false;
}

}  // namespace pelmar
