// A Wine audio driver for the tests, no part of the program: two MIDI output devices that
// append every message they are given, as one line "<device> <hex bytes>" ("1 90 3C 64"), to
// the file named by MIDICANVAS_TEST_MIDI_LOG. Wine's winmm takes its MIDI devices from the
// driver named in the prefix's registry (HKCU\Software\Wine\Drivers, value Audio), so with
// this one RtMidi's WinMM back end lists two ports, and a test reads what reached the device.
// A device open already is "busy" (MMSYSERR_ALLOCATED), as another program's port would be.
//
// mmdevapi loads the driver first and asks for its audio endpoints; it has none.
#include <windows.h>
#include <mmddk.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <mutex>

// winmm's, for drivers; MinGW's headers do not declare it.
extern "C" BOOL WINAPI DriverCallback(DWORD_PTR callback, DWORD flags, HDRVR device, DWORD message, DWORD_PTR user,
                                      DWORD_PTR param1, DWORD_PTR param2);

namespace {

constexpr UINT kDevices = 2;

struct Device {
  bool open = false;
  MIDIOPENDESC desc{};
  WORD callbackFlags = 0;
};

std::mutex lock;
Device devices[kDevices];

void appendLine(UINT device, const unsigned char* bytes, size_t size) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("MIDICANVAS_TEST_MIDI_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char line[16 + 3 * 256];
  int used = std::snprintf(line, sizeof line, "%u", device);
  for (size_t i = 0; i < size && used + 4 < static_cast<int>(sizeof line); ++i) {
    used += std::snprintf(line + used, sizeof line - used, " %02X", bytes[i]);
  }
  line[used++] = '\n';
  const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(used), &written, nullptr);
  CloseHandle(file);
}

// The length of a short message from its status byte.
size_t shortMessageLength(unsigned char status) {
  if (status >= 0xF8 || status == 0xF6) return 1;
  if (status == 0xF1 || status == 0xF3 || (status >= 0xC0 && status <= 0xDF)) return 2;
  return 3;
}

void notify(const Device& device, UINT message, DWORD_PTR param) {
  DriverCallback(device.desc.dwCallback, device.callbackFlags, reinterpret_cast<HDRVR>(device.desc.hMidi), message,
                 device.desc.dwInstance, param, 0);
}

DWORD capabilities(UINT device, MIDIOUTCAPSW* caps, DWORD_PTR size) {
  MIDIOUTCAPSW mine{};
  mine.wMid = MM_UNMAPPED;
  mine.wPid = MM_UNMAPPED;
  mine.vDriverVersion = 0x0100;
  std::swprintf(mine.szPname, MAXPNAMELEN, L"midicanvas test port %u", device);
  mine.wTechnology = MOD_MIDIPORT;
  mine.wChannelMask = 0xFFFF;
  std::memcpy(caps, &mine, std::min<size_t>(size, sizeof mine));
  return MMSYSERR_NOERROR;
}

}  // namespace

extern "C" {

__declspec(dllexport) LRESULT CALLBACK DriverProc(DWORD_PTR id, HDRVR driver, UINT message, LPARAM p1, LPARAM p2) {
  switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_ENABLE:
    case DRV_DISABLE:
      return 1;
    default:
      return DefDriverProc(id, driver, message, p1, p2);
  }
}

__declspec(dllexport) DWORD WINAPI modMessage(UINT id, UINT message, DWORD_PTR, DWORD_PTR p1, DWORD_PTR p2) {
  switch (message) {
    case DRVM_INIT:
    case DRVM_EXIT:
    case DRVM_ENABLE:
    case DRVM_DISABLE:
      return MMSYSERR_NOERROR;
    case MODM_GETNUMDEVS:
      return kDevices;
    default:
      break;
  }
  if (id >= kDevices) return MMSYSERR_BADDEVICEID;
  std::lock_guard<std::mutex> guard(lock);
  Device& device = devices[id];
  switch (message) {
    case MODM_GETDEVCAPS:
      return capabilities(id, reinterpret_cast<MIDIOUTCAPSW*>(p1), p2);
    case MODM_OPEN:
      if (device.open) return MMSYSERR_ALLOCATED;
      device.open = true;
      device.desc = *reinterpret_cast<MIDIOPENDESC*>(p1);
      device.callbackFlags = HIWORD(p2);
      notify(device, MOM_OPEN, 0);
      return MMSYSERR_NOERROR;
    case MODM_CLOSE:
      if (!device.open) return MMSYSERR_ERROR;
      notify(device, MOM_CLOSE, 0);
      device.open = false;
      return MMSYSERR_NOERROR;
    case MODM_DATA: {
      if (!device.open) return MMSYSERR_ERROR;
      unsigned char bytes[3];
      for (int i = 0; i < 3; ++i) bytes[i] = static_cast<unsigned char>((p1 >> (8 * i)) & 0xFF);
      appendLine(id, bytes, shortMessageLength(bytes[0]));
      return MMSYSERR_NOERROR;
    }
    case MODM_LONGDATA: {
      if (!device.open) return MMSYSERR_ERROR;
      MIDIHDR* header = reinterpret_cast<MIDIHDR*>(p1);
      appendLine(id, reinterpret_cast<const unsigned char*>(header->lpData), header->dwBufferLength);
      header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
      notify(device, MOM_DONE, p1);
      return MMSYSERR_NOERROR;
    }
    case MODM_RESET:
      return MMSYSERR_NOERROR;
    default:
      // Preparing headers is left to winmm.
      return MMSYSERR_NOTSUPPORTED;
  }
}

// What mmdevapi asks of an audio driver.
__declspec(dllexport) int WINAPI GetPriority() { return 2; }  // neutral: usable, not preferred

__declspec(dllexport) HRESULT WINAPI GetEndpointIDs(EDataFlow, WCHAR*** ids, GUID** guids, UINT* count,
                                                    UINT* defaultIndex) {
  *ids = nullptr;
  *guids = nullptr;
  *count = 0;
  *defaultIndex = 0;
  return S_OK;
}

__declspec(dllexport) HRESULT WINAPI GetAudioEndpoint(GUID*, IMMDevice*, void**) { return E_NOTIMPL; }

__declspec(dllexport) HRESULT WINAPI GetAudioSessionManager(IMMDevice*, void**) { return E_NOTIMPL; }
}
