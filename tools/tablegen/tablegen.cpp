// tablegen: turns a tab-separated data table into C++ initializer rows for an array, and
// optionally into a header of names for its rows.
//
// Input format:
//   # comment               lines starting with '#' (and blank lines) are skipped
//   @columns name:type ...  once, before the rows: one typed column per cell
//   @constants NS NAME VAL  optional, once: a constant in namespace NS for every row, named by
//                           the row's NAME cell and valued by its integer VAL cell
//   @enum E NAME            optional, once: an enumeration E with one enumerator per row in row
//                           order, named by the row's NAME cell, closed by k<E>Count
//   @enumclass E NAME VAL [T.tsv...]
//                           optional, once: a scoped enumeration E over the integer type of the
//                           VAL column, one enumerator for every named row, valued by its VAL
//                           cell; each further table T (beside this one, with its own @columns
//                           line holding the columns NAME and VAL and no names line) adds the
//                           enumerators of its rows, so names kept apart join one type
//   @enumtype E NAME VAL [T.tsv...]
//                           the same as an unscoped enumeration: a number does not become an E
//                           by itself, but an E still reads as a number
//   v1<TAB>v2<TAB>...       one row per line, one cell per column
// Column types:
//   i8 u8 i16 u16 i32 u32 i64 u64   integers, decimal or 0x hex, range-checked
//   <integer type>:E                 an integer cell given as a value of the enumeration E,
//                                    "E{cell}", for a column that holds such values
//   str                              8-bit text: a C string literal; "-" alone gives nullptr
//   wstr                             UTF-16 text: a u"" literal; "-" alone gives nullptr
//   raw                              pasted as it stands (an enumerator or expression); a
//                                    cell ".member = value" fills another member of a union
//                                    in the column's place
//   name                             an identifier for the names header only; not in the rows
// In str and wstr cells the escapes \t \n \\ and \xHH (a byte) stand for themselves; "\-"
// gives a text that is a single '-'. Texts are UTF-8 in the file.
// Output: one "{.column = cell, ...}," line per row, then nothing else; the including file
// defines the array around it. The designators make the compiler check every column name
// against the member of the receiving record in its place, so a table whose columns do not
// match its record does not build. A table of one column fills an array of plain values
// ("{cell},"), which has no members to check. The names header (third argument) holds the
// @constants, @enum or @enumclass names; a name cell of "-" gives that row no name. Names must be
// identifiers and distinct, constant values distinct. Nothing in either output depends on
// where the input lies: the header line names the table by its file name only. Any malformed
// line stops the build with the file and line.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Column {
    std::string name;
    std::string type;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": error: " << what << "\n";
    std::exit(1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

bool IntegerType(const std::string& t, bool& isSigned, int& bits) {
    static const struct {
        const char* name;
        bool isSigned;
        int bits;
    } kTypes[] = {{"i8", true, 8},   {"u8", false, 8},   {"i16", true, 16}, {"u16", false, 16},
                  {"i32", true, 32}, {"u32", false, 32}, {"i64", true, 64}, {"u64", false, 64}};
    for (const auto& k : kTypes) {
        if (t == k.name) {
            isSigned = k.isSigned;
            bits = k.bits;
            return true;
        }
    }
    return false;
}

std::string Integer(const std::string& cell, bool isSigned, int bits, const std::string& file, int line) {
    if (cell.empty()) {
        Fail(file, line, "empty integer cell");
    }
    errno = 0;
    char* end = nullptr;
    if (isSigned) {
        long long v = std::strtoll(cell.c_str(), &end, 0);
        long long lo = bits == 64 ? INT64_MIN : -(1LL << (bits - 1));
        long long hi = bits == 64 ? INT64_MAX : (1LL << (bits - 1)) - 1;
        if (errno || *end || v < lo || v > hi) {
            Fail(file, line, "integer out of range or malformed: " + cell);
        }
        if (v == INT64_MIN) {
            return "INT64_MIN";
        }
        return std::to_string(v) + (bits == 64 ? "LL" : "");
    }
    if (cell[0] == '-') {
        Fail(file, line, "negative value in unsigned cell: " + cell);
    }
    unsigned long long v = std::strtoull(cell.c_str(), &end, 0);
    unsigned long long hi = bits == 64 ? UINT64_MAX : (1ULL << bits) - 1;
    if (errno || *end || v > hi) {
        Fail(file, line, "integer out of range or malformed: " + cell);
    }
    return std::to_string(v) + "U" + (bits == 64 ? "LL" : "");
}

// Decodes the cell's escapes into bytes.
std::string Unescape(const std::string& cell, const std::string& file, int line) {
    std::string out;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            out += cell[i];
            continue;
        }
        if (++i >= cell.size()) {
            Fail(file, line, "dangling backslash");
        }
        switch (cell[i]) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case '\\':
            out += '\\';
            break;
        case '-':
            out += '-';
            break;
        case 'x': {
            std::string hex = cell.substr(i + 1, 2);
            char* end = nullptr;
            long v = std::strtol(hex.c_str(), &end, 16);
            if (hex.size() != 2 || *end) {
                Fail(file, line, "bad \\x escape");
            }
            out += static_cast<char>(v);
            i += 2;
            break;
        }
        default:
            Fail(file, line, std::string("unknown escape \\") + cell[i]);
        }
    }
    return out;
}

// A C++ literal of the bytes; every byte outside printable ASCII becomes an octal escape, so
// no escape can run into a following digit.
std::string Literal(const std::string& bytes, const char* prefix) {
    std::string out = std::string(prefix) + "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

// A u"" literal of UTF-8 bytes; non-ASCII characters become \u or \U escapes.
std::string WideLiteral(const std::string& bytes, const std::string& file, int line) {
    std::string out = "u\"";
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        unsigned cp = 0;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            Fail(file, line, "text is not UTF-8");
        }
        if (i + len > bytes.size()) {
            Fail(file, line, "text is not UTF-8");
        }
        for (size_t k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        i += len;
        char buf[16];
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp >= 0x20 && cp < 0x7F && cp != '?') {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%04X", cp);
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "\\U%08X", cp);
            out += buf;
        }
    }
    return out + "\"";
}

// The enumeration of a typed integer column ("u16:E" gives E), empty for any other type.
std::string EnumOf(const std::string& t) {
    size_t colon = t.find(':');
    return colon == std::string::npos ? std::string() : t.substr(colon + 1);
}

// The column type without its enumeration.
std::string BaseType(const std::string& t) {
    return t.substr(0, t.find(':'));
}

std::string Cell(const Column& col, const std::string& cell, const std::string& file, int line) {
    bool isSigned = false;
    int bits = 0;
    if (IntegerType(BaseType(col.type), isSigned, bits)) {
        std::string value = Integer(cell, isSigned, bits, file, line);
        std::string enumeration = EnumOf(col.type);
        return enumeration.empty() ? value : enumeration + "{" + value + "}";
    }
    if (col.type == "raw") {
        if (cell.empty()) {
            Fail(file, line, "empty raw cell");
        }
        return cell;
    }
    if (col.type == "str" || col.type == "wstr") {
        if (cell == "-") {
            return "nullptr";
        }
        std::string bytes = Unescape(cell, file, line);
        return col.type == "str" ? Literal(bytes, "") : WideLiteral(bytes, file, line);
    }
    Fail(file, line, "unknown column type " + col.type);
}

bool Identifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

bool KnownType(const std::string& t) {
    bool isSigned = false;
    int bits = 0;
    std::string enumeration = EnumOf(t);
    if (t.find(':') != std::string::npos) {
        return IntegerType(BaseType(t), isSigned, bits) && Identifier(enumeration);
    }
    return IntegerType(t, isSigned, bits) || t == "raw" || t == "str" || t == "wstr" || t == "name";
}

// The C++ type of an integer column's constants.
std::string ConstantType(const std::string& t) {
    bool isSigned = false;
    int bits = 0;
    IntegerType(t, isSigned, bits);
    return std::string(isSigned ? "std::int" : "std::uint") + std::to_string(bits) + "_t";
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What an @constants or @enum line asks for.
struct NamesSpec {
    enum Kind { kNone, kConstants, kEnum, kEnumClass } kind = kNone;
    std::string scope; // the namespace or the enumeration
    size_t nameColumn = 0;
    size_t valueColumn = 0;
    int line = 0;
    std::vector<std::string> moreTables; // further tables whose rows join an @enumclass
};

size_t ColumnIndex(const std::vector<Column>& columns, const std::string& name, const std::string& file,
                   int line) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name) {
            return i;
        }
    }
    Fail(file, line, "no column named " + name);
}

void CheckName(const std::string& name, std::set<std::string>& namesSeen, const std::string& file, int line) {
    if (!Identifier(name)) {
        Fail(file, line, "name is not an identifier: " + name);
    }
    if (!namesSeen.insert(name).second) {
        Fail(file, line, "name given twice: " + name);
    }
}

// The line of the names header for a named row of an @constants or @enumclass table.
std::string ValuedName(const NamesSpec& names, const std::vector<Column>& columns,
                       const std::vector<std::string>& cells, std::set<std::string>& namesSeen,
                       std::set<std::string>& valuesSeen, const std::string& file, int line) {
    const std::string& name = cells[names.nameColumn];
    CheckName(name, namesSeen, file, line);
    const std::string type = BaseType(columns[names.valueColumn].type);
    bool isSigned = false;
    int bits = 0;
    IntegerType(type, isSigned, bits);
    std::string value = Integer(cells[names.valueColumn], isSigned, bits, file, line);
    if (!valuesSeen.insert(value).second) {
        Fail(file, line, "value " + cells[names.valueColumn] + " named twice");
    }
    if (names.kind == NamesSpec::kEnumClass) {
        return "    " + name + " = " + value + ",\n";
    }
    return "inline constexpr " + ConstantType(type) + " " + name + " = " + value + ";\n";
}

// A further table of an @enumclass named relative to the folder of the table that names it.
std::string Beside(const std::string& file, const std::string& other) {
    size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? other : file.substr(0, slash + 1) + other;
}

// The enumerators of a further table of an @enumclass: its rows' cells in the columns of the
// same names as the naming table's name and value columns, checked against the names and values
// given so far.
std::string MoreEnumerators(const NamesSpec& names, const std::vector<Column>& columns, const std::string& file,
                            std::set<std::string>& namesSeen, std::set<std::string>& valuesSeen) {
    std::ifstream in(file);
    if (!in) {
        Fail(file, 0, "cannot open");
    }
    std::vector<Column> own;
    NamesSpec spec = names;
    std::ostringstream out;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty() || text[0] == '#') {
            continue;
        }
        if (text.rfind("@columns", 0) == 0 && own.empty()) {
            std::istringstream list(text.substr(8));
            std::string item;
            while (list >> item) {
                size_t colon = item.find(':');
                own.push_back({item.substr(0, colon), colon == std::string::npos ? "" : item.substr(colon + 1)});
            }
            spec.nameColumn = ColumnIndex(own, columns[names.nameColumn].name, file, line);
            spec.valueColumn = ColumnIndex(own, columns[names.valueColumn].name, file, line);
            if (BaseType(own[spec.valueColumn].type) != BaseType(columns[names.valueColumn].type)) {
                Fail(file, line, "value column " + own[spec.valueColumn].name + " is not of type " +
                                     BaseType(columns[names.valueColumn].type));
            }
            continue;
        }
        if (text[0] == '@') {
            Fail(file, line, "a table that adds to an enumeration takes only an @columns line");
        }
        if (own.empty()) {
            Fail(file, line, "row before @columns");
        }
        std::vector<std::string> cells = Split(text, '\t');
        if (cells.size() != own.size()) {
            Fail(file, line,
                 "row has " + std::to_string(cells.size()) + " cells, expected " + std::to_string(own.size()));
        }
        out << ValuedName(spec, own, cells, namesSeen, valuesSeen, file, line);
    }
    if (own.empty()) {
        Fail(file, line, "no @columns line");
    }
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: tablegen <table.tsv> <out.inc> [<names.h>]\n";
        return 2;
    }
    std::string file = argv[1];
    std::ifstream in(file);
    if (!in) {
        std::cerr << file << ": error: cannot open\n";
        return 1;
    }
    std::vector<Column> columns;
    int columnsLine = 0;
    NamesSpec names;
    std::ostringstream out;
    std::ostringstream namesOut;
    std::set<std::string> namesSeen;
    std::set<std::string> valuesSeen;
    const std::string generatedLine = "// Generated by tablegen from " + BaseName(file) + "; do not edit.\n";
    out << generatedLine;
    std::string text;
    int line = 0;
    size_t rows = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty() || text[0] == '#') {
            continue;
        }
        if (text.rfind("@columns", 0) == 0) {
            if (columnsLine) {
                Fail(file, line,
                     "second @columns line (the first is on line " + std::to_string(columnsLine) + ")");
            }
            columnsLine = line;
            std::istringstream spec(text.substr(8));
            std::string item;
            while (spec >> item) {
                size_t colon = item.find(':');
                if (colon == std::string::npos) {
                    Fail(file, line, "column without type: " + item);
                }
                Column col{item.substr(0, colon), item.substr(colon + 1)};
                if (!Identifier(col.name)) {
                    Fail(file, line, "column name is not an identifier: " + col.name);
                }
                if (!KnownType(col.type)) {
                    Fail(file, line, "unknown column type " + col.type);
                }
                for (const Column& seen : columns) {
                    if (seen.name == col.name) {
                        Fail(file, line, "column named twice: " + col.name);
                    }
                }
                columns.push_back(col);
            }
            if (columns.empty()) {
                Fail(file, line, "@columns names no column");
            }
            continue;
        }
        if (text.rfind("@constants", 0) == 0 || text.rfind("@enum", 0) == 0) {
            if (names.kind != NamesSpec::kNone) {
                Fail(file, line,
                     "second names line (the first is on line " + std::to_string(names.line) + ")");
            }
            if (columns.empty() || rows) {
                Fail(file, line, "names line must follow @columns and come before the rows");
            }
            std::istringstream spec(text);
            std::string directive, scope, nameColumn, valueColumn, extra;
            spec >> directive >> scope >> nameColumn;
            bool constants = directive == "@constants";
            bool enumClass = directive == "@enumclass" || directive == "@enumtype";
            if (!constants && !enumClass && directive != "@enum") {
                Fail(file, line, "unknown directive: " + directive);
            }
            bool valued = constants || enumClass;
            if (valued) {
                spec >> valueColumn;
            }
            while (enumClass && spec >> extra) {
                names.moreTables.push_back(extra);
            }
            if (!Identifier(scope) || nameColumn.empty() || (valued && valueColumn.empty()) ||
                (!enumClass && spec >> extra)) {
                Fail(file, line,
                     constants   ? "expected @constants <namespace> <name column> <value column>"
                     : enumClass ? "expected " + directive + " <enumeration> <name column> <value column> [<table>...]"
                                 : "expected @enum <enumeration> <name column>");
            }
            names.kind = constants ? NamesSpec::kConstants : enumClass ? NamesSpec::kEnumClass : NamesSpec::kEnum;
            names.scope = scope;
            names.line = line;
            names.nameColumn = ColumnIndex(columns, nameColumn, file, line);
            if (valued) {
                names.valueColumn = ColumnIndex(columns, valueColumn, file, line);
                bool isSigned = false;
                int bits = 0;
                if (!IntegerType(BaseType(columns[names.valueColumn].type), isSigned, bits)) {
                    Fail(file, line, "value column " + valueColumn + " is not an integer column");
                }
            }
            if (constants) {
                namesOut << "#include <cstdint>\n\nnamespace " << scope << " {\n";
            } else if (enumClass) {
                namesOut << "#include <cstdint>\n\nenum " << (directive == "@enumclass" ? "class " : "") << scope << " : "
                         << ConstantType(BaseType(columns[names.valueColumn].type)) << " {\n";
            } else {
                namesOut << "enum " << scope << " : int {\n";
            }
            continue;
        }
        if (text[0] == '@') {
            Fail(file, line, "unknown directive: " + text.substr(0, text.find_first_of(" \t")));
        }
        if (columns.empty()) {
            Fail(file, line, "row before @columns");
        }
        std::vector<std::string> cells = Split(text, '\t');
        if (cells.size() != columns.size()) {
            Fail(file, line,
                 "row has " + std::to_string(cells.size()) + " cells, expected " +
                     std::to_string(columns.size()));
        }
        std::vector<size_t> emitted;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].type != "name") {
                emitted.push_back(i);
            }
        }
        out << "{";
        for (size_t k = 0; k < emitted.size(); ++k) {
            size_t i = emitted[k];
            out << (k ? ", " : "");
            // A raw cell ".member = value" fills another member of a union in the column's place.
            bool ownDesignator = columns[i].type == "raw" && !cells[i].empty() && cells[i][0] == '.';
            if (emitted.size() > 1 && !ownDesignator) {
                out << "." << columns[i].name << " = ";
            }
            out << Cell(columns[i], cells[i], file, line);
        }
        out << "},\n";
        if (names.kind != NamesSpec::kNone) {
            const std::string& name = cells[names.nameColumn];
            if (name != "-") {
                if (names.kind != NamesSpec::kEnum) {
                    namesOut << ValuedName(names, columns, cells, namesSeen, valuesSeen, file, line);
                } else {
                    CheckName(name, namesSeen, file, line);
                    namesOut << "    " << name << " = " << rows << ",\n";
                }
            } else if (names.kind == NamesSpec::kEnum) {
                Fail(file, line, "every row of an enumeration needs a name");
            }
        }
        ++rows;
    }
    if (columns.empty()) {
        Fail(file, line, "no @columns line");
    }
    if (argc == 4 && names.kind == NamesSpec::kNone) {
        Fail(file, line, "a names header was asked for, but the table has no @constants or @enum line");
    }
    if (argc == 3 && names.kind != NamesSpec::kNone) {
        Fail(file, names.line, "the table names its rows, but no names header was asked for");
    }
    std::ofstream result(argv[2], std::ios::trunc);
    result << out.str();
    if (!result) {
        std::cerr << argv[2] << ": error: cannot write\n";
        return 1;
    }
    if (argc == 4) {
        if (names.kind == NamesSpec::kConstants) {
            namesOut << "} // namespace " << names.scope << "\n";
        } else if (names.kind == NamesSpec::kEnumClass) {
            for (const std::string& more : names.moreTables) {
                namesOut << MoreEnumerators(names, columns, Beside(file, more), namesSeen, valuesSeen);
            }
            namesOut << "};\n";
        } else {
            namesOut << "    k" << names.scope << "Count\n};\n";
        }
        std::ofstream header(argv[3], std::ios::trunc);
        header << generatedLine << "#pragma once\n\n" << namesOut.str();
        if (!header) {
            std::cerr << argv[3] << ": error: cannot write\n";
            return 1;
        }
    }
    return 0;
}
