#include "support/csv_reader.h"

std::optional<CsvRecords> readCsv(std::string_view text) {
    CsvRecords records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size()) return std::nullopt;  // no closing quote
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                if (text[i] == '"') return std::nullopt;  // a quote inside an unquoted field
                field += text[i++];
            }
        }
        if (i >= text.size()) return std::nullopt;  // the last record has no line end
        record.push_back(std::move(field));
        field.clear();
        if (text[i] == ',') {
            ++i;
            continue;
        }
        if (text[i] == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return std::nullopt;
            ++i;
        }
        if (text[i] != '\n') return std::nullopt;  // text after a closing quote
        ++i;
        records.push_back(std::move(record));
        record.clear();
    }
    return records;
}
