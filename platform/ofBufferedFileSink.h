#pragma once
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
