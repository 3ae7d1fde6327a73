/*
 * Gathers the pieces of a file in a 64 KiB buffer and hands them to writeAll_ as large writes.
 * Once a write fails, error_ keeps its text and later pieces are dropped. ofWriteContent runs the
 * content through one sink and runs end even when the content throws.
 */
#include "ofBufferedFileSink.h"

#include <utility>

namespace {

// Large enough that a file of many small pieces costs few system calls, small enough to stay
// in the cache.
constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

ofBufferedFileSink::ofBufferedFileSink(WriteAll writeAll) : writeAll_(std::move(writeAll)) {
  buffer_.reserve(kBufferBytes);
}

void ofBufferedFileSink::write(const unsigned char* data, std::size_t size) {
  if (!error_.empty()) return;
  // With 60000 bytes gathered, a 10000-byte piece would pass 65536, so the gathered bytes go out
  // first and the file keeps its order.
  if (buffer_.size() + size > kBufferBytes) flush();
  if (size >= kBufferBytes) {
    if (error_.empty()) error_ = writeAll_(data, size);
    return;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

void ofBufferedFileSink::flush() {
  if (error_.empty() && !buffer_.empty()) error_ = writeAll_(buffer_.data(), buffer_.size());
  buffer_.clear();
}

std::string ofBufferedFileSink::finish() {
  flush();
  return error_;
}

std::string ofWriteContent(const ofFileContent& content, const ofBufferedFileSink::WriteAll& writeAll,
                           const std::function<std::string(bool written)>& end) {
  std::string error;
  try {
    ofBufferedFileSink sink(writeAll);
    content(sink);
    error = sink.finish();
  } catch (...) {
    end(false);
    throw;
  }
  const std::string ending = end(error.empty());
  // A write failure outranks end's error, though end has still run.
  return error.empty() ? ending : error;
}
