#include "devices/config_transfer.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string ConfigLine(const ConfigRowRec& row) {
    for (const char* field : {row.conf_broj_blagajne, row.conf_grupa, row.conf_podgrupa, row.conf_sort,
                              row.conf_varijabla, row.conf_opis}) {
        if (std::strchr(field, ';') != nullptr)
            return std::string();
    }
    const int n = std::snprintf(nullptr, 0, "%s ; %s ; %s ; %s ; %s ; %s  ;  %d ;\n", row.conf_broj_blagajne,
                                row.conf_grupa, row.conf_podgrupa, row.conf_sort, row.conf_varijabla,
                                row.conf_opis, row.conf_bool);
    std::string line(static_cast<size_t>(n), '\0');
    std::snprintf(line.data(), line.size() + 1, "%s ; %s ; %s ; %s ; %s ; %s  ;  %d ;\n", row.conf_broj_blagajne,
                  row.conf_grupa, row.conf_podgrupa, row.conf_sort, row.conf_varijabla, row.conf_opis,
                  row.conf_bool);
    return line;
}

ConfigLineKind ParseConfigLine(const std::string& line, ConfigRowRec* row) {
    *row = ConfigRowRec{};
    if (line.size() > 499)
        return ConfigLineKind::Bad;
    std::vector<std::string_view> pieces;
    std::string_view rest(line);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        const std::string_view piece = rest.substr(0, cut);
        // Two or more ";" in a row count as one separator.
        if (!piece.empty())
            pieces.push_back(TrimBlanks(piece));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    if (pieces.empty() || TrimBlanks(line).empty())
        return ConfigLineKind::Skip;
    char* const fields[] = {row->conf_broj_blagajne, row->conf_grupa, row->conf_podgrupa, row->conf_sort,
                            row->conf_varijabla, row->conf_opis};
    const size_t sizes[] = {sizeof row->conf_broj_blagajne, sizeof row->conf_grupa, sizeof row->conf_podgrupa,
                            sizeof row->conf_sort, sizeof row->conf_varijabla, sizeof row->conf_opis};
    for (size_t i = 0; i < pieces.size() && i < 7; ++i) {
        std::string_view piece = pieces[i];
        if (!piece.empty() && piece[0] == ']')
            piece = {};
        if (i == 6) {
            row->conf_bool = static_cast<int32_t>(std::strtol(std::string(piece).c_str(), nullptr, 10));
            continue;
        }
        const size_t n = std::min(piece.size(), sizes[i] - 1);
        if (n > 0)
            std::memcpy(fields[i], piece.data(), n);
        fields[i][n] = '\0';
    }
    return row->conf_grupa[0] == '\0' ? ConfigLineKind::Skip : ConfigLineKind::Row;
}
