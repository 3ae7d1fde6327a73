/*
 * Parses argv into name-value pairs in the constructor, then answers typed queries from values_.
 * Every failed check goes through badUse, which never returns, so callers get only values that
 * passed their checks.
 */
#include "rigOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

RigOptions::RigOptions(int argc, char** argv, std::string program, std::string usage,
                       const std::vector<std::string>& names)
    : program_(std::move(program)), usage_(std::move(usage)) {
  // Arguments are taken in pairs from index 1, and a name given twice keeps its last value.
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (std::find(names.begin(), names.end(), name) == names.end()) badUse("unknown option " + name);
    if (i + 1 >= argc) badUse(name + " needs a value");
    values_[name] = argv[i + 1];
  }
}

std::string RigOptions::required(const std::string& name) const {
  if (!has(name)) badUse(name + " is needed");
  return values_.at(name);
}

std::string RigOptions::text(const std::string& name, const std::string& otherwise) const {
  return has(name) ? values_.at(name) : otherwise;
}

int RigOptions::count(const std::string& name, int otherwise, int least, int most) const {
  if (!has(name)) return otherwise;
  const std::string& value = values_.at(name);
  char* end = nullptr;
  const long number = std::strtol(value.c_str(), &end, 10);
  // strtol must consume the whole text: "12x" stops at the x and is rejected, an empty value is
  // rejected outright, and 0 is rejected when least is 1. An overflowing value saturates and then
  // fails the range check.
  if (value.empty() || *end != '\0' || number < least || number > most) {
    badUse(name + " takes a whole number from " + std::to_string(least) + " to " + std::to_string(most) + ", not " +
           value);
  }
  return static_cast<int>(number);
}

double RigOptions::positive(const std::string& name, double otherwise) const {
  if (!has(name)) return otherwise;
  const std::string& value = values_.at(name);
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  // !(number > 0) also rejects NaN, which fails every comparison.
  if (value.empty() || *end != '\0' || !(number > 0)) badUse(name + " takes a number above 0, not " + value);
  return number;
}

void RigOptions::badUse(const std::string& problem) const {
  std::fprintf(stderr, "%s: %s\nusage: %s\n", program_.c_str(), problem.c_str(), usage_.c_str());
  std::exit(2);
}
