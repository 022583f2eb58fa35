// Output to a terminal whose colour a stop resets: once the process goes on,
// the terminal shows what it would have shown without the stop.
#pragma once

#include <cstddef>
#include <string>

#include "terminal/output.h"

namespace pelmar {

// Sets the colour in effect again after each stop, before anything else, and
// never lets a write end inside an escape sequence, since the reset after it
// would cut the sequence short: an open sequence at the end of a Write waits
// for the next, and after a stop that cut one, writing goes on from its ESC.
// Every sequence the tool writes is an SGR, ESC '[' parameters and 'm'.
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
  bool WriteAll(const std::string& text);
  bool Failed();

  std::string text_;    // bytes not yet written, or written before a stop cut them
  std::string colour_;  // the last SGR sequence written
  unsigned long stops_seen_ = 0;
  bool started_ = false;
};

}  // namespace pelmar
