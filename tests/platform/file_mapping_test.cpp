// File mapping: sections on open files, views of their bytes, and the Windows errors.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <cstring>
#include <string>

using gryn::test::TempMachine;

namespace {

// A file of the given bytes in C:\Data, reopened with the given access.
class MappingTest : public ::testing::Test {
  protected:
    // The bytes go in through a write-only handle, and the file is then reopened, so the handle a
    // test gets carries exactly the access it asked for. Both opens share nothing, so the first
    // handle must be closed before the second open. The caller closes the returned handle.
    HANDLE MakeFile(const std::string& bytes, DWORD access = GENERIC_READ) {
        CreateDirectoryW(u"C:\\Data", nullptr);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
        CloseHandle(h);
        h = CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        return h;
    }

    // Bytes that differ from one 64 KiB block to the next.
    static std::string Pattern(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The term i * 7 repeats every 256 bytes and would make all blocks equal; i / 65536
            // adds the block number. Blocks 0, 1 and 2 thus start with 0, 1 and 2, and a view
            // mapped at the wrong block fails the comparison.
            bytes[i] = static_cast<char>((i * 7 + i / 65536) & 0xFF);
        }
        return bytes;
    }

    TempMachine machine;
    const std::u16string path = u"C:\\Data\\mapped.bin";
};

} // namespace

TEST_F(MappingTest, EmptyFileCannotBeMappedWithSizeZero) {
    HANDLE file = MakeFile("", GENERIC_READ | GENERIC_WRITE);
    // Clears the error code, so that the one checked next comes from the mapping call.
    SetLastError(0);
    // A size of 0, 0 means the size of the file, which is zero here, and a section cannot be empty
    // under either protection.
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    // A read-only section may not be larger than the file.
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 16, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    CloseHandle(file);
}

TEST_F(MappingTest, ReadOnlyViewsGiveTheFilesBytesAndOutliveTheHandles) {
    // Three whole blocks and 100 bytes, 196708 in all, so the last block is only partly filled.
    const std::string bytes = Pattern(3 * 65536 + 100);
    HANDLE file = MakeFile(bytes);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr) << GetLastError();
    // The section keeps the file open; the views keep the section.
    ASSERT_TRUE(CloseHandle(file));
    // A byte count of 0 maps from the offset to the end of the section.
    auto* whole = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(whole, nullptr) << GetLastError();
    // The offset 131072 is a multiple of 64 KiB, as a view's offset must be.
    auto* tail = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 2 * 65536, 100));
    ASSERT_NE(tail, nullptr) << GetLastError();
    // With both handles closed, the comparisons below read memory that only the views still hold.
    ASSERT_TRUE(CloseHandle(mapping));
    EXPECT_EQ(std::memcmp(whole, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(std::memcmp(tail, bytes.data() + 2 * 65536, 100), 0);

    // Any address inside a view unmaps it; an address in no view is refused.
    EXPECT_TRUE(UnmapViewOfFile(tail + 50));
    // The call above already removed this view through an address in its middle, so its own base
    // is refused now.
    EXPECT_FALSE(UnmapViewOfFile(tail));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_FALSE(UnmapViewOfFile(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(MappingTest, AccessOffsetAndSizeAreChecked) {
    HANDLE file = MakeFile(Pattern(65536 + 10));
    // The file was opened with GENERIC_READ alone, which is not enough for a writable section.
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileMappingW(file, nullptr, 0x40 /* executable */, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);

    struct Row {
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error;
    };
    // The section is 65546 bytes long. Offset 4096 is not a multiple of 65536; offset 131072 is,
    // but lies past the end; from 65536 only 10 bytes are left, so asking for 11 fails by one
    // byte.
    const Row rows[] = {
        {FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {FILE_MAP_ALL_ACCESS, 0, 0, ERROR_ACCESS_DENIED},
        {0, 0, 0, ERROR_INVALID_PARAMETER},
        {FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
        {FILE_MAP_READ, 2 * 65536, 0, ERROR_ACCESS_DENIED},
        {FILE_MAP_READ, 65536, 11, ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(MapViewOfFile(mapping, row.access, 0, row.offset, row.bytes), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }

    // A copy view may be written on a read-only section; the file stays as it was.
    auto* copy = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    char first = copy[0];
    // The write goes to a private copy of the page. The view mapped afterwards must still show the
    // old first byte, 0 in this pattern, and not 1.
    copy[0] = static_cast<char>(first + 1);
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], first);
    EXPECT_TRUE(UnmapViewOfFile(copy));
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(mapping);
    CloseHandle(file);
}

TEST_F(MappingTest, ReadWriteSectionGrowsTheFileAndWritesThrough) {
    HANDLE file = MakeFile("0123456789", GENERIC_READ | GENERIC_WRITE);
    // The section is larger than the 10-byte file, so creating it extends the file to 8192 bytes.
    // The write at 8000 below ends at 8007, inside the added part.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 8192, nullptr);
    ASSERT_NE(mapping, nullptr) << GetLastError();
    EXPECT_EQ(GetFileSize(file, nullptr), 8192u);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr) << GetLastError();
    EXPECT_EQ(std::string(view, 10), "0123456789");
    std::memcpy(view + 8000, "written", 7);

    // The file is not cut while a section on it lives, even after its handle is closed.
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    // SetEndOfFile cuts at the file pointer, which is why it is moved to 100 first. The pointer
    // stays there for the second try below, when only the view still holds the section.
    EXPECT_FALSE(SetEndOfFile(file));
    EXPECT_EQ(GetLastError(), ERROR_USER_MAPPED_FILE);
    ASSERT_TRUE(CloseHandle(mapping));
    EXPECT_FALSE(SetEndOfFile(file));
    // The name in capitals reaches the same file, so truncating through a second open is refused
    // like the cut through the first handle.
    EXPECT_EQ(CreateFileW(u"C:\\Data\\MAPPED.BIN", GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_USER_MAPPED_FILE);
    // This view is the last thing that holds the section; once it is gone the file can be cut.
    ASSERT_TRUE(UnmapViewOfFile(view));

    char buffer[7];
    DWORD n = 0;
    EXPECT_EQ(SetFilePointer(file, 8000, nullptr, FILE_BEGIN), 8000u);
    // Reads through the file handle what was written through memory.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "written");
    // The read moved the pointer to 8007, so it is set back before the cut.
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 100u);
    CloseHandle(file);
}
