// fileVersion FILE.exe: prints the version resource of a Windows executable as Windows itself
// reads it (the file's Properties, Details tab): the fixed file and product versions, then the
// English (U.S., Unicode) strings, one "name: value" line each. Exit status 1 when the file has
// no version resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fileVersion FILE.exe\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  std::vector<unsigned char> info(size);
  if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, info.data())) {
    std::fprintf(stderr, "fileVersion: no version resource (error %lu)\n", GetLastError());
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
    std::fprintf(stderr, "fileVersion: no fixed version information\n");
    return 1;
  }
  std::printf("FILEVERSION: %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  std::printf("PRODUCTVERSION: %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwProductVersionMS),
              LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileVersion", L"OriginalFilename", L"LegalCopyright"}) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t* value = nullptr;
    if (VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value) {
      std::printf("%ls: %ls\n", name, value);
    }
  }
  return 0;
}
