/*
 * Turns the CSV text of the tuning table into PlayerData rows in one pass. Each line is cut into
 * trimmed cells; the first non-blank line maps the known columns to cell positions, and each later
 * one fills a row through that map. The first fault ends the parse with a message and no table, so
 * a caller does not get a partly read one.
 */
#include "game/bird/PlayerData.h"

#include <array>

#include "engine/scene/Text.h"

namespace {

// A comma inside quotes is text, so a,"b,c" gives two cells. An empty line gives one empty cell,
// which FromCsv takes as blank. Spaces at both ends are trimmed even from quoted cells.
std::vector<std::string> SplitCsvLine(std::string_view line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character; the extra step of i
            // skips the second, which would otherwise close the cell.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell.push_back(c);
        }
    }
    cells.push_back(cell);
    for (auto& s : cells) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
        size_t b = 0;
        while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
        s.erase(0, b);
    }
    return cells;
}

// The index here is the case number in Field, so both must change together. Name stays at 0, as it
// is the one text column.
constexpr std::array<std::string_view, 8> kColumns = {"Name",           "ForwardSpeed",     "RiseForce",
                                                      "RiseInterval",   "FallSpeed",        "GlideDuration",
                                                      "GlideFallSpeed", "GlideForwardSpeed"};

float* Field(PlayerData& d, size_t column) {
    switch (column) {
        case 1:
            return &d.ForwardSpeed;
        case 2:
            return &d.RiseForce;
        case 3:
            return &d.RiseInterval;
        case 4:
            return &d.FallSpeed;
        case 5:
            return &d.GlideDuration;
        case 6:
            return &d.GlideFallSpeed;
        case 7:
            return &d.GlideForwardSpeed;
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<PlayerSOData> PlayerSOData::FromCsv(std::string_view text, std::string& error) {
    // A UTF-8 byte-order mark from a spreadsheet export is not part of the first column's name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    PlayerSOData table;
    table.CSVDataFile = std::string(text);
    std::array<int, kColumns.size()> where{};
    where.fill(-1);
    bool header = true;
    int lineNo = 0;
    size_t pos = 0;
    // After the last line pos becomes size + 1, which ends the loop. Text that ends in a newline
    // gives one more, empty line, skipped below as blank.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        auto cells = SplitCsvLine(line);
        if (cells.size() == 1 && cells[0].empty()) continue;  // blank line
        if (header) {
            // Header cells that match no known name are ignored, which allows extra columns; if a
            // name appears twice, the later position wins.
            for (size_t i = 0; i < cells.size(); ++i)
                for (size_t c = 0; c < kColumns.size(); ++c)
                    if (cells[i] == kColumns[c]) where[c] = int(i);
            for (size_t c = 0; c < kColumns.size(); ++c)
                if (where[c] < 0) {
                    error = "line 1: no column named " + std::string(kColumns[c]);
                    return std::nullopt;
                }
            header = false;
            continue;
        }
        PlayerData row;
        for (size_t c = 0; c < kColumns.size(); ++c) {
            size_t i = size_t(where[c]);
            // A short row fails only when a needed cell is absent: with FallSpeed at position 6, a
            // row of six cells (0 to 5) is refused.
            if (i >= cells.size()) {
                error = "line " + std::to_string(lineNo) + ": missing " + std::string(kColumns[c]);
                return std::nullopt;
            }
            if (c == 0) {
                row.Name = cells[i];
                continue;
            }
            auto v = fw::ParseFloat(cells[i]);
            if (!v) {
                error = "line " + std::to_string(lineNo) + ": " + std::string(kColumns[c]) + " is not a number: '" +
                        cells[i] + "'";
                return std::nullopt;
            }
            *Field(row, c) = *v;
        }
        table.Datas.push_back(std::move(row));
    }
    // A header without rows passes and gives an empty Datas, which InitializeData reports.
    if (header) {
        error = "the table is empty";
        return std::nullopt;
    }
    return table;
}
