// Our PNG snapshot encoder side by side with FreeImage's default PNG save, on the same line
// drawings at 1920x1080 and 3840x2160: median time of several runs and file size.
// `--sweep` also measures the candidate encoder settings the defaults were chosen from.
#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lineDrawing.h"
#include "ofFileSaving.h"
#include "ofPngEncoder.h"
#include "percentiles.h"

namespace {

// Each row is timed over this many runs and reports their median and minimum.
constexpr int kRuns = 9;
// A fixed seed: each size gets the same drawing in every run of the benchmark.
constexpr unsigned kSeed = 20240611;

struct Measurement {
  double medianMs;
  double minMs;
  long bytes;
};

// Runs `save` kRuns times; it returns the size of the file or buffer it produced.
Measurement measure(const std::function<long()>& save) {
  std::vector<double> times;
  long bytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // Only the last run's size is kept; a save that failed reports -1.
    bytes = save();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  const Distribution d = distributionOf(std::move(times));
  return {d.p50, d.min, bytes};
}

// Returns -1 when the file cannot be opened; the size comes from seeking to the end.
long fileSize(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

// FreeImage keeps 24-bit rows bottom-up in its own byte order; filling it is not timed, as
// the program being compared would have its image ready before saving.
FIBITMAP* toFreeImage(const std::vector<unsigned char>& bgra, int width, int height) {
  // 24 bits per pixel drops alpha; white paper and black ink look the same without it.
  FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(dib, height - 1 - y);
    const unsigned char* source = &bgra[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {
      // FI_RGBA_* give each channel's byte position in FreeImage's order, so the copy holds on
      // either byte order.
      line[x * 3 + FI_RGBA_RED] = source[x * 4 + 2];
      line[x * 3 + FI_RGBA_GREEN] = source[x * 4 + 1];
      line[x * 3 + FI_RGBA_BLUE] = source[x * 4 + 0];
    }
  }
  return dib;
}

long encodeToFile(const std::vector<unsigned char>& bgra, int width, int height, const ofPngSettings& settings,
                  const std::string& path) {
  const ofPngEncoding encoding = ofEncodePng(bgra.data(), width, height, settings);
  if (!encoding.ok) return -1;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return -1;
  const size_t written = std::fwrite(encoding.png.data(), 1, encoding.png.size(), file);
  // A short write or a failed close gives -1, which shows up as a negative size in the table.
  return std::fclose(file) == 0 && written == encoding.png.size() ? static_cast<long>(written) : -1;
}

const char* filterName(ofPngFilter filter) {
  switch (filter) {
    case ofPngFilter::none: return "none";
    case ofPngFilter::sub: return "sub";
    case ofPngFilter::up: return "up";
    case ofPngFilter::average: return "average";
    case ofPngFilter::paeth: return "paeth";
    case ofPngFilter::adaptive: return "adaptive";
  }
  return "?";
}

const char* strategyName(ofPngStrategy strategy) {
  switch (strategy) {
    // The standard strategy is printed as "default".
    case ofPngStrategy::standard: return "default";
    case ofPngStrategy::filtered: return "filtered";
    case ofPngStrategy::rle: return "rle";
    case ofPngStrategy::huffmanOnly: return "huffman";
  }
  return "?";
}

std::string describe(const ofPngSettings& settings) {
  return "level " + std::to_string(settings.compressionLevel) + ", filter " + filterName(settings.filter) +
         ", " + strategyName(settings.strategy);
}

void printRow(const char* size, const std::string& what, const Measurement& m, const Measurement& reference) {
  // Speed-up is reference median over this median: FreeImage at 200 ms against ours at 50 ms
  // prints 4.00x. Size/FI divides the byte counts in the same order.
  std::printf("%-10s %-46s %9.1f %9.1f %10ld %7.2fx %7.2f\n", size, what.c_str(), m.medianMs, m.minMs, m.bytes,
              reference.medianMs / m.medianMs, static_cast<double>(m.bytes) / static_cast<double>(reference.bytes));
}

void printHeader() {
  std::printf("%-10s %-46s %9s %9s %10s %8s %7s\n", "size", "encoder", "median ms", "min ms", "bytes",
              "speed-up", "size/FI");
}

void sweep(const std::vector<unsigned char>& bgra, int width, int height, const char* size,
           const Measurement& reference) {
  // 6 levels times 4 filters times 3 strategies make 72 settings per size, each encoded in memory
  // only, kRuns times.
  const int levels[] = {1, 2, 3, 4, 6, 9};
  const ofPngFilter filters[] = {ofPngFilter::none, ofPngFilter::sub, ofPngFilter::up, ofPngFilter::adaptive};
  const ofPngStrategy strategies[] = {ofPngStrategy::standard, ofPngStrategy::filtered, ofPngStrategy::rle};
  for (ofPngStrategy strategy : strategies) {
    for (ofPngFilter filter : filters) {
      for (int level : levels) {
        const ofPngSettings settings{level, filter, strategy};
        const Measurement m = measure([&] {
          const ofPngEncoding encoding = ofEncodePng(bgra.data(), width, height, settings);
          return encoding.ok ? static_cast<long>(encoding.png.size()) : -1L;
        });
        printRow(size, describe(settings), m, reference);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is looked at; anything else runs without the sweep.
  const bool withSweep = argc > 1 && std::strcmp(argv[1], "--sweep") == 0;
  const std::string folder = "/tmp";
  FreeImage_Initialise();
  // A sketch of 40 strokes and a busy page of 160, each at both screen sizes.
  struct Size {
    int width, height, strokes;
    const char* name;
  };
  // Both stroke counts share a size name; the ink line printed after each group says which is
  // which.
  const Size sizes[] = {{1920, 1080, 40, "1920x1080"},
                        {3840, 2160, 40, "3840x2160"},
                        {1920, 1080, 160, "1920x1080"},
                        {3840, 2160, 160, "3840x2160"}};
  std::printf("PNG save of a line drawing, %d runs each; speed-up and size against FreeImage's default save\n",
              kRuns);
  printHeader();
  for (const Size& size : sizes) {
    const std::vector<unsigned char> bgra = makeLineDrawing(size.width, size.height, size.strokes, kSeed);
    // The same two paths serve every size and run: each run overwrites the file, and both are
    // removed once the size is done.
    const std::string freeImagePath = folder + "/mc-bench-freeimage.png";
    const std::string ourPath = folder + "/mc-bench-ours.png";

    FIBITMAP* dib = toFreeImage(bgra, size.width, size.height);
    // FreeImage is measured first because every later row of this size is compared with it.
    const Measurement reference = measure([&] {
      return FreeImage_Save(FIF_PNG, dib, freeImagePath.c_str(), PNG_DEFAULT) ? fileSize(freeImagePath) : -1L;
    });
    FreeImage_Unload(dib);
    printRow(size.name, "FreeImage_Save PNG_DEFAULT, to file", reference, reference);

    // Default-constructed settings are the ones the program ships with.
    const ofPngSettings chosen;
    printRow(size.name, "ours (" + describe(chosen) + "), to file",
             measure([&] { return encodeToFile(bgra, size.width, size.height, chosen, ourPath); }), reference);
    printRow(size.name, "ours, encode only", measure([&] {
               const ofPngEncoding encoding = ofEncodePng(bgra.data(), size.width, size.height, chosen);
               return encoding.ok ? static_cast<long>(encoding.png.size()) : -1L;
             }),
             reference);
    printRow(size.name, "ours, safe save (temporary, fsync, link)", measure([&] {
               const ofPngEncoding encoding = ofEncodePng(bgra.data(), size.width, size.height, chosen);
               // The saved file is removed inside the timed lambda, so each run starts from the
               // same folder and the removal counts in the time.
               const ofFileSaveResult saved = ofSaveFileNoReplace(folder, "mc-bench-safe", ".png", encoding.png);
               std::remove(saved.path.c_str());
               return saved.saved ? static_cast<long>(encoding.png.size()) : -1L;
             }),
             reference);
    std::printf("%-10s %d strokes, ink covers %.1f%% of the pixels\n\n", size.name, size.strokes,
                100 * inkCoverage(bgra));
    // The sweep rows follow the main rows and use the same FreeImage reference.
    if (withSweep) sweep(bgra, size.width, size.height, size.name, reference);
    std::remove(freeImagePath.c_str());
    std::remove(ourPath.c_str());
  }
  FreeImage_DeInitialise();
  return 0;
}
