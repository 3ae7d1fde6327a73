#pragma once
// Sets the TZ environment for one test, so that local times can be checked by hand.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class LocalTimeZone {
public:
  explicit LocalTimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) previous_ = previous;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  LocalTimeZone(const LocalTimeZone&) = delete;
  LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
  std::optional<std::string> previous_;
};
