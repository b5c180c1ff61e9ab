// One registry hive in memory and its text form on disk.
//
// The hive file is plain ASCII text, one record a line, each line ending with '\n':
//
//   GRYN REGISTRY HIVE 1                 the first line, exactly
//   K "<path>"                           a key: its full path from the hive root ("" is the root)
//   V <type> "<name>"=<hex>              a value of the key above: type in decimal, data as
//                                        lower-case hex pairs (nothing after '=' when empty)
//   END <keys> <values>                  the last line: counts of the K and V lines
//
// Every key has its own K line, the root first, a parent always before its subkeys; the values
// of a key follow its K line in their order of creation. In paths and names, the characters
// '!'..'~' other than '%' and '"' stand for themselves and every other UTF-16 code unit is
// written as '%' and four upper-case hex digits (a space is "%0020", a backslash inside a
// value name is "\" as it is). Anything else (unknown record, bad escape, odd hex, a key whose
// parent is missing, a duplicate key or value, counts that do not match, a missing END line,
// a line or file over the limits) makes the whole hive damaged.
#include "registry_hive.h"

#include "wide.h"

#include <charconv>
#include <iterator>

namespace gryn::platform {

namespace {

constexpr std::string_view kMagic = "GRYN REGISTRY HIVE 1";
constexpr size_t kMaxLineBytes = 2 * kMaxValueBytes + 8 * kMaxValueNameChars + 64;

void AppendEscaped(std::string& out, std::u16string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    for (char16_t c : s) {
        if (c > 0x20 && c < 0x7F && c != u'%' && c != u'"') {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += hex[(c >> shift) & 0xF];
        }
    }
    out += '"';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted escaped name at the front of line; advances past the closing quote.
bool ReadEscaped(std::string_view& line, std::u16string& out, size_t maxChars) {
    if (line.empty() || line[0] != '"') {
        return false;
    }
    out.clear();
    size_t i = 1;
    while (i < line.size() && line[i] != '"') {
        if (out.size() >= maxChars) {
            return false;
        }
        char c = line[i];
        if (c != '%') {
            if (c <= 0x20 || c >= 0x7F) {
                return false;
            }
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        if (i + 5 > line.size()) {
            return false;
        }
        unsigned v = 0;
        for (size_t k = 1; k <= 4; ++k) {
            int d = HexDigit(line[i + k]);
            if (d < 0) {
                return false;
            }
            v = (v << 4) | static_cast<unsigned>(d);
        }
        out += static_cast<char16_t>(v);
        i += 5;
    }
    if (i >= line.size()) {
        return false;
    }
    line.remove_prefix(i + 1);
    return true;
}

bool ReadHex(std::string_view text, std::string& out) {
    if (text.size() % 2 != 0 || text.size() / 2 > kMaxValueBytes) {
        return false;
    }
    out.resize(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = HexDigit(text[2 * i]);
        int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out[i] = static_cast<char>((hi << 4) | lo);
    }
    return true;
}

bool ReadNumber(std::string_view& line, std::uint64_t& out) {
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
    if (ec != std::errc() || end == line.data()) {
        return false;
    }
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    return true;
}

bool ValidKeyPath(std::u16string_view path) {
    if (path.empty()) {
        return true;
    }
    std::u16string joined;
    return JoinKeyPath(u"", path, joined) == ERROR_SUCCESS && joined == path;
}

// The parser's state between lines.
struct ParseState {
    Hive& hive;
    RegKey* key = nullptr;
    std::uint64_t keys = 0;
    std::uint64_t values = 0;
    bool ended = false;
};

bool ParseKeyLine(std::string_view line, ParseState& st) {
    std::u16string path;
    if (!ReadEscaped(line, path, kMaxKeyDepth * (kMaxKeyNameChars + 1)) || !line.empty() ||
        !ValidKeyPath(path)) {
        return false;
    }
    if (st.keys == 0) {
        // The root comes first.
        if (!path.empty()) {
            return false;
        }
        st.key = st.hive.FindKey(u"");
        st.keys = 1;
        return true;
    }
    if (path.empty() || st.hive.FindKey(path) || !st.hive.FindKey(ParentPath(path)) ||
        st.keys >= kMaxHiveKeys) {
        return false;
    }
    bool created = false;
    st.key = st.hive.CreateKey(path, &created);
    ++st.keys;
    return created;
}

bool ParseValueLine(std::string_view line, ParseState& st) {
    std::uint64_t type = 0;
    std::u16string name;
    if (!st.key || !ReadNumber(line, type) || type > 0xFFFFFFFFu || line.empty() || line[0] != ' ') {
        return false;
    }
    line.remove_prefix(1);
    if (!ReadEscaped(line, name, kMaxValueNameChars) || line.empty() || line[0] != '=') {
        return false;
    }
    std::string data;
    if (!ReadHex(line.substr(1), data) || Hive::FindValue(*st.key, name)) {
        return false;
    }
    Hive::SetValue(*st.key, name, static_cast<DWORD>(type), std::move(data));
    ++st.values;
    return true;
}

bool ParseEndLine(std::string_view line, ParseState& st) {
    std::uint64_t keys = 0;
    std::uint64_t values = 0;
    if (!ReadNumber(line, keys) || line.empty() || line[0] != ' ') {
        return false;
    }
    line.remove_prefix(1);
    if (!ReadNumber(line, values) || !line.empty()) {
        return false;
    }
    st.ended = true;
    return keys == st.keys && values == st.values;
}

bool ParseLine(std::string_view line, ParseState& st) {
    if (st.ended) {
        return false;
    }
    if (line.substr(0, 4) == "END ") {
        return ParseEndLine(line.substr(4), st);
    }
    if (line.size() < 2 || line[1] != ' ') {
        return false;
    }
    std::string_view rest = line.substr(2);
    switch (line[0]) {
    case 'K':
        return ParseKeyLine(rest, st);
    case 'V':
        return ParseValueLine(rest, st);
    default:
        return false;
    }
}

} // namespace

std::u16string FoldName(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        c = FoldCase(c);
    }
    return out;
}

DWORD JoinKeyPath(std::u16string_view base, std::u16string_view sub, std::u16string& out) {
    if (!sub.empty() && sub.back() == u'\\') {
        sub.remove_suffix(1);
    }
    out.assign(base);
    if (sub.empty()) {
        return ERROR_SUCCESS;
    }
    size_t depth = base.empty() ? 0 : 1;
    for (char16_t c : base) {
        depth += c == u'\\';
    }
    size_t pos = 0;
    while (pos <= sub.size()) {
        size_t next = sub.find(u'\\', pos);
        if (next == std::u16string_view::npos) {
            next = sub.size();
        }
        if (next == pos) {
            return ERROR_BAD_PATHNAME;
        }
        if (next - pos > kMaxKeyNameChars || ++depth > kMaxKeyDepth) {
            return ERROR_INVALID_PARAMETER;
        }
        if (!out.empty()) {
            out += u'\\';
        }
        out.append(sub.substr(pos, next - pos));
        pos = next + 1;
    }
    return ERROR_SUCCESS;
}

std::u16string_view ParentPath(std::u16string_view path) {
    size_t slash = path.rfind(u'\\');
    return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

Hive::Hive() {
    Add(keys_.try_emplace(u"", std::make_shared<RegKey>()).first);
}

Hive::Hive(const Hive& other) : keys_(other.keys_) {
    Reindex();
}

Hive& Hive::operator=(const Hive& other) {
    if (this != &other) {
        keys_ = other.keys_;
        Reindex();
    }
    return *this;
}

void Hive::Add(KeyMap::iterator it) {
    index_[std::u16string_view(it->first)] = &it->second;
}

RegKey* Hive::Own(std::shared_ptr<RegKey>& slot) {
    if (slot.use_count() > 1) {
        slot = std::make_shared<RegKey>(*slot);
    }
    return slot.get();
}

void Hive::Reindex() {
    index_.clear();
    index_.reserve(keys_.size());
    for (auto it = keys_.begin(); it != keys_.end(); ++it) {
        Add(it);
    }
}

std::shared_ptr<RegKey>* Hive::Lookup(std::u16string_view path) const {
    // Most paths fold into the buffer on the stack; a longer one takes a string.
    char16_t buffer[256];
    std::u16string longer;
    std::u16string_view folded;
    if (path.size() <= std::size(buffer)) {
        for (size_t i = 0; i < path.size(); ++i) {
            buffer[i] = FoldCase(path[i]);
        }
        folded = std::u16string_view(buffer, path.size());
    } else {
        longer = FoldName(path);
        folded = longer;
    }
    auto it = index_.find(folded);
    return it == index_.end() ? nullptr : it->second;
}

const RegKey* Hive::FindKey(std::u16string_view path) const {
    std::shared_ptr<RegKey>* slot = Lookup(path);
    return slot ? slot->get() : nullptr;
}

RegKey* Hive::FindKey(std::u16string_view path) {
    std::shared_ptr<RegKey>* slot = Lookup(path);
    return slot ? Own(*slot) : nullptr;
}

RegKey* Hive::CreateKey(std::u16string_view path, bool* created) {
    *created = false;
    // A key that exists has all its parents (keys go only without subkeys): one look finds it.
    if (RegKey* existing = FindKey(path)) {
        return existing;
    }
    // The deepest part that exists is found from the end (a key that exists has all its parents),
    // so that only the parts below it are folded and made.
    const RegKey* key = nullptr;
    size_t pos = 0;
    for (size_t slash = path.rfind(u'\\'); slash != std::u16string_view::npos && slash > 0;
         slash = path.rfind(u'\\', slash - 1)) {
        if (std::shared_ptr<RegKey>* parent = Lookup(path.substr(0, slash))) {
            key = parent->get();
            pos = slash + 1;
            break;
        }
    }
    if (!key) {
        key = Lookup(u"")->get();
    }
    std::shared_ptr<RegKey>* slot = nullptr;
    while (pos < path.size()) {
        size_t next = path.find(u'\\', pos);
        if (next == std::u16string_view::npos) {
            next = path.size();
        }
        std::u16string_view prefix = path.substr(0, next);
        auto [it, isNew] = keys_.try_emplace(FoldName(prefix));
        if (isNew) {
            // A new part takes its spelling from the caller, under its parent's spelling.
            auto part = std::make_shared<RegKey>();
            part->path = key->path;
            if (!part->path.empty()) {
                part->path += u'\\';
            }
            part->path.append(path.substr(pos, next - pos));
            it->second = std::move(part);
            Add(it);
        }
        *created = isNew;
        slot = &it->second;
        key = slot->get();
        pos = next + 1;
    }
    // The path is not empty (the root exists): the loop found or made its last part.
    return Own(*slot);
}

std::vector<std::u16string> Hive::SubkeyNames(std::u16string_view path) const {
    std::vector<std::u16string> names;
    std::u16string prefix = FoldName(path);
    if (!prefix.empty()) {
        prefix += u'\\';
    }
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        const std::u16string& folded = it->first;
        if (folded.compare(0, prefix.size(), prefix) != 0) {
            break;
        }
        if (folded.size() == prefix.size() || folded.find(u'\\', prefix.size()) != std::u16string::npos) {
            continue;
        }
        const std::u16string& spelled = it->second->path;
        names.push_back(spelled.substr(spelled.size() - (folded.size() - prefix.size())));
    }
    return names;
}

bool Hive::HasSubkeys(std::u16string_view path) const {
    std::u16string prefix = FoldName(path);
    if (!prefix.empty()) {
        prefix += u'\\';
    }
    auto it = keys_.lower_bound(prefix);
    if (it != keys_.end() && it->first.empty()) {
        ++it;
    }
    return it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

void Hive::RemoveKey(std::u16string_view path) {
    if (path.empty()) {
        return;
    }
    auto it = keys_.find(FoldName(path));
    if (it != keys_.end()) {
        index_.erase(std::u16string_view(it->first));
        keys_.erase(it);
    }
}

void Hive::RemoveTree(std::u16string_view path) {
    std::u16string folded = FoldName(path);
    if (folded.empty()) {
        keys_.clear();
        index_.clear();
        Add(keys_.try_emplace(u"", std::make_shared<RegKey>()).first);
        return;
    }
    std::u16string prefix = folded + u'\\';
    if (auto self = keys_.find(folded); self != keys_.end()) {
        index_.erase(std::u16string_view(self->first));
        keys_.erase(self);
    }
    auto it = keys_.lower_bound(prefix);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        index_.erase(std::u16string_view(it->first));
        it = keys_.erase(it);
    }
}

const RegValue* Hive::FindValue(const RegKey& key, std::u16string_view name) {
    for (const auto& v : key.values) {
        if (EqualNoCase(v->name, name)) {
            return v.get();
        }
    }
    return nullptr;
}

void Hive::SetValue(RegKey& key, std::u16string_view name, DWORD type, std::string data) {
    for (auto& v : key.values) {
        if (EqualNoCase(v->name, name)) {
            v = std::make_shared<const RegValue>(RegValue{v->name, type, std::move(data)});
            return;
        }
    }
    key.values.push_back(
        std::make_shared<const RegValue>(RegValue{std::u16string(name), type, std::move(data)}));
}

bool Hive::RemoveValue(RegKey& key, std::u16string_view name) {
    for (auto it = key.values.begin(); it != key.values.end(); ++it) {
        if (EqualNoCase((*it)->name, name)) {
            key.values.erase(it);
            return true;
        }
    }
    return false;
}

std::string Hive::Serialize() const {
    static const char hex[] = "0123456789abcdef";
    std::string out(kMagic);
    out += '\n';
    size_t values = 0;
    // The map is ordered by folded path, so every parent comes before its subkeys.
    for (const auto& [folded, shared] : keys_) {
        const RegKey& key = *shared;
        out += "K ";
        AppendEscaped(out, key.path);
        out += '\n';
        for (const auto& shared : key.values) {
            const RegValue& v = *shared;
            out += "V " + std::to_string(v.type) + " ";
            AppendEscaped(out, v.name);
            out += '=';
            for (unsigned char b : v.data) {
                out += hex[b >> 4];
                out += hex[b & 0xF];
            }
            out += '\n';
            ++values;
        }
    }
    out += "END " + std::to_string(keys_.size()) + " " + std::to_string(values) + "\n";
    return out;
}

bool Hive::Parse(std::string_view text, Hive& out) {
    out = Hive();
    Hive parsed;
    ParseState st{parsed};
    if (text.size() > kMaxHiveBytes) {
        return false;
    }
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos || end - pos > kMaxLineBytes) {
            return false; // every line ends with '\n'
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != kMagic) {
                return false;
            }
            first = false;
            continue;
        }
        if (!ParseLine(line, st)) {
            return false;
        }
    }
    if (!st.ended) {
        return false;
    }
    out = std::move(parsed);
    return true;
}

} // namespace gryn::platform
