// The job credentials of a document, read from the job-credential library into the rendering
// context: the library is loaded, asked and freed within one call.
#include "gr64/job/credential_bridge.h"

#include "contracts/job_credential_api.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/wincodepage.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/engine/render.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace gryn::render {

namespace {

// An item the rendering library reads: its number, its bit of the mask, the bytes of its UTF-16
// read (the 8-bit text keeps at most half as many bytes) and the field it is written into.
struct CredentialRow {
    DWORD item;
    JobCredentialItems bit;
    DWORD readBytes;
    FieldId field;
};
constexpr CredentialRow kRows[] = {
    {kJcItemUserCode, JobCredentialItems::kUserCode, 18, FieldId::vdmUserCode},
    {kJcItemOwnerName, JobCredentialItems::kOwnerName, 34, FieldId::vdmOwnerName},
    {kJcItemJobPassword, JobCredentialItems::kJobPassword, 18, FieldId::vdmJOBPassword},
    {kJcItemUserId, JobCredentialItems::kUserId, 18, FieldId::vdmUserID},
    {kJcItemDocumentName, JobCredentialItems::kDocumentName, 34, FieldId::vdmDocumentName},
    {kJcItemStoredPassword, JobCredentialItems::kStoredPassword, 18, FieldId::vdmStoredPassword},
    {kJcItemAuthUserName, JobCredentialItems::kAuthUserName, 258, FieldId::wdmAuthenticationUserName},
    {kJcItemAuthPassword, JobCredentialItems::kAuthPassword, 386, FieldId::wdmAuthenticationPassword},
    {kJcItemAuthNetworkKey, JobCredentialItems::kAuthNetworkKey, 66, FieldId::wdmAuthenticationNetworkKey},
};

// The interface versions asked for in turn, zero-terminated.
constexpr std::uint16_t kInterfaceVersions[] = {kJobCredentialInterfaceVersion, 0};

// The 8-bit buffers of the items and of the transform outputs.
constexpr DWORD kTextBytes = 512;
// The UTF-16 buffers of the names bound to the transform.
constexpr DWORD kNameReadBytes = 258;
// The largest size of an item or a transform output the library may ask for: what it answers
// is not trusted beyond this.
constexpr DWORD kMostLibraryBytes = 0x10000;
// The stored password's text with its terminator fits the field wdmAuthenticationPassword.
constexpr DWORD kPasswordFieldBytes = 193;
// The characters of a user name (GetUserNameW), with the terminator.
constexpr DWORD kUserNameChars = 257;

// A zeroed block that is wiped when it goes: credentials pass through it.
class SecretBlock {
  public:
    explicit SecretBlock(std::size_t bytes)
        : bytes_(bytes), data_(new (std::nothrow) BYTE[bytes ? bytes : 1]()) {}
    ~SecretBlock() { Wipe(); }
    SecretBlock(const SecretBlock&) = delete;
    SecretBlock& operator=(const SecretBlock&) = delete;

    bool Ok() const { return data_ != nullptr; }
    BYTE* Bytes() const { return data_.get(); }
    LPWSTR Text() const { return reinterpret_cast<LPWSTR>(data_.get()); }
    char* Chars() const { return reinterpret_cast<char*>(data_.get()); }
    std::size_t Size() const { return bytes_; }
    void Wipe() {
        if (data_) {
            volatile BYTE* p = data_.get();
            for (std::size_t i = 0; i < bytes_; ++i) {
                p[i] = 0;
            }
        }
    }

  private:
    std::size_t bytes_;
    std::unique_ptr<BYTE[]> data_;
};

// The printer's level-2 information in a block of its own, or null.
std::unique_ptr<BYTE[]> ReadPrinterInfo(HANDLE printer) {
    DWORD needed = 0;
    if (GetPrinterW(printer, 2, nullptr, 0, &needed) || needed < sizeof(PRINTER_INFO_2W)) {
        return nullptr;
    }
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[needed]);
    if (!block || !GetPrinterW(printer, 2, block.get(), needed, &needed)) {
        return nullptr;
    }
    return block;
}

// Whether a user name can be found for the job: the job's own unless it is missing or "UNKNOWN",
// else the calling thread's user.
bool HasJobUserName(HANDLE printer, DWORD jobId) {
    DWORD needed = 0;
    if (jobId != 0 && !GetJobW(printer, jobId, 2, nullptr, 0, &needed) && needed >= sizeof(JOB_INFO_2W)) {
        std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[needed]);
        if (block && GetJobW(printer, jobId, 2, block.get(), needed, &needed)) {
            const auto* job = reinterpret_cast<const JOB_INFO_2W*>(block.get());
            if (job->pUserName && job->pUserName[0] != 0 &&
                std::u16string_view(job->pUserName) != u"UNKNOWN") {
                return true;
            }
        }
    }
    WCHAR name[kUserNameChars] = {};
    DWORD size = kUserNameChars;
    return GetUserNameW(name, &size) && name[0] != 0;
}

// The library bound for the call: its module, exports and the two tables it handed out. Gives
// back what it holds when it goes.
class CredentialLibrary {
  public:
    ~CredentialLibrary() {
        if (table_) {
            dispose_(table_);
        }
        if (transformTable_) {
            dispose_(reinterpret_cast<JobCredentialInterface*>(transformTable_));
        }
        if (module_) {
            FreeLibrary(module_);
        }
    }

    // Loads the library of the printer's driver folder and binds both tables; false when the
    // library, an export, every interface version or the transform interface is missing.
    bool Bind(HANDLE printer) {
        WCHAR path[kEnginePathChars] = {};
        DriverDirOfPrinter(printer, path);
        std::size_t dir = std::char_traits<char16_t>::length(path);
        const std::size_t name = std::char_traits<char16_t>::length(kJobCredentialLibraryName);
        if (dir == 0 || dir + name + 2 > kEnginePathChars) {
            return false;
        }
        if (path[dir - 1] != u'\\') {
            path[dir++] = u'\\';
        }
        std::memcpy(path + dir, kJobCredentialLibraryName, (name + 1) * sizeof(WCHAR));
        module_ = LoadLibraryW(path);
        if (!module_) {
            return false;
        }
        get_ = reinterpret_cast<JobCredentialGetInterfaceProc>(
            GetProcAddress(module_, kJobCredentialGetInterfaceExport));
        dispose_ = reinterpret_cast<JobCredentialDisposeInterfaceProc>(
            GetProcAddress(module_, kJobCredentialDisposeInterfaceExport));
        if (!get_ || !dispose_) {
            return false;
        }
        for (const std::uint16_t* version = kInterfaceVersions; *version != 0 && !table_; ++version) {
            JobCredentialInterface* table = nullptr;
            if (get_(*version, &table) == 0) {
                table_ = table;
            }
        }
        JobCredentialInterface* handed = nullptr;
        if (get_(kCredentialTransformInterfaceVersion, &handed) == 0) {
            transformTable_ = reinterpret_cast<CredentialTransformInterface*>(handed);
        }
        return table_ && table_->open && table_->close && table_->getItem && table_->itemState &&
               transformTable_ && transformTable_->open && transformTable_->close &&
               transformTable_->setParameter && transformTable_->transform;
    }

    JobCredentialInterface* Table() const { return table_; }
    CredentialTransformInterface* Transform() const { return transformTable_; }

  private:
    HMODULE module_ = nullptr;
    JobCredentialGetInterfaceProc get_ = nullptr;
    JobCredentialDisposeInterfaceProc dispose_ = nullptr;
    JobCredentialInterface* table_ = nullptr;
    CredentialTransformInterface* transformTable_ = nullptr;
};

// The library's connection to the printer for the call.
struct Connection {
    JobCredentialInterface* table;
    JobCredentialConnection handle;
};

// Reads an item (UTF-16 text) into the buffer of readBytes bytes (at least 2), cut to it and
// terminated within it; false when the item has no value or the library cannot give it. A size
// beyond what any item takes is not trusted.
bool ReadItem(const Connection& c, DWORD item, LPWSTR buffer, DWORD readBytes) {
    DWORD needed = 0;
    const DWORD answer = c.table->getItem(c.handle, item, kJobCredentialKindText, nullptr, 0, &needed);
    if (answer == kJobCredentialNoValue || needed == 0 || (answer != 0 && answer != kJobCredentialMoreData) ||
        needed > kMostLibraryBytes) {
        return false;
    }
    const DWORD blockBytes = std::max(needed, readBytes);
    SecretBlock block(blockBytes);
    if (!block.Ok()) {
        return false;
    }
    DWORD again = 0;
    if (c.table->getItem(c.handle, item, kJobCredentialKindText, block.Bytes(), blockBytes, &again) != 0) {
        return false;
    }
    std::memcpy(buffer, block.Bytes(), readBytes);
    buffer[readBytes / 2 - 1] = 0;
    return true;
}

// The read of the transform: only an item whose state says it has a value.
bool GuardedReadItem(const Connection& c, DWORD item, LPWSTR buffer, DWORD readBytes) {
    DWORD state = 0;
    if (c.table->itemState(c.handle, item, &state) != 0 || !(state & kJobCredentialItemReadable)) {
        return false;
    }
    return ReadItem(c, item, buffer, readBytes);
}

// The UTF-16 text as 8-bit text of the ANSI code page in at most limit bytes with its terminator
// (limit at least 1): the characters that do not fit whole are left off.
void ToEightBit(LPCWSTR text, char* out, DWORD limit) {
    int units = static_cast<int>(std::char_traits<char16_t>::length(text));
    out[0] = 0;
    while (units > 0) {
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
        if (bytes > 0 && static_cast<DWORD>(bytes) < limit) {
            WideCharToMultiByte(CP_ACP, 0, text, units, out, bytes, nullptr, nullptr);
            out[bytes] = 0;
            return;
        }
        // One unit less, and not half of a surrogate pair.
        --units;
        if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00) {
            --units;
        }
    }
}

// One transform of the bytes in the library's two calls (the length, then the output): the
// output in the block (its length in *length); false when either call fails, the output is
// empty or is longer than limit bytes.
bool RunTransform(CredentialTransformInterface* t, CredentialTransformHandle handle, const BYTE* input,
                  DWORD inputLength, SecretBlock* output, DWORD limit, DWORD* length) {
    DWORD needed = 0;
    if (t->transform(handle, input, inputLength, nullptr, 0, &needed) != 0 || needed == 0 || needed > limit ||
        needed >= output->Size()) {
        return false;
    }
    DWORD written = 0;
    if (t->transform(handle, input, inputLength, output->Bytes(), needed, &written) != 0 || written == 0 ||
        written > needed) {
        return false;
    }
    *length = written;
    return true;
}

// "AuthenticationSecureMode" of the printer: bit 0 set asks for the bound transform.
DWORD FirstTransformMode(HANDLE printer) {
    DWORD value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD status = GetPrinterDataW(printer, u"AuthenticationSecureMode", &type,
                                         reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
    return status == ERROR_SUCCESS && needed == sizeof value && (value & 1) ? kCredentialTransformModeBound
                                                                            : kCredentialTransformModePlain;
}

// The first transform of the password (in the mode of the printer data; the bound mode first
// binds the authentication user name and network key) into the block; false when a step fails.
bool FirstTransform(const Connection& c, CredentialTransformInterface* t, HANDLE printer, SecretBlock* output,
                    DWORD* length) {
    CredentialTransformHandle handle = nullptr;
    const DWORD mode = FirstTransformMode(printer);
    if (t->open(mode, &handle) != 0) {
        return false;
    }
    bool ok = true;
    if (mode == kCredentialTransformModeBound) {
        SecretBlock userName(kNameReadBytes);
        SecretBlock networkKey(kNameReadBytes);
        const CredentialTransformNames names{userName.Text(), networkKey.Text()};
        ok = userName.Ok() && networkKey.Ok() &&
             GuardedReadItem(c, kJcItemAuthUserName, userName.Text(), kNameReadBytes) &&
             GuardedReadItem(c, kJcItemAuthNetworkKey, networkKey.Text(), kNameReadBytes) &&
             t->setParameter(handle, kCredentialTransformParameterNames, &names, sizeof names) == 0;
    }
    if (ok) {
        SecretBlock password(kTextBytes);
        SecretBlock text(kTextBytes);
        ok = password.Ok() && text.Ok() &&
             GuardedReadItem(c, kJcItemAuthPassword, password.Text(), kTextBytes);
        if (ok) {
            ToEightBit(password.Text(), text.Chars(), kTextBytes);
            ok = RunTransform(t, handle, text.Bytes(), static_cast<DWORD>(std::strlen(text.Chars())), output,
                              kMostLibraryBytes, length);
        }
    }
    t->close(handle);
    return ok;
}

// The authentication password through both transforms into the 8-bit text (empty when any step
// fails, or when the result would not fit its field whole).
void TransformPassword(const Connection& c, CredentialTransformInterface* t, HANDLE printer,
                       SecretBlock* text) {
    text->Wipe();
    DWORD length = 0;
    SecretBlock first(kMostLibraryBytes + 1);
    if (!first.Ok() || !FirstTransform(c, t, printer, &first, &length)) {
        return;
    }
    CredentialTransformHandle handle = nullptr;
    if (t->open(kCredentialTransformModeFinish, &handle) != 0) {
        return;
    }
    DWORD finished = 0;
    if (!RunTransform(t, handle, first.Bytes(), length, text, kPasswordFieldBytes - 1, &finished)) {
        text->Wipe();
    }
    t->close(handle);
}

} // namespace

int GrFetchJobCredentials(SettingsContext* context, HANDLE printer, DWORD jobId, JobCredentialItems mask) {
    if (!context) {
        return 0;
    }
    const std::unique_ptr<BYTE[]> info = ReadPrinterInfo(printer);
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
    if (!printerInfo || !printerInfo->pPrinterName) {
        return 0;
    }
    CredentialLibrary library;
    if (!library.Bind(printer) || !HasJobUserName(printer, jobId)) {
        return 0;
    }
    Connection c{library.Table(), nullptr};
    if (c.table->open(printerInfo->pPrinterName, &c.handle) != 0) {
        return 0;
    }
    for (const CredentialRow& row : kRows) {
        if (!HasAnyFlag(mask, row.bit)) {
            continue;
        }
        SecretBlock value(row.readBytes);
        SecretBlock text(kTextBytes);
        if (!value.Ok() || !text.Ok() || !ReadItem(c, row.item, value.Text(), row.readBytes)) {
            continue;
        }
        if (row.item == kJcItemAuthPassword) {
            TransformPassword(c, library.Transform(), printer, &text);
        } else {
            ToEightBit(value.Text(), text.Chars(), row.readBytes / 2);
        }
        SetItemOption(context, row.field, reinterpret_cast<std::uint64_t>(text.Bytes()));
    }
    c.table->close(c.handle);
    return 1;
}

int GrFetchJobCredentialsIfEnabled(SettingsContext* context, HANDLE printer, DWORD jobId) {
    GrFetchJobCredentials(context, printer, jobId, kGrJobCredentialMask);
    return 1;
}

} // namespace gryn::render
