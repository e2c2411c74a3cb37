// A generated address list for the benchmarks: CP932, 14 fields a record
// (reading, name, honorific, postal code, two address lines, telephone, fax,
// mobile, company, department, title, notes, date), CR LF line ends. Field
// lengths vary, some values hold commas (quoted in the comma form), a few
// hold doubled quotes, about one record in a hundred is short, and texts
// hold double-byte characters whose second byte is 0x5C. Deterministic for a
// seed; written straight to a file, so that no copy of it stays in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace mirn::bench {

// Writes about `megabytes` * 10^6 bytes (cut after the first record past
// it) to `path`. Returns false when the file cannot be written.
inline bool WriteAddressList(const std::string& path, double megabytes, bool tab,
                             std::uint32_t seed = 1) {
  // CP932 texts, written as bytes.
  const std::vector<std::string> surnames = {
      "\x8d\xb2\x93\xa1", "\x97\xe9\x96\xd8", "\x8d\x82\x8b\xb4", "\x93\x63\x92\x86",
      "\x88\xe4\x8f\xe3", "\x94\x5c\x93\x6f", "\x8f\x5c\x89\xcd", "\x92\xb7\x92\x4a\x90\xec"};
  const std::vector<std::string> readings = {"\xbb\xc4\xb3", "\xbd\xbd\xde\xb7", "\xc0\xb6\xca\xbc",
                                             "\xc0\xc5\xb6", "\xb2\xc9\xb3\xb4", "\xc9\xc4",
                                             "\xbf\xba\xde\xb3", "\xca\xbe\xb6\xde\xdc"};
  const std::vector<std::string> given = {"\x91\xbe\x98\x59", "\x89\xd4\x8e\x71",
                                          "\x82\xb3\x82\xad\x82\xe7", "\x90\xbd",
                                          "\x90\x5e\x97\x52\x94\xfc"};
  const std::vector<std::string> places = {
      "\x93\x8c\x8b\x9e\x93\x73\x90\xe7\x91\xe3\x93\x63\x8b\xe6",  // 東京都千代田区
      "\x91\xe5\x8d\xe3\x95\x7b\x91\xe5\x8d\xe3\x8e\x73\x96\x6b\x8b\xe6",  // 大阪府大阪市北区
      "\x89\xaa\x8e\x52\x8c\xa7\x91\x71\x95\x7e\x8e\x73",  // 岡山県倉敷市
      "\x90\xce\x90\xec\x8c\xa7\x94\x5c\x94\xfc\x8e\x73"};  // 石川県能美市
  const std::vector<std::string> towns = {"\x95\x5c\x92\xac", "\x91\xe5\x8e\xe8\x92\xac",
                                          "\x8d\xf7\x91\xe4", "\x89\x77\x91\x4f"};
  const std::vector<std::string> companies = {
      "\x8a\x94\x8e\xae\x89\xef\x8e\xd0\x8e\x52\x93\x63\x8f\xa4\x8e\x96",
      "\x93\x8c\x98\x61\x93\x64\x8b\x40, \x93\x8c\x8b\x9e\x8e\x78\x8e\xd0",
      "\x83\x5c\x83\x8c\x83\x43\x83\x86\x88\xf3\x8d\xfc", ""};
  const std::vector<std::string> notes = {"", "", "\x94\x4e\x89\xea\x8f\xf3",
                                          "\x94\x4e\x89\xea\x8f\xf3, \x91\x72\x92\x86",
                                          "\"\"VIP\"\" \x98\x41\x97\x8d\x89\xc2"};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
    return from[random() % from.size()];
  };
  auto number = [&](unsigned below) { return std::to_string(random() % below); };
  const double limit = megabytes * 1e6;
  double written = 0;
  std::string line;
  std::vector<std::string> values(14);
  while (written < limit) {
    const std::size_t who = random() % surnames.size();
    values[0] = readings[who] + " " + readings[random() % readings.size()];
    values[1] = surnames[who] + "\x81\x40" + pick(given);
    values[2] = random() % 5 == 0 ? "" : "\x97\x6c";
    values[3] = number(900) + "-" + number(10000);
    values[4] = pick(places) + pick(towns) + number(9) + "-" + number(30) + "-" + number(40);
    if (random() % 8 == 0) values[4] += ", " + number(99) + "F";
    values[5] = random() % 3 == 0 ? pick(companies) + " " + number(999) : "";
    values[6] = random() % 4 == 0 ? "" : "0" + number(99) + "-" + number(999) + "-" + number(9999);
    values[7] = random() % 2 == 0 ? "" : values[6];
    values[8] = random() % 3 == 0 ? "090-" + number(9999) + "-" + number(9999) : "";
    values[9] = pick(companies);
    values[10] = random() % 2 == 0 ? "" : "\x89\x63\x8b\xc6\x95\x94";
    values[11] = random() % 3 == 0 ? "\x89\xdb\x92\xb7" : "";
    values[12] = pick(notes);
    values[13] = "20" + number(25) + "/0" + number(9) + "/1" + number(9);
    const std::size_t fields = random() % 100 == 0 ? 3 + random() % 5 : values.size();
    line.clear();
    for (std::size_t i = 0; i < fields; ++i) {
      if (i > 0) line += tab ? '\t' : ',';
      const std::string& v = values[i];
      const bool quote = !tab && (v.find_first_of(",\"") != std::string::npos ||
                                  (!v.empty() && random() % 10 == 0));
      line += quote ? "\"" + v + "\"" : v;
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
    written += static_cast<double>(line.size());
  }
  return std::fclose(file) == 0;
}

}  // namespace mirn::bench
