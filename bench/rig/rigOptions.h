#pragma once
// A benchmark's command line: `--name value` pairs, each name one the benchmark knows. Bad use
// (an unknown name, a name without its value, a required one missing, a value out of range)
// prints the problem and the usage to standard error and exits with status 2.
//
//   const RigOptions options(argc, argv, "bench_flood_rig", kUsage, {"--scratch", "--rounds"});
//   const std::string scratch = options.required("--scratch");
//   const int rounds = options.count("--rounds", 1, 1);
#include <map>
#include <string>
#include <vector>

class RigOptions {
public:
  RigOptions(int argc, char** argv, std::string program, std::string usage, const std::vector<std::string>& names);

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  std::string required(const std::string& name) const;
  std::string text(const std::string& name, const std::string& otherwise) const;
  // A whole number from `least` to `most`.
  int count(const std::string& name, int otherwise, int least = 0, int most = 100000) const;
  // A number above 0.
  double positive(const std::string& name, double otherwise) const;

  [[noreturn]] void badUse(const std::string& problem) const;

private:
  std::string program_;
  std::string usage_;
  std::map<std::string, std::string> values_;
};
