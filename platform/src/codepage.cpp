// Code-page conversions through glibc iconv: the engine, and the Windows functions built on it.
#include "codepage.h"

#include "platform/winbase.h"
#include "platform/wincodepage.h"

#include "machine_state.h"
#include "wide.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <iterator>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

using namespace gryn::platform;

namespace {

enum class CodePageKind { SingleByte, DoubleByte932, DoubleByte, Utf8 };

struct CodePageInfo {
    UINT id;
    const char* iconvName;
    CodePageKind kind;
    bool ansi; // may be the machine's ANSI code page
    UINT oem;  // the OEM code page that goes with it as an ANSI code page
};

// Every code page this layer converts. 1256's OEM partner (720) is missing from glibc, so a
// 1256 machine keeps 1256 for CP_OEMCP. Each of them turns the bytes 0x00-0x7F into the units of
// the same values and back (the tests hold every converter to it), so 7-bit text converts without
// a converter: a process whose texts are all 7-bit opens none.
constexpr CodePageInfo kCodePages[] = {
    {874, "CP874", CodePageKind::SingleByte, true, 874},
    {932, "CP932", CodePageKind::DoubleByte932, true, 932},
    {936, "CP936", CodePageKind::DoubleByte, true, 936},
    {949, "CP949", CodePageKind::DoubleByte, true, 949},
    {950, "CP950", CodePageKind::DoubleByte, true, 950},
    {1250, "CP1250", CodePageKind::SingleByte, true, 852},
    {1251, "CP1251", CodePageKind::SingleByte, true, 866},
    {1252, "CP1252", CodePageKind::SingleByte, true, 437},
    {1253, "CP1253", CodePageKind::SingleByte, true, 737},
    {1254, "CP1254", CodePageKind::SingleByte, true, 857},
    {1255, "CP1255", CodePageKind::SingleByte, true, 862},
    {1256, "CP1256", CodePageKind::SingleByte, true, 1256},
    {1257, "CP1257", CodePageKind::SingleByte, true, 775},
    {1258, "CP1258", CodePageKind::SingleByte, true, 1258},
    {65001, "UTF-8", CodePageKind::Utf8, true, 65001},
    {437, "CP437", CodePageKind::SingleByte, false, 437},
    {737, "CP737", CodePageKind::SingleByte, false, 737},
    {775, "CP775", CodePageKind::SingleByte, false, 775},
    {850, "CP850", CodePageKind::SingleByte, false, 850},
    {852, "CP852", CodePageKind::SingleByte, false, 852},
    {855, "CP855", CodePageKind::SingleByte, false, 855},
    {857, "CP857", CodePageKind::SingleByte, false, 857},
    {862, "CP862", CodePageKind::SingleByte, false, 862},
    {866, "CP866", CodePageKind::SingleByte, false, 866},
};

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

const CodePageInfo* FindCodePage(UINT id) {
    for (const CodePageInfo& info : kCodePages) {
        if (info.id == id) {
            return &info;
        }
    }
    return nullptr;
}

// The machine's ANSI code page, 1252 when the setting names none this layer supports.
const CodePageInfo& AnsiCodePageInfo() {
    const CodePageInfo* info = FindCodePage(MachineAnsiCodePage());
    return info && info->ansi ? *info : *FindCodePage(1252);
}

// The iconv descriptors of the process not in use, by code page and direction, under one lock.
// A descriptor keeps a shift state, so one conversion at a time uses it; opening one loads the
// converter's module, so those given back are kept for the next conversions.
class DescriptorPool {
  public:
    // A descriptor of the code page and direction in its initial shift state; kNoDescriptor when
    // iconv has no converter for it.
    iconv_t Take(const CodePageInfo& info, bool decode) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            std::vector<iconv_t>& idle = idle_[std::make_pair(info.id, decode)];
            if (!idle.empty()) {
                const iconv_t cd = idle.back();
                idle.pop_back();
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                return cd;
            }
        }
        return decode ? iconv_open("UTF-16LE", info.iconvName) : iconv_open(info.iconvName, "UTF-16LE");
    }
    void Give(const CodePageInfo& info, bool decode, iconv_t cd) {
        std::lock_guard<std::mutex> guard(lock_);
        idle_[std::make_pair(info.id, decode)].push_back(cd);
    }

  private:
    std::mutex lock_;
    std::map<std::pair<UINT, bool>, std::vector<iconv_t>> idle_;
};

DescriptorPool& Pool() {
    static DescriptorPool* pool = new DescriptorPool; // lives as long as the process
    return *pool;
}

// An iconv descriptor of one code page and direction, taken from the pool for one conversion and
// given back after it. None for a null code page.
class Descriptor {
  public:
    Descriptor(const CodePageInfo* info, bool decode)
        : info_(info), decode_(decode), cd_(info ? Pool().Take(*info, decode) : kNoDescriptor) {}
    ~Descriptor() {
        if (cd_ != kNoDescriptor) {
            Pool().Give(*info_, decode_, cd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    operator iconv_t() const { return cd_; }

  private:
    const CodePageInfo* info_;
    bool decode_;
    iconv_t cd_;
};

void PutUnit(char*& out, size_t& left, char16_t unit) {
    out[0] = static_cast<char>(unit & 0xFF);
    out[1] = static_cast<char>(unit >> 8);
    out += 2;
    left -= 2;
}

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// True when the single byte b is a character of the single-byte code page.
bool ByteDecodes(const CodePageInfo& info, unsigned char b) {
    const Descriptor cd(&info, true);
    if (cd == kNoDescriptor) {
        return false;
    }
    char byte = static_cast<char>(b);
    char* in = &byte;
    size_t inLeft = 1;
    char units[8];
    char* out = units;
    size_t outLeft = sizeof units;
    return iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
}

// True when every unit is below 0x80. The units are read eight bytes at a time: a unit at or above
// 0x80 sets a bit of the mask in its place of the (little-endian) word.
template <typename Unit> bool AllAscii(const Unit* units, size_t n) {
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr std::uint64_t kMask = sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
    constexpr size_t kPerWord = 8 / sizeof(Unit);
    std::uint64_t seen = 0;
    size_t i = 0;
    for (; i + kPerWord <= n; i += kPerWord) {
        std::uint64_t word = 0;
        std::memcpy(&word, units + i, sizeof word);
        seen |= word;
    }
    if ((seen & kMask) != 0) {
        return false;
    }
    for (; i < n; ++i) {
        if (static_cast<std::make_unsigned_t<Unit>>(units[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Copies n ASCII bytes into as many UTF-16 units, eight to a step.
void WidenAscii(const char* from, size_t n, char16_t* to) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        to[i] = static_cast<unsigned char>(from[i]);
        to[i + 1] = static_cast<unsigned char>(from[i + 1]);
        to[i + 2] = static_cast<unsigned char>(from[i + 2]);
        to[i + 3] = static_cast<unsigned char>(from[i + 3]);
        to[i + 4] = static_cast<unsigned char>(from[i + 4]);
        to[i + 5] = static_cast<unsigned char>(from[i + 5]);
        to[i + 6] = static_cast<unsigned char>(from[i + 6]);
        to[i + 7] = static_cast<unsigned char>(from[i + 7]);
    }
    for (; i < n; ++i) {
        to[i] = static_cast<unsigned char>(from[i]);
    }
}

// Copies n UTF-16 units below 0x80 into as many bytes, eight to a step.
void NarrowAscii(const char16_t* from, size_t n, char* to) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        to[i] = static_cast<char>(from[i]);
        to[i + 1] = static_cast<char>(from[i + 1]);
        to[i + 2] = static_cast<char>(from[i + 2]);
        to[i + 3] = static_cast<char>(from[i + 3]);
        to[i + 4] = static_cast<char>(from[i + 4]);
        to[i + 5] = static_cast<char>(from[i + 5]);
        to[i + 6] = static_cast<char>(from[i + 6]);
        to[i + 7] = static_cast<char>(from[i + 7]);
    }
    for (; i < n; ++i) {
        to[i] = static_cast<char>(from[i]);
    }
}

// Writes n decoded units (UTF-16LE bytes) as text.
std::u16string UnitsOf(const std::string& bytes, size_t n) {
    std::u16string text(n, u'\0');
    for (size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return text;
}

// What stands in for the unit at text[at] that the code page refused: the bytes, and how many
// units they replace. Single-byte code pages give U+0080..U+009F back as the same-valued byte
// when that byte is none of their characters, as Windows does.
std::string Substitute(const CodePageInfo& info, std::u16string_view text, size_t at,
                       std::string_view defaultChar, EncodedText& result, size_t& units) {
    char16_t c = text[at];
    units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
        units = 2;
    } else if (IsSurrogate(c)) {
        result.invalid = true;
        if (info.kind == CodePageKind::Utf8) {
            return "\xEF\xBF\xBD";
        }
    } else if (info.kind == CodePageKind::SingleByte && c >= 0x80 && c <= 0x9F &&
               !ByteDecodes(info, static_cast<unsigned char>(c))) {
        return std::string(1, static_cast<char>(c));
    }
    result.usedDefault = true;
    return std::string(defaultChar);
}

} // namespace

namespace gryn::platform {

UINT ResolveCodePage(UINT codePage) {
    if (codePage == CP_ACP) {
        return AnsiCodePageInfo().id;
    }
    if (codePage == CP_OEMCP) {
        return AnsiCodePageInfo().oem;
    }
    return FindCodePage(codePage) ? codePage : 0;
}

bool IsLeadByteOf(UINT codePage, unsigned char b) {
    const CodePageInfo* info = FindCodePage(codePage);
    if (!info) {
        return false;
    }
    switch (info->kind) {
    case CodePageKind::DoubleByte932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case CodePageKind::DoubleByte:
        return b >= 0x81 && b <= 0xFE;
    case CodePageKind::SingleByte:
    case CodePageKind::Utf8:
        return false;
    }
    return false;
}

DecodedText DecodeBytes(UINT codePage, std::string_view bytes, size_t maxUnits) {
    DecodedText result;
    const CodePageInfo* info = FindCodePage(codePage);
    if (info && AllAscii(bytes.data(), bytes.size())) {
        result.consumed = std::min(maxUnits, bytes.size());
        result.text.resize(result.consumed);
        WidenAscii(bytes.data(), result.consumed, result.text.data());
        return result;
    }
    const Descriptor cd(info, true);
    if (cd == kNoDescriptor) {
        result.invalid = !bytes.empty();
        return result;
    }
    // No byte decodes to more than one unit, so the input's size bounds the output.
    std::string units(std::min(maxUnits, bytes.size()) * 2, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* out = units.data();
    size_t outLeft = units.size();
    bool full = false;
    while (inLeft > 0 && !full) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
            break;
        }
        // A byte iconv refuses becomes one unit; a character iconv holds back (a base letter
        // waiting for a combining mark) goes out first.
        if (errno == E2BIG || iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1) ||
            outLeft < 2) {
            full = true;
            break;
        }
        auto b = static_cast<unsigned char>(*in);
        char16_t unit = info->kind == CodePageKind::SingleByte && b >= 0x80 && b <= 0x9F ? b : u'\xFFFD';
        result.invalid |= unit == u'\xFFFD';
        PutUnit(out, outLeft, unit);
        ++in;
        --inLeft;
    }
    if (!full) {
        iconv(cd, nullptr, nullptr, &out, &outLeft);
    }
    result.consumed = bytes.size() - inLeft;
    result.text = UnitsOf(units, (units.size() - outLeft) / 2);
    return result;
}

EncodedText EncodeText(UINT codePage, std::u16string_view text, std::string_view defaultChar,
                       size_t maxBytes) {
    EncodedText result;
    const CodePageInfo* info = FindCodePage(codePage);
    if (info && AllAscii(text.data(), text.size())) {
        result.consumed = std::min(maxBytes, text.size());
        result.bytes.resize(result.consumed);
        NarrowAscii(text.data(), result.consumed, result.bytes.data());
        return result;
    }
    const Descriptor cd(info, false);
    if (cd == kNoDescriptor) {
        result.invalid = !text.empty();
        return result;
    }
    std::string input(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        input[2 * i] = static_cast<char>(text[i] & 0xFF);
        input[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    // A unit never needs more than three bytes (UTF-8), a stand-in at most three.
    std::string bytes(std::min(maxBytes, text.size() * 3 + 4), '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = bytes.data();
    size_t outLeft = bytes.size();
    bool full = false;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == E2BIG || iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
            full = true;
            break;
        }
        size_t units = 1;
        std::string stand = Substitute(*info, text, (input.size() - inLeft) / 2, defaultChar, result, units);
        if (outLeft < stand.size()) {
            full = true;
            break;
        }
        std::memcpy(out, stand.data(), stand.size());
        out += stand.size();
        outLeft -= stand.size();
        in += 2 * units;
        inLeft -= 2 * units;
    }
    if (!full) {
        iconv(cd, nullptr, nullptr, &out, &outLeft);
    }
    result.consumed = (input.size() - inLeft) / 2;
    bytes.resize(bytes.size() - outLeft);
    result.bytes = std::move(bytes);
    return result;
}

std::u16string AnsiToUtf16(std::string_view bytes, UINT codePage) {
    UINT cp = ResolveCodePage(codePage);
    return DecodeBytes(cp ? cp : 1252, bytes).text;
}

std::string Utf16ToAnsi(std::u16string_view text, UINT codePage) {
    UINT cp = ResolveCodePage(codePage);
    return EncodeText(cp ? cp : 1252, text).bytes;
}

} // namespace gryn::platform

namespace {

// Copies a converted string out under the Windows size rules: a capacity of 0 asks for the
// size, a smaller capacity than needed fails. Answers the element count or 0.
template <typename Str, typename Ch> int AnswerConverted(const Str& converted, Ch* dst, int capacity) {
    if (converted.size() > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int needed = static_cast<int>(converted.size());
    if (capacity == 0) {
        return needed;
    }
    if (needed > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, converted.data(), converted.size() * sizeof(Ch));
    return needed;
}

bool Overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes) {
    auto x = reinterpret_cast<std::uintptr_t>(a);
    auto y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + bBytes && y < x + aBytes;
}

// The stand-in bytes a caller asked for: one character of the code page (two bytes when it
// starts with a lead byte).
std::string DefaultCharOf(UINT codePage, LPCSTR lpDefaultChar) {
    if (!lpDefaultChar) {
        return "?";
    }
    auto lead = static_cast<unsigned char>(lpDefaultChar[0]);
    size_t n = IsLeadByteOf(codePage, lead) && lpDefaultChar[1] != '\0' ? 2 : 1;
    return std::string(lpDefaultChar, n);
}

} // namespace

UINT GetACP() {
    return AnsiCodePageInfo().id;
}

UINT GetOEMCP() {
    return AnsiCodePageInfo().oem;
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    UINT cp = ResolveCodePage(CodePage);
    if (!cp || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    if (cchWideChar > 0 &&
        Overlaps(lpMultiByteStr, length, lpWideCharStr, static_cast<size_t>(cchWideChar) * sizeof(WCHAR))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DecodedText decoded = DecodeBytes(cp, std::string_view(lpMultiByteStr, length));
    if (decoded.invalid && (dwFlags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return AnswerConverted(decoded.text, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        BOOL* lpUsedDefaultChar) {
    UINT cp = ResolveCodePage(CodePage);
    if (!cp || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 has no default character; WC_ERR_INVALID_CHARS belongs to UTF-8 alone.
    bool utf8 = cp == CP_UTF8;
    if (utf8 && (lpDefaultChar || lpUsedDefaultChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (dwFlags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = cchWideChar == -1 ? View(lpWideCharStr).size() + 1 : static_cast<size_t>(cchWideChar);
    if (cbMultiByte > 0 &&
        Overlaps(lpWideCharStr, length * sizeof(WCHAR), lpMultiByteStr, static_cast<size_t>(cbMultiByte))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    EncodedText encoded =
        EncodeText(cp, std::u16string_view(lpWideCharStr, length), DefaultCharOf(cp, lpDefaultChar));
    if (encoded.invalid && (dwFlags & WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    int answer = AnswerConverted(encoded.bytes, lpMultiByteStr, cbMultiByte);
    if (answer > 0 && lpUsedDefaultChar) {
        *lpUsedDefaultChar = encoded.usedDefault ? TRUE : FALSE;
    }
    return answer;
}

BOOL IsDBCSLeadByte(BYTE TestChar) {
    return IsLeadByteOf(ResolveCodePage(CP_ACP), TestChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    UINT cp = ResolveCodePage(CodePage);
    if (!cp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return IsLeadByteOf(cp, TestChar) ? TRUE : FALSE;
}

LONG RtlMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString, ULONG* BytesInUnicodeString,
                            const char* MultiByteString, ULONG BytesInMultiByteString) {
    size_t room = MaxBytesInUnicodeString / sizeof(WCHAR);
    if ((room > 0 && !UnicodeString) || (BytesInMultiByteString > 0 && !MultiByteString)) {
        return STATUS_INVALID_PARAMETER;
    }
    std::string_view bytes = MultiByteString ? std::string_view(MultiByteString, BytesInMultiByteString) : "";
    // The machine's ANSI code page (what ResolveCodePage(CP_ACP) names), looked up once.
    const CodePageInfo& info = AnsiCodePageInfo();
    const UINT cp = info.id;
    // ASCII text is copied unit by unit, as the converter would give it, without a block.
    if (AllAscii(bytes.data(), bytes.size())) {
        const size_t n = std::min(room, bytes.size());
        WidenAscii(bytes.data(), n, UnicodeString);
        if (BytesInUnicodeString) {
            *BytesInUnicodeString = static_cast<ULONG>(n * sizeof(WCHAR));
        }
        return STATUS_SUCCESS;
    }
    DecodedText decoded = DecodeBytes(cp, bytes, room);
    if (!decoded.text.empty()) {
        std::memcpy(UnicodeString, decoded.text.data(), decoded.text.size() * sizeof(WCHAR));
    }
    if (BytesInUnicodeString) {
        *BytesInUnicodeString = static_cast<ULONG>(decoded.text.size() * sizeof(WCHAR));
    }
    return STATUS_SUCCESS;
}

LONG RtlUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                            ULONG* BytesInMultiByteString, LPCWSTR UnicodeString,
                            ULONG BytesInUnicodeString) {
    size_t units = BytesInUnicodeString / sizeof(WCHAR);
    if ((MaxBytesInMultiByteString > 0 && !MultiByteString) || (units > 0 && !UnicodeString)) {
        return STATUS_INVALID_PARAMETER;
    }
    std::u16string_view text = UnicodeString ? std::u16string_view(UnicodeString, units) : u"";
    // The machine's ANSI code page (what ResolveCodePage(CP_ACP) names), looked up once.
    const CodePageInfo& info = AnsiCodePageInfo();
    const UINT cp = info.id;
    // ASCII text is copied byte by byte, as the converter would give it, without a block.
    if (AllAscii(text.data(), text.size())) {
        const size_t n = std::min<size_t>(MaxBytesInMultiByteString, text.size());
        NarrowAscii(text.data(), n, MultiByteString);
        if (BytesInMultiByteString) {
            *BytesInMultiByteString = static_cast<ULONG>(n);
        }
        return STATUS_SUCCESS;
    }
    EncodedText encoded = EncodeText(cp, text, "?", MaxBytesInMultiByteString);
    if (!encoded.bytes.empty()) {
        std::memcpy(MultiByteString, encoded.bytes.data(), encoded.bytes.size());
    }
    if (BytesInMultiByteString) {
        *BytesInMultiByteString = static_cast<ULONG>(encoded.bytes.size());
    }
    return STATUS_SUCCESS;
}
