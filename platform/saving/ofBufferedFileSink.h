#pragma once
// Any thread; one sink on one thread at a time (the thread that saves the file).
// The sink a file is written through: small pieces are gathered into large writes, and after
// the first failed write nothing more is written and its error is kept.
#include <functional>
#include <string>
#include <vector>

#include "ofByteSink.h"

class ofBufferedFileSink final : public ofByteSink {
public:
  // Writes all of its bytes to the file; returns the system's error text, empty on success.
  using WriteAll = std::function<std::string(const unsigned char* data, std::size_t size)>;

  explicit ofBufferedFileSink(WriteAll writeAll);

  void write(const unsigned char* data, std::size_t size) override;
  // Writes what is gathered. Returns the first failure's error text, empty when all was written.
  std::string finish();

private:
  void flush();

  WriteAll writeAll_;
  std::vector<unsigned char> buffer_;
  std::string error_;
};

// Writes `content` to an open file through an ofBufferedFileSink, then ends the file with
// `end(written)`, which flushes it to the disk when `written` and closes it, returning the
// system's error text. `end` runs also when making the content throws, and the exception goes
// on. Returns the first error's text, empty when all went well.
std::string ofWriteContent(const ofFileContent& content, const ofBufferedFileSink::WriteAll& writeAll,
                           const std::function<std::string(bool written)>& end);
