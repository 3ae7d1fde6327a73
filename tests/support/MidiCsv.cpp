/*
 * Runs midicsv on a file, reads all of its output, and parses each CSV line into a MidiCsvFile.
 * The header gives the format and division, and each track gets its channel messages as bytes, its
 * name, port, end tick and its other lines. Track 0 lines are read only for the header. Failures
 * set `error` and return with ok still false, so callers get no exception.
 */
#include "MidiCsv.h"

#include <cstdio>
#include <sstream>

namespace {

// Splits on commas outside double quotes, drops the quote characters and skips spaces at a field's
// start outside quotes. For example, `2, 1, Title_t, "a, b"` gives "2", "1", "Title_t" and "a, b".
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.push_back(field);
      field.clear();
    } else if (!(c == ' ' && field.empty() && !quoted)) {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

// The bytes of a channel message line, empty for any other line.
std::vector<int> channelMessage(const std::vector<std::string>& f) {
  // The caller guarantees at least three fields. Data fields go through at() and stoi, so a short
  // or non-numeric line throws, and the parser's catch reports it. Pitch bend splits midicsv's
  // 14-bit value low part first: 8192 gives 0x00, 0x40.
  const std::string& type = f[2];
  auto number = [&](size_t i) { return std::stoi(f.at(i)); };
  if (type == "Note_on_c") return {0x90 | number(3), number(4), number(5)};
  if (type == "Note_off_c") return {0x80 | number(3), number(4), number(5)};
  if (type == "Control_c") return {0xB0 | number(3), number(4), number(5)};
  if (type == "Pitch_bend_c") return {0xE0 | number(3), number(4) & 0x7F, number(4) >> 7};
  if (type == "Program_c") return {0xC0 | number(3), number(4)};
  return {};
}

}  // namespace

MidiCsvFile readMidiFileWithMidicsv(const std::string& path) {
  MidiCsvFile file;
  // 2>&1 routes midicsv's complaints into `text`, so a failure message can quote them.
  const std::string command = "midicsv '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    file.error = "couldn't run midicsv";
    return file;
  }
  std::string text;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  // pclose returns the command's wait status, so any nonzero status, a nonzero exit code included,
  // is a failure.
  const int status = pclose(pipe);
  if (status != 0) {
    file.error = "midicsv failed: " + text;
    return file;
  }
  std::istringstream lines(text);
  std::string line;
  try {
    while (std::getline(lines, line)) {
      const std::vector<std::string> f = fields(line);
      // Lines with fewer than three fields, such as a blank line, carry no event and are skipped.
      if (f.size() < 3) continue;
      const int track = std::stoi(f[0]);
      const std::uint32_t tick = static_cast<std::uint32_t>(std::stoul(f[1]));
      if (f[2] == "Header") {
        file.format = std::stoi(f.at(3));
        file.division = std::stoi(f.at(5));
        continue;
      }
      // Only the header is read from track 0, and it was handled above.
      if (track == 0) continue;
      if (f[2] == "Start_track") file.tracks.emplace_back();
      // Each Start_track opens the next track, so a line for track n is accepted only once exactly
      // n tracks are open. A line for track 2 before its Start_track throws.
      if (file.tracks.size() != static_cast<size_t>(track)) throw std::runtime_error("tracks out of order: " + line);
      MidiCsvTrack& t = file.tracks.back();
      const std::vector<int> bytes = channelMessage(f);
      if (!bytes.empty()) {
        t.events.push_back({tick, bytes});
      } else if (f[2] == "Title_t") {
        t.name = f.at(3);
      } else if (f[2] == "MIDI_port") {
        t.port = std::stoi(f.at(3));
      } else if (f[2] == "End_track") {
        t.endTick = tick;
      } else if (f[2] != "Start_track") {
        // Start_track is left out because it already opened the track.
        t.otherLines.push_back(line);
      }
    }
  } catch (const std::exception& e) {
    file.error = std::string("unexpected midicsv output: ") + e.what() + "\n" + text;
    return file;
  }
  file.ok = true;
  return file;
}
