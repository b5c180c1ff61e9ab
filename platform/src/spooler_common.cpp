// The spooler's shared pieces: printer handles, key paths, typed values and record packing.
#include "spooler_internal.h"

#include "wide.h"

namespace gryn::platform {

// Answers a shared pointer, so the object outlives a ClosePrinter on another thread for as long as
// the caller holds it. The callers take null as ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterObject> LookupPrinter(HANDLE h) {
    return LookupAs<PrinterObject>(h, ObjectKind::Printer);
}

DWORD PrinterKeyPath(std::u16string_view printerName, std::u16string& path) {
    // A comma is refused because it stands for a backslash in key names; otherwise ",,SRV,Laser"
    // and "\\SRV\Laser" would share one key.
    if (printerName.empty() || printerName.find(u',') != std::u16string_view::npos) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    std::u16string part(printerName);
    for (char16_t& c : part) {
        // A backslash would split the name into nested keys, so "\\SRV\Laser" is stored as
        // ",,SRV,Laser".
        if (c == u'\\') {
            c = u',';
        }
    }
    std::u16string full;
    if (JoinKeyPath(kPrintersKey, part, full) != ERROR_SUCCESS) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    path = std::move(full);
    return ERROR_SUCCESS;
}

DWORD DriverKeyPath(std::u16string_view driverName, std::u16string& path) {
    std::u16string full;
    // Driver names have no server form, so a backslash is refused here rather than rewritten. As
    // in PrinterKeyPath, path is set only on success.
    if (driverName.empty() || driverName.find(u'\\') != std::u16string_view::npos ||
        JoinKeyPath(kDriversKey, driverName, full) != ERROR_SUCCESS) {
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    }
    path = std::move(full);
    return ERROR_SUCCESS;
}

namespace {
std::u16string DecodeUtf16(const std::string& data) {
    // An odd last byte is dropped: five bytes give two characters.
    std::u16string out(data.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                       (static_cast<unsigned char>(data[2 * i + 1]) << 8));
    }
    return out;
}

void AppendUtf16(std::string& out, std::u16string_view s) {
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
}
} // namespace

std::u16string StringValue(const RegKey& key, std::u16string_view name, std::u16string_view fallback) {
    const RegValue* v = Hive::FindValue(key, name);
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) {
        return std::u16string(fallback);
    }
    std::u16string s = DecodeUtf16(v->data);
    // Stored text normally carries its terminator, which is cut off here with whatever follows it.
    // Text without one is taken whole.
    size_t nul = s.find(u'\0');
    return nul == std::u16string::npos ? s : s.substr(0, nul);
}

DWORD DwordValue(const RegKey& key, std::u16string_view name, DWORD fallback) {
    const RegValue* v = Hive::FindValue(key, name);
    if (!v || v->type != REG_DWORD || v->data.size() != 4) {
        return fallback;
    }
    DWORD out = 0;
    // The bytes are stored lowest first, so the loop starts at the top one: 78 56 34 12 gives
    // 0x12345678.
    for (int i = 3; i >= 0; --i) {
        out = (out << 8) | static_cast<unsigned char>(v->data[static_cast<size_t>(i)]);
    }
    return out;
}

std::vector<std::u16string> MultiStringValue(const RegKey& key, std::u16string_view name) {
    std::vector<std::u16string> list;
    const RegValue* v = Hive::FindValue(key, name);
    if (!v || v->type != REG_MULTI_SZ) {
        return list;
    }
    std::u16string all = DecodeUtf16(v->data);
    size_t pos = 0;
    // For "a", NUL, "b", NUL, NUL the loop takes "a" at 0 and "b" at 2, then finds a NUL at 4
    // itself and stops. A last string without a NUL is still taken.
    while (pos < all.size()) {
        size_t nul = all.find(u'\0', pos);
        if (nul == std::u16string::npos) {
            nul = all.size();
        }
        if (nul == pos) {
            break; // the empty string ends the list
        }
        list.push_back(all.substr(pos, nul - pos));
        pos = nul + 1;
    }
    return list;
}

std::string SzData(std::u16string_view s) {
    std::string out;
    AppendUtf16(out, s);
    out.append(2, '\0');
    return out;
}

std::string MultiSzData(const std::vector<std::u16string>& list) {
    std::string out;
    // The entries must not be empty, since MultiStringValue would read an empty one as the end of
    // the list.
    for (const std::u16string& s : list) {
        AppendUtf16(out, s);
        out.append(2, '\0');
    }
    out.append(2, '\0');
    return out;
}

std::string DwordData(DWORD v) {
    std::string out(4, '\0');
    for (size_t i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

void* InfoPacker::Place(const void* bytes, size_t size, size_t align) {
    // Rounds the offset up to the next multiple of align: 13 with align 8 becomes 16. The offset
    // counts from base_, so the address is only as aligned as the buffer is.
    used_ = (used_ + align - 1) / align * align;
    void* at = base_ ? base_ + used_ : nullptr;
    if (at && size) {
        std::memcpy(at, bytes, size);
    }
    // Advances with a null base too, which is how a measuring run gets its size.
    used_ += size;
    return at;
}

LPWSTR InfoPacker::String(std::u16string_view s) {
    // The view need not end in a NUL, so a copy gets one; "ab" takes six bytes.
    std::u16string terminated(s);
    terminated += u'\0';
    return static_cast<LPWSTR>(
        Place(terminated.data(), terminated.size() * sizeof(char16_t), alignof(char16_t)));
}

LPWSTR InfoPacker::MultiString(const std::vector<std::u16string>& list) {
    std::u16string all;
    for (const std::u16string& s : list) {
        all += s;
        all += u'\0';
    }
    all += u'\0';
    if (list.empty()) {
        all += u'\0'; // an empty list is still two NULs
    }
    return static_cast<LPWSTR>(Place(all.data(), all.size() * sizeof(char16_t), alignof(char16_t)));
}

void* InfoPacker::Block(const std::string& bytes) {
    // Eight bytes suit structures such as the DEVMODEW that LayoutLevel2 places.
    return Place(bytes.data(), bytes.size(), 8);
}

} // namespace gryn::platform
