#pragma once
// A strict RFC 4180 reader for the tests: fields separated by commas,
// records by LF or CRLF, a field in double quotes may hold commas, line ends
// and doubled quotes. Anything else (a stray quote, text after a closing
// quote, a missing last line end) makes the whole text unreadable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using CsvRecords = std::vector<std::vector<std::string>>;

std::optional<CsvRecords> readCsv(std::string_view text);
