#pragma once
// Bytes handed on piece by piece as they are made, so that a large file is written while it is
// made instead of first being made whole in memory.
#include <cstddef>
#include <functional>
#include <vector>

class ofByteSink {
public:
  virtual void write(const unsigned char* data, std::size_t size) = 0;

protected:
  ~ofByteSink() = default;
};

// What a file holds, made on request into a sink; asked again, it makes the same bytes.
using ofFileContent = std::function<void(ofByteSink&)>;

// The content of a file whose bytes are all at hand; `bytes` must outlive it.
inline ofFileContent ofContentOf(const std::vector<unsigned char>& bytes) {
  return [&bytes](ofByteSink& out) { out.write(bytes.data(), bytes.size()); };
}

// Keeps everything it is given.
class ofByteBuffer final : public ofByteSink {
public:
  void write(const unsigned char* data, std::size_t size) override { bytes.insert(bytes.end(), data, data + size); }

  std::vector<unsigned char> bytes;
};

// Counts what it is given and keeps nothing.
class ofByteCounter final : public ofByteSink {
public:
  void write(const unsigned char*, std::size_t size) override { count += size; }

  std::size_t count = 0;
};
