// screenProbe: what the end-to-end play under Wine reads off a screenshot (xwd) or a saved
// picture (png), with the end-to-end tests' own readers, for a shell script to check.
//   screenProbe pixels FILE X,Y...   prints the size, then each point's colour as R,G,B:
//                                    "1366x768 255,255,255 0,0,0"
//   screenProbe status FILE TEXT     status 0 when the status line shows exactly TEXT, else 1
//                                    and what differs
#include <cstdio>
#include <exception>
#include <string>

#include "Picture.h"
#include "StatusLine.h"

namespace {

Picture readPicture(const std::string& path) {
  const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  return png ? readPng(path).picture : readXwd(path);
}

int printPixels(const Picture& picture, int count, char** points) {
  std::printf("%dx%d", picture.width, picture.height);
  for (int i = 0; i < count; ++i) {
    int x = 0, y = 0;
    if (std::sscanf(points[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
      std::fprintf(stderr, "screenProbe: no point %s in the picture\n", points[i]);
      return 2;
    }
    const Rgb c = picture.at(x, y);
    std::printf(" %d,%d,%d", c.r, c.g, c.b);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc < 3 || (command != "pixels" && command != "status") || (command == "status" && argc != 4)) {
    std::fprintf(stderr, "usage: screenProbe pixels FILE X,Y... | screenProbe status FILE TEXT\n");
    return 2;
  }
  try {
    const Picture picture = readPicture(argv[2]);
    if (command == "pixels") return printPixels(picture, argc - 3, argv + 3);
    const std::string mismatch = statusLineMismatch(picture, argv[3]);
    if (mismatch.empty()) return 0;
    std::printf("%s\n", mismatch.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenProbe: %s: %s\n", argv[2], e.what());
    return 2;
  }
}
