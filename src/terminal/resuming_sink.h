// Output to a terminal whose colour a stop resets: once the process goes on,
// the terminal shows what it would have shown without the stop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/output.h"

namespace pelmar {

// Begins each write call with the look in effect (the SGR sequences written
// since the last that resets), so that a stop that lands anywhere, inside a
// write call too, before or after its bytes have gone, leaves the terminal
// showing what it shows without the stop. A write never ends inside an
// escape sequence, since the reset after it would cut the sequence short: an
// open sequence at the end of a Write waits for the next. Every sequence the
// tool writes is an SGR, ESC '[' parameters and 'm'.
//
// A terminal that takes only part of a call's look, or only part of the
// sequence a call begins with, is given the rest next without the look
// again, so that every call moves on; after a stop that the count shows,
// the call begins with the whole look again.
class ResumingSink : public ByteSink {
 public:
  bool Write(const char* data, size_t n) final;

 protected:
  // Writes at most n bytes, as StreamSink's does.
  virtual WriteResult WriteSome(const char* data, size_t n) = 0;
  // How many stops the process has made; it grows once the process goes on.
  virtual unsigned long Stops() const = 0;
  // Writes what is held back; a derived sink's destructor calls it.
  void Finish();

 private:
  // Writes text_'s first n bytes and drops them from text_.
  bool Send(size_t n);
  // Takes the SGR sequences of sent, whole ones, into look_.
  void FollowLook(std::string_view sent);
  bool Failed();

  std::string text_;  // bytes not yet written, or written before a stop cut them
  std::string look_;  // the SGR sequences since the last that resets: the look in effect
  std::string call_;  // a call's bytes
  unsigned long stops_seen_ = 0;
  bool started_ = false;
};

}  // namespace pelmar
