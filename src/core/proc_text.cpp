// SPDX-License-Identifier: MIT
#include "core/proc_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The kernel's files here are a few kilobytes at most; anything longer is not one of them.
constexpr size_t kMaxText = 1 << 20;
// Cap on names, escaped paths and desktop entry names, in bytes.
constexpr size_t kMaxName = 256;
// Cap on the candidate desktop ids of one unit.
constexpr size_t kMaxDesktopIds = 8;

// A shorter text is kept whole, since substr stops at the end of the view.
std::string_view Bounded(std::string_view text) { return text.substr(0, kMaxText); }

// Calls line(view) for each line of text, without its line end.
template <typename F>
void ForEachLine(std::string_view text, F line) {
  // Text past kMaxText is never seen; a last line without a newline is still passed on, while a
  // blank line in the middle is passed as an empty view.
  text = Bounded(text);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      line(text);
      return;
    }
    line(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

// '\r' counts as blank so a line ending in CRLF trims clean; '\n' does not, since lines arrive
// without it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Leading decimal digits of s, saturating at the largest value; nothing when s has none.
std::optional<uint64_t> LeadingNumber(std::string_view s) {
  s = TrimLeft(s);
  // "  42 kB" gives 42; a field starting with a sign or letter gives nothing.
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  uint64_t value = 0;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (const char c : s) {
    if (c < '0' || c > '9') break;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Once at the ceiling, value stays there for all further digits.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

// The whitespace-separated fields of a line, at most `limit` of them.
std::vector<std::string_view> Fields(std::string_view line, size_t limit) {
  std::vector<std::string_view> fields;
  // Anything past the limit is left unread: "some avg10=1.00 avg60=..." with limit 2 gives "some"
  // and "avg10=1.00".
  while (fields.size() < limit) {
    line = TrimLeft(line);
    if (line.empty()) break;
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    fields.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return fields;
}

// "\x2d" and the like, as systemd escapes a unit name and /proc/swaps a path ("\040").
std::string Unescape(std::string_view s) {
  std::string out;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto octal = [](char c) { return c >= '0' && c <= '7' ? c - '0' : -1; };
  // Output stops at kMaxName bytes; a backslash not followed by a complete escape is copied
  // unchanged.
  for (size_t i = 0; i < s.size() && out.size() < kMaxName; ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex(s[i + 2]) >= 0 &&
        hex(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 2]) * 16 + hex(s[i + 3])));
      i += 3;
    } else if (s[i] == '\\' && i + 3 < s.size() && octal(s[i + 1]) >= 0 && octal(s[i + 1]) <= 3 &&
               octal(s[i + 2]) >= 0 && octal(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(octal(s[i + 1]) * 64 + octal(s[i + 2]) * 8 + octal(s[i + 3])));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<double> Percentage(std::string_view s) {
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end == s.data()) return std::nullopt;
  // A share of time: anything else is not what the kernel wrote.
  if (!(value >= 0.0 && value <= 100.0)) return std::nullopt;
  return value;
}

}  // namespace

SmapsRollup ParseSmapsRollup(std::string_view text) {
  SmapsRollup result;
  // A repeated key on a later line overwrites the earlier value; "Pss:" does not match "SwapPss:"
  // or "Pss_Anon:" because StartsWith looks from the line's start.
  ForEachLine(text, [&result](std::string_view line) {
    auto take = [&line](std::string_view key, uint64_t& into) {
      if (!StartsWith(line, key)) return false;
      const std::optional<uint64_t> value = LeadingNumber(line.substr(key.size()));
      if (!value) return false;
      into = *value;
      return true;
    };
    take("Rss:", result.RssKb);
    // Only a parsed Pss line makes the result valid; Rss and SwapPss alone do not.
    if (take("Pss:", result.PssKb)) result.Valid = true;
    take("SwapPss:", result.SwapPssKb);
  });
  return result;
}

std::optional<uint64_t> ParseStatmResidentPages(std::string_view text) {
  // statm's first two fields, of which the second is returned: "1234 567 89" gives 567.
  const std::vector<std::string_view> fields = Fields(Trim(Bounded(text)), 2);
  if (fields.size() < 2) return std::nullopt;
  // Both must be whole numbers: a cut or garbled line is not taken half.
  for (const std::string_view field : fields) {
    if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
  }
  return LeadingNumber(fields[1]);
}

// Accepts "key value" and "key: value"; the first line whose number parses wins, so a matching
// line without a number lets later lines still be tried.
std::optional<uint64_t> ParseKeyedCounter(std::string_view text, std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::optional<uint64_t> found;
  ForEachLine(text, [&](std::string_view line) {
    if (found || !StartsWith(line, key)) return;
    std::string_view rest = line.substr(key.size());
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    // The key must end here: "oom" is not "oom_kill".
    if (rest.empty() || !IsBlank(rest.front())) return;
    found = LeadingNumber(rest);
  });
  return found;
}

std::string ParseCgroupPath(std::string_view text) {
  std::string path;
  ForEachLine(text, [&path](std::string_view line) {
    // Takes the first cgroup v2 line; substr(3) drops "0::" and keeps the leading slash. An
    // overlong path is returned as empty.
    if (path.empty() && StartsWith(line, "0::/")) path = std::string(Trim(line.substr(3)));
  });
  if (path.size() > 4 * kMaxName) path.clear();
  return path;
}

std::string AppSliceOf(std::string_view cgroupPath) {
  const std::string_view marker = "/app.slice";
  size_t at = cgroupPath.find(marker);
  while (at != std::string_view::npos) {
    const size_t end = at + marker.size();
    // Only the user manager's own app.slice, not a name that merely contains it.
    if ((end == cgroupPath.size() || cgroupPath[end] == '/') &&
        cgroupPath.substr(0, at).find(".service") != std::string_view::npos) {
      return std::string(cgroupPath.substr(0, end));
    }
    at = cgroupPath.find(marker, at + 1);
  }
  return {};
}

// Returns an empty AppUnit whenever the path does not lie inside appSlice or its first component
// below it is not an "app-" scope or service.
AppUnit AppUnitOf(std::string_view cgroupPath, std::string_view appSlice) {
  AppUnit result;
  if (appSlice.empty() || !StartsWith(cgroupPath, appSlice) ||
      cgroupPath.size() <= appSlice.size() + 1 || cgroupPath[appSlice.size()] != '/') {
    return result;
  }
  std::string_view unit = cgroupPath.substr(appSlice.size() + 1);
  unit = unit.substr(0, unit.find('/'));
  if (unit.size() > kMaxName || !StartsWith(unit, "app-")) return result;
  std::string_view id = unit.substr(4);
  if (EndsWith(id, ".scope")) {
    id.remove_suffix(6);
    // A scope ends in a random part of its own after the last dash.
    const size_t dash = id.rfind('-');
    if (dash == std::string_view::npos) return result;
    // "app-gnome-firefox-1234.scope" leaves the id "gnome-firefox"; a scope id without any dash
    // gives no unit.
    id = id.substr(0, dash);
  } else if (EndsWith(id, ".service")) {
    id.remove_suffix(8);
    id = id.substr(0, id.find('@'));
  } else {
    return result;
  }
  if (id.empty()) return result;
  result.Unit = std::string(unit);
  // A launcher may stand before the id ("gnome-", "flatpak-"); an escaped dash belongs to the id.
  for (std::string_view rest = id; !rest.empty() && result.DesktopIds.size() < kMaxDesktopIds;) {
    result.DesktopIds.push_back(Unescape(rest));
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  return result;
}

Pressure ParsePressure(std::string_view text) {
  Pressure result;
  ForEachLine(text, [&result](std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line, 2);
    if (fields.size() < 2 || !StartsWith(fields[1], "avg10=")) return;
    const std::optional<double> value = Percentage(fields[1].substr(6));
    // Only the first line of each kind is taken; a value refused by Percentage leaves it empty, so
    // a later line of that kind can still fill it.
    if (fields[0] == "some" && !result.SomeAvg10) result.SomeAvg10 = value;
    if (fields[0] == "full" && !result.FullAvg10) result.FullAvg10 = value;
  });
  return result;
}

ZramStat ParseZramMmStat(std::string_view text) {
  ZramStat result;
  // The first three numbers, in file order; all three must parse or the result stays invalid.
  const std::vector<std::string_view> fields = Fields(Trim(Bounded(text)), 3);
  if (fields.size() < 3) return result;
  const std::optional<uint64_t> original = LeadingNumber(fields[0]);
  const std::optional<uint64_t> compressed = LeadingNumber(fields[1]);
  const std::optional<uint64_t> used = LeadingNumber(fields[2]);
  if (!original || !compressed || !used) return result;
  result = {*original, *compressed, *used, true};
  return result;
}

std::vector<SwapArea> ParseSwaps(std::string_view text) {
  std::vector<SwapArea> areas;
  ForEachLine(text, [&areas](std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line, 4);
    // The "Filename Type Size Used ..." header is skipped, and at most 64 areas are kept.
    if (fields.size() < 4 || fields[0] == "Filename" || areas.size() >= 64) return;
    const std::optional<uint64_t> size = LeadingNumber(fields[2]);
    const std::optional<uint64_t> used = LeadingNumber(fields[3]);
    if (!size || !used) return;
    // The path is unescaped ("\040" in a name becomes a space); any type other than "partition"
    // counts as not a partition.
    areas.push_back({Unescape(fields[0]), fields[1] == "partition", *size, *used});
  });
  return areas;
}

std::string ExecutableName(std::string_view cmdline, std::string_view comm) {
  std::string_view all = Bounded(cmdline);
  while (!all.empty() && all.back() == '\0') all.remove_suffix(1);
  // Trailing NULs are dropped first so an argument list that ends in NULs is not taken as one
  // rewritten line.
  std::string_view first = all.substr(0, all.find('\0'));
  // A program that rewrote its arguments into one line ("chrome --type=renderer").
  if (first.size() == all.size()) first = first.substr(0, first.find(' '));
  // Wine's programs carry their Windows path.
  const size_t slash = first.find_last_of("/\\");
  if (slash != std::string_view::npos) first.remove_prefix(slash + 1);
  std::string_view name = Trim(first);
  // An empty first argument falls back to comm; either way the name is at most 64 bytes.
  if (name.empty()) name = Trim(comm.substr(0, 64));
  return std::string(name.substr(0, 64));
}

std::string DesktopEntryName(std::string_view text, std::string_view language) {
  bool inEntry = false;
  std::string plain;
  std::string localized;
  // The language is cut to 16 bytes; "ru" makes the key "Name[ru]=".
  const std::string localizedKey = "Name[" + std::string(language.substr(0, 16)) + "]=";
  ForEachLine(text, [&](std::string_view raw) {
    const std::string_view line = Trim(raw);
    if (StartsWith(line, "[")) {
      // Any group header switches the state, so Name lines of other groups such as actions are
      // ignored.
      inEntry = line == "[Desktop Entry]";
      return;
    }
    if (!inEntry) return;
    if (plain.empty() && StartsWith(line, "Name=")) {
      plain = std::string(Trim(line.substr(5)).substr(0, kMaxName));
    } else if (!language.empty() && localized.empty() && StartsWith(line, localizedKey)) {
      localized = std::string(Trim(line.substr(localizedKey.size())).substr(0, kMaxName));
    }
  });
  // The first localized name wins over the first plain one; with neither the result is empty.
  return localized.empty() ? plain : localized;
}
