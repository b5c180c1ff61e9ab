// File functions: opening, reading and writing, times, attributes, copying, moving, folders
// and searches, with the Windows last-error codes.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using gryn::test::TempMachine;

namespace {

// Used where a row should fail or succeed for reasons other than a missing access right, such as
// the dispositions that also need to write.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Passes the path on with reading as the only sharing, no security attributes and no template. The
// result may be INVALID_HANDLE_VALUE, with the reason still in GetLastError. A valid handle
// belongs to the caller, who must close it.
HANDLE Open(const std::u16string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
}

// Creates the file or empties an existing one, then writes all bytes in one call. The flags land
// in the flags-and-attributes argument, so a caller can also give the new file attributes such as
// FILE_ATTRIBUTE_READONLY.
bool WriteAll(const std::u16string& path, const std::string& bytes, DWORD flags = 0) {
    HANDLE h = Open(path, GENERIC_WRITE, CREATE_ALWAYS, flags);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD done = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    // Both checks are needed: a write may succeed and still report fewer bytes than were asked
    // for.
    return ok && done == bytes.size();
}

// The whole file through the API; "<error N>" when it cannot be opened.
std::string ReadAll(const std::u16string& path) {
    HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        // The number is the plain last-error value: "<error 2>" is ERROR_FILE_NOT_FOUND and
        // "<error 3>" is ERROR_PATH_NOT_FOUND. Tests can thus compare contents and failures
        // through the same string.
        return "<error " + std::to_string(GetLastError()) + ">";
    }
    std::string out;
    char buffer[4096];
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with n at 0, so the count has to end the loop. A
    // failing read ends it too, and the result is then whatever was read up to that point.
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        out.append(buffer, n);
    }
    CloseHandle(h);
    return out;
}

// The entries of a host folder, without "." and "..".
std::vector<std::string> HostEntries(const std::string& dir) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(d);
    }
    // readdir promises no order, so the names are sorted to be comparable with fixed lists. The
    // order is by bytes, with capitals first: "Copy.txt" comes before "file.txt".
    std::sort(names.begin(), names.end());
    return names;
}

// Splits a 64-bit count of 100 ns units into the two halves of a FILETIME. For example 0x100000002
// gives a low part of 2 and a high part of 1. Ticks does the reverse.
FILETIME MakeFileTime(ULONGLONG ticks) {
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

ULONGLONG Ticks(const FILETIME& ft) {
    // The high part is widened before the shift, since shifting a 32-bit value by 32 bits is
    // undefined.
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A folder C:\Data with the file C:\Data\file.txt holding "hello".
class FileTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so each test can count on the
    // folder and the file being there.
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr)) << GetLastError();
        ASSERT_TRUE(WriteAll(file, "hello"));
    }
    // GoogleTest builds a new fixture object for each test, so each one gets its own TempMachine.
    // Its Host() turns a Windows path into the host path, which lets tests look at or change the
    // disk without going through the API.
    TempMachine machine;
    const std::u16string file = u"C:\\Data\\file.txt";
};

} // namespace

// Runs each of the five dispositions once without the file and once with it, and checks the
// handle, the last error and what is on disk afterwards.
TEST_F(FileTest, DispositionsOpenCreateAndTruncateWithWindowsLastErrors) {
    struct Row {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* contentAfter; // nullptr: the file does not exist afterwards
    };
    // A successful open can still set an error: CREATE_ALWAYS and OPEN_ALWAYS return a valid
    // handle together with ERROR_ALREADY_EXISTS when the file was there. Where an open fails on an
    // existing file, "hello" shows that the content was not touched.
    const Row rows[] = {
        {CREATE_NEW, false, true, 0, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "hello"},
        {CREATE_ALWAYS, false, true, 0, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, 0, "hello"},
        {OPEN_ALWAYS, false, true, 0, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "hello"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "disposition " << row.disposition << " exists " << row.exists);
        // Each row sets up its own starting state, because the row before may have emptied or
        // created the file.
        if (row.exists) {
            ASSERT_TRUE(WriteAll(file, "hello"));
        } else {
            // The result is not checked, as only the absence of the file matters here.
            DeleteFileW(file.c_str());
        }
        // A value that no row expects: rows with error 0 pass only if a successful open clears the
        // last error itself.
        SetLastError(12345);
        HANDLE h = Open(file, kReadWrite, row.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, row.opens);
        // Read before CloseHandle and ReadAll, which may change the last error.
        EXPECT_EQ(GetLastError(), row.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        if (row.contentAfter) {
            EXPECT_EQ(ReadAll(file), row.contentAfter);
        } else {
            // A refused open must not have created the file as a side effect.
            EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

TEST_F(FileTest, PathsInAnyCaseAndWithForwardSlashes) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\SubFolder", nullptr));
    // The folder exists as "SubFolder", so this lowercase path must land in it rather than need a
    // second folder.
    ASSERT_TRUE(WriteAll(u"c:/data/subfolder/Report.TXT", "bytes"));
    EXPECT_EQ(ReadAll(u"C:\\DATA\\SUBFOLDER\\report.txt"), "bytes");
    // Mixes both separators with ".." and ".": the path goes into SubFolder, back to Data and into
    // the folder again before it reaches the file.
    EXPECT_EQ(ReadAll(u"c:\\data/SubFolder\\..\\subfolder\\.\\REPORT.txt"), "bytes");
    // The file keeps the spelling it was created with; later names find it without regard to case.
    EXPECT_EQ(HostEntries(machine.Host(u"C:\\Data\\SubFolder")), std::vector<std::string>{"Report.TXT"});
    EXPECT_EQ(GetFileAttributesW(u"C:/DATA/subfolder"), FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Folders and files renamed, replaced or removed behind the platform's back between two calls
// are seen as they are now, whether the path is spelled as on disk or in another case. With
// settled, the folders on the way look long unchanged before the first call, so that the lookups
// keep their listings, and each change must still be seen.
void CheckPathsFollowChanges(TempMachine& machine, bool settled) {
    // Data itself is never renamed by the steps, so this host path stays valid throughout.
    const std::string data = machine.Host(u"C:\\Data");
    ASSERT_EQ(::mkdir((data + "/Sub").c_str(), 0755), 0);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next lookup.
    std::ofstream(data + "/Sub/a.txt") << "one";
    // This has to come after a.txt is made, because adding an entry sets the folder's modification
    // time to now and would undo the backdating.
    if (settled) {
        const struct timespec hourAgo { ::time(nullptr) - 3600, 0 };
        const struct timespec times[2] = {hourAgo, hourAgo};
        for (const std::string& folder : {machine.Host(u"C:\\"), data, data + "/Sub"}) {
            ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
        }
        // One name that exists and one that does not are looked up before any change, so both
        // kinds of answer have been given once by the time the steps begin.
        EXPECT_EQ(ReadAll(u"c:\\DATA\\sub\\A.TXT"), "one");
        EXPECT_EQ(ReadAll(u"C:\\Data\\SUB\\b.txt"), "<error 2>");
    }
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string asSpelled;   // C:\Data\Sub\a.txt
        std::string otherCase;   // c:\DATA\sub\A.TXT
        std::string inOtherPart; // C:\Data\SUB\a.txt
    };
    // The steps run in order and each starts from the disk the previous one left: the folder is
    // Sub, then sUB, then Other, and comes back as SUB. While the folder is missing, or a plain
    // file has its name, the answer is error 3; once only the last name is missing it is error 2.
    const Step steps[] = {
        {"as made", [] {}, "one", "one", "one"},
        {"folder renamed in case", [&] { ::rename((data + "/Sub").c_str(), (data + "/sUB").c_str()); }, "one",
         "one", "one"},
        {"file renamed in case",
         [&] { ::rename((data + "/sUB/a.txt").c_str(), (data + "/sUB/A.txt").c_str()); }, "one", "one",
         "one"},
        {"folder gone", [&] { ::rename((data + "/sUB").c_str(), (data + "/Other").c_str()); }, "<error 3>",
         "<error 3>", "<error 3>"},
        {"a file in the folder's place", [&] { std::ofstream(data + "/Sub") << "x"; }, "<error 3>",
         "<error 3>", "<error 3>"},
        {"folder back with other content",
         [&] {
             ::unlink((data + "/Sub").c_str());
             ::rename((data + "/Other").c_str(), (data + "/SUB").c_str());
             // The file has been called A.txt since the third step, so this replaces its old
             // content "one" instead of adding a second file.
             std::ofstream(data + "/SUB/A.txt") << "two";
         },
         "two", "two", "two"},
        {"file gone", [&] { ::unlink((data + "/SUB/A.txt").c_str()); }, "<error 2>", "<error 2>",
         "<error 2>"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // This spelling matches the disk exactly only in the first step. From the folder's
        // renaming on, all three paths depend on the lookup that ignores case.
        EXPECT_EQ(ReadAll(u"C:\\Data\\Sub\\a.txt"), step.asSpelled);
        EXPECT_EQ(ReadAll(u"c:\\DATA\\sub\\A.TXT"), step.otherCase);
        EXPECT_EQ(ReadAll(u"C:\\Data\\SUB\\a.txt"), step.inOtherPart);
    }
}

} // namespace

// Here the folders were made moments before the first lookup, so their times are fresh.
TEST_F(FileTest, PathsFollowFilesAndFoldersChangedBetweenCalls) {
    CheckPathsFollowChanges(machine, false);
}

TEST_F(FileTest, PathsFollowChangesInFoldersLongUnchanged) {
    CheckPathsFollowChanges(machine, true);
}

TEST_F(FileTest, CreateFileRefusesFoldersMissingPathsAndBadArguments) {
    struct Row {
        const char16_t* path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // A missing folder, or a file used as a folder, is a path error; a missing last name is a file
    // error. An empty path counts as not found while a null one is a bad parameter.
    // TRUNCATE_EXISTING needs write access, and the dispositions run from 1 to 5, so 0 and 6 lie
    // just outside.
    const Row rows[] = {
        {u"C:\\NoSuch\\file.txt", kReadWrite, OPEN_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\Data\\file.txt\\inner.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"C:\\Data", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"C:\\Data", kReadWrite, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"C:\\Data\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {nullptr, GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {u"C:\\Data\\a*b.txt", kReadWrite, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {u"C:\\Data\\file.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {u"C:\\Data\\file.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
        {u"C:\\Data\\file.txt", GENERIC_READ, 6, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        // Called directly and not through Open, whose std::u16string parameter cannot be built
        // from the null path in one of the rows.
        HANDLE h = CreateFileW(row.path, row.access, 0, nullptr, row.disposition, 0, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // Several rows name this file, one of them with TRUNCATE_EXISTING, so the arguments must be
    // refused before the content is touched.
    EXPECT_EQ(ReadAll(file), "hello");
}

// A named pipe in a file's place, with nobody at its other end, is refused at once for every
// access and disposition, and stays as it was. An open that waited for a writer would never
// return: the alarm ends such a run.
TEST_F(FileTest, CreateFileRefusesNamedPipesWithoutWaiting) {
    const std::u16string pipe = u"C:\\Data\\pipe.bin";
    std::string host = machine.Host(pipe);
    ASSERT_EQ(::mkfifo(host.c_str(), 0666), 0);
    const struct {
        DWORD access;
        DWORD disposition;
    } kOpens[] = {
        {GENERIC_READ, OPEN_EXISTING}, {GENERIC_READ, OPEN_ALWAYS},    {GENERIC_WRITE, OPEN_EXISTING},
        {kReadWrite, OPEN_ALWAYS},     {GENERIC_WRITE, CREATE_ALWAYS}, {GENERIC_WRITE, TRUNCATE_EXISTING},
        {GENERIC_READ, CREATE_NEW},
    };
    ::alarm(60);
    // On the host a plain open of a pipe for reading waits for a writer, and one for writing waits
    // for a reader. Both directions are therefore tried.
    for (const auto& open : kOpens) {
        SCOPED_TRACE(testing::Message() << "row " << (&open - kOpens));
        HANDLE h = Open(pipe, open.access, open.disposition);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        // CREATE_NEW fails because the name is taken, whatever kind of entry holds it. The other
        // dispositions get as far as the pipe itself and are denied.
        EXPECT_EQ(GetLastError(), open.disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
    ::alarm(0);
    // The type is checked on the host, so a CREATE_ALWAYS that had replaced the pipe with an
    // ordinary file would show up here.
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileTest, ReadAndWriteAreCheckedAgainstTheHandlesAccess) {
    char buffer[16] = {};
    // Starts at a value that no call here returns, so the 0 expected after the refused write must
    // have been stored by WriteFile.
    DWORD n = 99;
    HANDLE reader = Open(file, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &n, nullptr));
    // ReadFile adds no terminator, so the string is built from the count: 5 bytes, although 16
    // were asked for.
    EXPECT_EQ(std::string(buffer, n), "hello");
    // At the end a read succeeds with no bytes.
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // Without an OVERLAPPED structure the count pointer is required, even at the end of the file.
    EXPECT_FALSE(ReadFile(reader, buffer, sizeof buffer, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ReadFile(reader, nullptr, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // All three times are null, so nothing would change, yet the missing write access is still
    // reported.
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);

    HANDLE writer = Open(file, GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(writer, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // OPEN_EXISTING keeps the content and starts at position 0, and the refused read did not move
    // the pointer. The single byte therefore overwrites the "h", and "hello" becomes "Jello".
    EXPECT_TRUE(WriteFile(writer, "J", 1, &n, nullptr));
    EXPECT_EQ(n, 1u);
    EXPECT_TRUE(FlushFileBuffers(writer));
    CloseHandle(writer);
    EXPECT_EQ(ReadAll(file), "Jello");
}

TEST_F(FileTest, FilePointerSizeAndEndOfFile) {
    HANDLE h = Open(file, kReadWrite, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file has 5 bytes, so 2 before the end is position 3. The read then returns "lo" and
    // stops at 5, and one step back from there is 4.
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 3u);
    char buffer[8];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "lo");
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 4u);

    // A position before the start fails and leaves the pointer where it was.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // A move by 0 from the current position only reports the position.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u);
    // 7 is none of the three move methods.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Beyond 4 GiB: the high part goes through lpDistanceToMoveHigh and a low part that looks
    // like the failure value comes with NO_ERROR.
    LONG high = 0;
    // Any value but NO_ERROR will do: the call has to clear it, since only the last error tells a
    // valid low part of 0xFFFFFFFF from a failure.
    SetLastError(77);
    // With a high part given, the two halves form one 64-bit distance. Low -1 and high 0 make
    // 0x00000000FFFFFFFF, a valid position just under 4 GiB and not one before the start.
    EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    high = 1;
    // High 1 and low 16 make position 0x100000010, which is 4 GiB plus 16 bytes. SetEndOfFile then
    // extends the file to exactly that size.
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 0x100000010LL);
    DWORD sizeHigh = 0;
    // The size comes back in halves: 16 as the result and 1 through the pointer.
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
    EXPECT_EQ(sizeHigh, 1u);
    // The end now lies at 0x100000010, which does not fit in 32 bits. Without a place for the high
    // part the move is refused.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Shrinks the file from over 4 GiB to 2 bytes, which leaves the first two letters of "hello".
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 2u);
    EXPECT_FALSE(GetFileSizeEx(h, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);
    EXPECT_EQ(ReadAll(file), "he");
}

TEST_F(FileTest, WriteThroughOpensTheHostFileForSynchronousWrites) {
    // The flag shows in the open flags of the host descriptor behind the handle.
    auto syncFlagOfOpenFile = [this]() -> int {
        std::string host = machine.Host(file);
        // The listing also holds the descriptor that was used to read the folder. It is closed by
        // now, so its readlink fails and the entry is skipped.
        for (const std::string& fd : HostEntries("/proc/self/fd")) {
            char target[4096];
            ssize_t len = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target);
            // readlink writes no terminator, so the length it returns bounds the string.
            if (len <= 0 || std::string(target, static_cast<size_t>(len)) != host) {
                continue;
            }
            std::ifstream info("/proc/self/fdinfo/" + fd);
            std::string key;
            std::string value;
            // The file consists of names and values separated by white space, such as "flags:"
            // followed by a number. That number is octal, hence base 8.
            while (info >> key >> value) {
                if (key == "flags:") {
                    return (std::stoi(value, nullptr, 8) & O_DSYNC) ? 1 : 0;
                }
            }
        }
        // Differs from both expected answers, so a file that is not found among the descriptors
        // fails the test instead of passing as "no flag".
        return -1;
    };
    HANDLE plain = Open(file, GENERIC_WRITE, OPEN_EXISTING);
    EXPECT_EQ(syncFlagOfOpenFile(), 0);
    // The lambda reports on the first descriptor that leads to the file, so the plain handle must
    // be closed before the second one is opened.
    CloseHandle(plain);
    HANDLE through = Open(file, GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH);
    EXPECT_EQ(syncFlagOfOpenFile(), 1);
    CloseHandle(through);
}

TEST_F(FileTest, ReadOnlyFilesAreRefusedForWritingDeletingAndReplacing) {
    const std::u16string locked = u"C:\\Data\\locked.txt";
    // The handle that creates a read-only file may still write it, as on Windows.
    ASSERT_TRUE(WriteAll(locked, "kept", FILE_ATTRIBUTE_READONLY));
    // A newly created file gets the archive attribute besides the one that was asked for.
    EXPECT_EQ(GetFileAttributesW(locked.c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    // CREATE_NEW is left out, since on an existing file it fails with ERROR_FILE_EXISTS whatever
    // the attributes are.
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SCOPED_TRACE(disposition);
        EXPECT_EQ(Open(locked, GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    // Read access does not help here: CREATE_ALWAYS would still throw the content away.
    EXPECT_EQ(Open(locked, GENERIC_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"c:/data/LOCKED.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileW(file.c_str(), locked.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExW(file.c_str(), locked.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // After all the refusals both files are intact. In particular the failed move has not removed
    // its source.
    EXPECT_EQ(ReadAll(locked), "kept");
    EXPECT_EQ(ReadAll(file), "hello");

    // Clearing the attribute (NORMAL means no attribute) makes it writable again.
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL));
    // The archive attribute is still reported although NORMAL was set, so only the read-only bit
    // has gone.
    EXPECT_EQ(GetFileAttributesW(locked.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(CopyFileW(file.c_str(), locked.c_str(), FALSE));
    EXPECT_EQ(ReadAll(locked), "hello");
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(locked.c_str()),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE)
        << "the hidden bit is kept";
    // Sets neither read-only nor hidden and so clears both. Without this the delete would be
    // refused, as it was above.
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(DeleteFileW(locked.c_str()));
}

TEST_F(FileTest, AttributesOfFilesFoldersAndMissingNames) {
    struct Row {
        const char16_t* path;
        DWORD attributes;
        DWORD error;
    };
    // A missing last name and a missing folder give different errors, as they do when opening. The
    // drive's root counts as a folder.
    const Row rows[] = {
        {u"C:\\Data\\FILE.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"C:\\data", FILE_ATTRIBUTE_DIRECTORY, 0},
        {u"C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {u"C:\\Data\\missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {u"C:\\Missing\\file.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {nullptr, INVALID_FILE_ATTRIBUTES, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        // The rows that succeed expect 0, so an error left by an earlier row must not remain.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(row.path), row.attributes);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // Folders keep no attributes.
    EXPECT_TRUE(SetFileAttributesW(u"C:\\Data", FILE_ATTRIBUTE_READONLY));
    // The call above succeeds but has no effect that can be read back: the read-only bit does not
    // appear.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(SetFileAttributesW(u"C:\\Data\\missing.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, FileTimesRoundTripAtFullPrecision) {
    // 2004-05-06 and 2011-12-13 with every 100 ns digit set.
    const FILETIME access = MakeFileTime(127283124561234567ULL);
    // The digits below a second are all in use, so a time rounded to seconds, milliseconds or
    // microseconds anywhere on the way would not compare equal.
    const FILETIME write = MakeFileTime(129683452339876543ULL);
    HANDLE h = Open(file, kReadWrite, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
    FILETIME gotCreation{};
    FILETIME gotAccess{};
    FILETIME gotWrite{};
    ASSERT_TRUE(GetFileTime(h, &gotCreation, &gotAccess, &gotWrite));
    EXPECT_EQ(Ticks(gotAccess), Ticks(access));
    EXPECT_EQ(Ticks(gotWrite), Ticks(write));
    // The creation time was passed as null above, so no exact value can be expected, only that
    // there is one.
    EXPECT_NE(Ticks(gotCreation), 0u);

    // Null, 0 and all ones leave a time as it is.
    const FILETIME zero{0, 0};
    const FILETIME ones{0xFFFFFFFF, 0xFFFFFFFF};
    // The access time gets 0 and the write time all ones. The values read back below must still be
    // the ones set before.
    ASSERT_TRUE(SetFileTime(h, nullptr, &zero, &ones));
    ASSERT_TRUE(SetFileTime(h, &zero, nullptr, nullptr));
    ASSERT_TRUE(GetFileTime(h, nullptr, &gotAccess, &gotWrite));
    EXPECT_EQ(Ticks(gotAccess), Ticks(access));
    EXPECT_EQ(Ticks(gotWrite), Ticks(write));
    CloseHandle(h);

    // The same times come through a search.
    WIN32_FIND_DATAW data{};
    // A path without wildcards finds just that entry. Nothing has read the file's content since
    // its times were set, which matters because a read can move the access time on the host.
    HANDLE find = FindFirstFileW(file.c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Ticks(data.ftLastWriteTime), Ticks(write));
    EXPECT_EQ(Ticks(data.ftLastAccessTime), Ticks(access));
    FindClose(find);
}

TEST_F(FileTest, CopyKeepsTimesAndAttributesAndReplacesAtomically) {
    const FILETIME write = MakeFileTime(125911584001234567ULL);
    HANDLE h = Open(file, GENERIC_WRITE, OPEN_EXISTING);
    // The time is set before the read-only attribute, because afterwards the file could no longer
    // be opened for writing.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &write));
    CloseHandle(h);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));

    // TRUE means fail if the target exists. There is no Copy.txt yet, so the copy goes through.
    ASSERT_TRUE(CopyFileW(u"c:/data/FILE.txt", u"C:\\Data\\Copy.txt", TRUE)) << GetLastError();
    EXPECT_EQ(ReadAll(u"C:\\Data\\copy.txt"), "hello");
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\Copy.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(u"C:\\Data\\Copy.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Ticks(data.ftLastWriteTime), Ticks(write));
    FindClose(find);

    ASSERT_TRUE(WriteAll(u"C:\\Data\\other.txt", "other"));
    // The target is still read-only, so it may not be replaced. With the attribute cleared, the
    // same copy fails only when asked not to replace, and then succeeds.
    EXPECT_FALSE(CopyFileW(u"C:\\Data\\other.txt", u"C:\\Data\\file.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(CopyFileW(u"C:\\Data\\other.txt", u"C:\\Data\\FILE.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // The target keeps its spelling: the listing at the end of the test shows "file.txt", although
    // the copy names it in capitals.
    EXPECT_TRUE(CopyFileW(u"C:\\Data\\other.txt", u"C:\\Data\\FILE.TXT", FALSE));
    EXPECT_EQ(ReadAll(file), "other");

    struct Row {
        const char16_t* from;
        const char16_t* to;
        DWORD error;
    };
    // A file copied onto itself under another spelling is a sharing violation, so the two paths
    // are recognised as the same file. A folder is refused both as source and as target.
    const Row rows[] = {
        {u"C:\\Data\\missing.txt", u"C:\\Data\\x.txt", ERROR_FILE_NOT_FOUND},
        {u"C:\\Data\\file.txt", u"C:\\Missing\\x.txt", ERROR_PATH_NOT_FOUND},
        {u"C:\\Data\\file.txt", u"C:\\DATA\\File.Txt", ERROR_SHARING_VIOLATION},
        {u"C:\\Data", u"C:\\Data2", ERROR_ACCESS_DENIED},
        {u"C:\\Data\\file.txt", u"C:\\Data", ERROR_ACCESS_DENIED},
        {nullptr, u"C:\\Data\\x.txt", ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_FALSE(CopyFileW(row.from, row.to, FALSE));
        EXPECT_EQ(GetLastError(), row.error);
    }
    // No temporary file is left beside the targets.
    EXPECT_EQ(HostEntries(machine.Host(u"C:\\Data")),
              (std::vector<std::string>{"Copy.txt", "file.txt", "other.txt"}));
}

TEST_F(FileTest, MoveReplacesOnlyWhenAskedAndRenamesByCase) {
    ASSERT_TRUE(WriteAll(u"C:\\Data\\other.txt", "other"));
    // Without MOVEFILE_REPLACE_EXISTING the error is ERROR_ALREADY_EXISTS, whereas CopyFileW
    // reports ERROR_FILE_EXISTS for a taken target.
    EXPECT_FALSE(MoveFileExW(u"C:\\Data\\other.txt", file.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFileExW(u"C:\\Data\\other.txt", u"c:/data/FILE.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadAll(file), "other");
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\other.txt"), INVALID_FILE_ATTRIBUTES);

    // A name that differs only in case renames the entry.
    ASSERT_TRUE(MoveFileExW(file.c_str(), u"C:\\Data\\FILE.TXT", 0));
    // There is exactly one entry: the old spelling is gone and no second file was made.
    EXPECT_EQ(HostEntries(machine.Host(u"C:\\Data")), std::vector<std::string>{"FILE.TXT"});

    // Folders move with their content.
    ASSERT_TRUE(MoveFileExW(u"C:\\Data", u"C:\\Moved", MOVEFILE_WRITE_THROUGH));
    // From here on the paths start at C:\Moved, since the fixture's own file path went away with
    // the folder.
    EXPECT_EQ(ReadAll(u"C:\\Moved\\file.txt"), "other");

    EXPECT_FALSE(MoveFileExW(u"C:\\Moved\\missing.txt", u"C:\\Moved\\x.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileExW(u"C:\\Moved\\file.txt", u"C:\\Missing\\x.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(MoveFileExW(u"C:\\Moved\\file.txt", nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Moved\\Sub", nullptr));
    // The replace flag covers files only. A folder in the target's place is refused, even an empty
    // one.
    EXPECT_FALSE(MoveFileExW(u"C:\\Moved\\file.txt", u"C:\\Moved\\Sub", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, CreateAndRemoveFolders) {
    EXPECT_TRUE(CreateDirectoryW(u"c:/data/New", nullptr));
    // The name is taken in any spelling, and a file holds it just as a folder does.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\DATA\\NEW", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Data\\file.txt", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Missing\\New", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // Still holds file.txt and the New folder made above.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // A file in the folder's place gives ERROR_DIRECTORY, while a missing name gives the same
    // error as a missing file.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Data\\file.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Data\\Gone"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A folder holding only a leftover temporary file of the platform counts as empty.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Data\\New") + "/.gryn-tmp-1-0", "x"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\data\\new"));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\New"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileTest, FindMatchesWildcardsWithoutRegardToCase) {
    // The names mix upper and lower case to show the order of results: README comes after
    // gamma.txt, where sorting by bytes would put it before beta.INI.
    for (const char16_t* name : {u"Alpha.ini", u"beta.INI", u"gamma.txt", u"README"}) {
        ASSERT_TRUE(WriteAll(std::u16string(u"C:\\Data\\") + name, "12345678"));
    }
    // Removed so that the fixture's own file does not turn up in the expected lists.
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\Sub", nullptr));
    // No list below contains this name, not even the one for "*": the platform's temporary files
    // are hidden from searches.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Data") + "/.gryn-tmp-1-0", "x"));

    struct Row {
        const char16_t* pattern;
        const char* found; // names in order, each followed by ';'
    };
    // "*.*" also finds names without a dot, and "readme.*" finds README. "*." finds only names
    // without an extension, with "." and ".." among them. A pattern without wildcards returns the
    // name as stored, so "C:\data" gives "Data".
    const Row rows[] = {
        {u"C:\\Data\\*.ini", "Alpha.ini;beta.INI;"},
        {u"c:/data/*.INI", "Alpha.ini;beta.INI;"},
        {u"C:\\Data\\*", ".;..;Alpha.ini;beta.INI;gamma.txt;README;Sub;"},
        {u"C:\\Data\\*.*", ".;..;Alpha.ini;beta.INI;gamma.txt;README;Sub;"},
        {u"C:\\Data\\?ETA.*", "beta.INI;"},
        {u"C:\\Data\\g*t", "gamma.txt;"},
        {u"C:\\Data\\readme.*", "README;"},
        {u"C:\\Data\\*.", ".;..;README;Sub;"},
        {u"C:\\Data\\ALPHA.INI", "Alpha.ini;"},
        {u"C:\\DATA\\sub", "Sub;"},
        {u"C:\\data", "Data;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        std::u16string found;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(row.pattern, &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        // FindFirstFileW has already delivered the first match, so the body runs before the first
        // FindNextFileW.
        do {
            found += std::u16string(data.cFileName) + u";";
        } while (FindNextFileW(h, &data));
        // Has to follow the loop directly, as it tells the end of the search from any other
        // failure. Asking again after the end must fail as well.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_FALSE(FindNextFileW(h, &data));
        EXPECT_TRUE(FindClose(h));
        // Widens the expected names one char at a time, which is enough because they are plain
        // ASCII.
        EXPECT_EQ(found, std::u16string(row.found, row.found + std::strlen(row.found)));
    }

    // The record of a file and of a folder.
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"C:\\Data\\gamma.TXT", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 8u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_NE(Ticks(data.ftLastWriteTime), 0u);
    FindClose(h);
    // The "?" stands for one character, so "Su?" finds the folder "Sub".
    h = FindFirstFileW(u"C:\\Data\\Su?", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::u16string(data.cFileName), u"Sub");
    FindClose(h);
}

TEST_F(FileTest, FindReportsMissingFilesAndFolders) {
    struct Row {
        const char16_t* pattern;
        DWORD error;
    };
    // Wildcards are allowed only in the last part of the path; in a folder part they make the name
    // invalid. A path that ends in a backslash names nothing to find and counts as a missing file.
    const Row rows[] = {
        {u"C:\\Data\\*.none", ERROR_FILE_NOT_FOUND},
        {u"C:\\Data\\missing.txt", ERROR_FILE_NOT_FOUND},
        {u"C:\\Data\\.gryn-*", ERROR_FILE_NOT_FOUND},
        {u"C:\\Data\\", ERROR_FILE_NOT_FOUND},
        {u"C:\\Missing\\*", ERROR_PATH_NOT_FOUND},
        {u"C:\\Missing\\file.txt", ERROR_PATH_NOT_FOUND},
        {u"C:\\Data\\file.txt\\*", ERROR_PATH_NOT_FOUND},
        {u"C:\\D*\\*", ERROR_INVALID_NAME},
        {u"", ERROR_PATH_NOT_FOUND},
        {nullptr, ERROR_INVALID_PARAMETER},
    };
    // Gives the ".gryn-*" row a real match on disk, so that its error shows the file being hidden
    // and not merely absent.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Data") + "/.gryn-tmp-1-0", "x"));
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        WIN32_FIND_DATAW data;
        EXPECT_EQ(FindFirstFileW(row.pattern, &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(FindFirstFileW(u"C:\\Data\\*", nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The root of a drive has no "." and "..".
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"C:\\*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        // The first character is enough to rule out both names. C:\Data lies in the root, so the
        // search has something to find.
        EXPECT_NE(data.cFileName[0], u'.');
    } while (FindNextFileW(h, &data));
    FindClose(h);
}

TEST_F(FileTest, BadHandlesAnswerInvalidHandle) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\Data\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    HANDLE closed = Open(file, kReadWrite, OPEN_EXISTING);
    ASSERT_TRUE(CloseHandle(closed));
    // Opened only after the other handle was closed. If the old value were handed out again at
    // once, closed would be valid and the checks below would fail.
    HANDLE opened = Open(file, kReadWrite, OPEN_EXISTING);

    char buffer[4];
    DWORD n = 0;
    LARGE_INTEGER size{};
    FILETIME ft{};
    // Besides null, INVALID_HANDLE_VALUE and a closed handle, this tries a search handle, which is
    // open but of the wrong kind for file functions. The cast gives all elements of the list the
    // same type.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, closed, find}) {
        SCOPED_TRACE(bad);
        // The call under test runs while the arguments are evaluated, so the last error read
        // inside belongs to it. A bool is passed because the functions signal failure differently:
        // FALSE, a null pointer or a special value.
        auto expectInvalid = [](bool failed, const char* what) {
            EXPECT_TRUE(failed) << what;
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << what;
        };
        expectInvalid(!ReadFile(bad, buffer, 4, &n, nullptr), "ReadFile");
        expectInvalid(!WriteFile(bad, buffer, 4, &n, nullptr), "WriteFile");
        expectInvalid(GetFileSize(bad, nullptr) == INVALID_FILE_SIZE, "GetFileSize");
        expectInvalid(!GetFileSizeEx(bad, &size), "GetFileSizeEx");
        expectInvalid(SetFilePointer(bad, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER,
                      "SetFilePointer");
        expectInvalid(!SetEndOfFile(bad), "SetEndOfFile");
        expectInvalid(!FlushFileBuffers(bad), "FlushFileBuffers");
        expectInvalid(!GetFileTime(bad, &ft, &ft, &ft), "GetFileTime");
        expectInvalid(!SetFileTime(bad, &ft, &ft, &ft), "SetFileTime");
        // On Windows INVALID_HANDLE_VALUE can ask for a mapping without a file. Here it is
        // expected to be refused like the other bad handles.
        expectInvalid(CreateFileMappingW(bad, nullptr, PAGE_READONLY, 0, 0, nullptr) == nullptr,
                      "CreateFileMappingW");
        expectInvalid(MapViewOfFile(bad, FILE_MAP_READ, 0, 0, 0) == nullptr, "MapViewOfFile");
    }
    // The reverse case: now the open file handle is the one of the wrong kind, and the search
    // functions must refuse it.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, closed, opened}) {
        EXPECT_FALSE(FindNextFileW(bad, &data));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(FindClose(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Both handles still close normally, so being passed to the wrong functions has neither closed
    // nor damaged them.
    EXPECT_TRUE(FindClose(find));
    EXPECT_TRUE(CloseHandle(opened));
}

// A link (a host symbolic link) inside the machine is reported as a reparse point, whether it
// leads to a file or a folder; the file or folder it leads to is not.
TEST_F(FileTest, LinksAreReportedAsReparsePoints) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\Real", nullptr));
    ASSERT_TRUE(WriteAll(u"C:\\Data\\real.ini", "x"));
    ASSERT_EQ(::symlink(machine.Host(u"C:\\Data\\real.ini").c_str(),
                        (machine.Host(u"C:\\Data") + "/link.ini").c_str()),
              0);
    ASSERT_EQ(
        ::symlink(machine.Host(u"C:\\Data\\Real").c_str(), (machine.Host(u"C:\\Data") + "/Linked").c_str()),
        0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\real.ini"), FILE_ATTRIBUTE_ARCHIVE);
    // Found in another case, as ordinary names are. The reparse bit is added to the attributes of
    // what the link leads to: archive for the file here, directory for the folder below.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\LINK.ini"),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\Real"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\linked"),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    // A link whose target does not exist is still there as a link.
    ASSERT_EQ(::symlink((machine.Host(u"C:\\Data") + "/none.ini").c_str(),
                        (machine.Host(u"C:\\Data") + "/dangling.ini").c_str()),
              0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\dangling.ini"),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    // The missing target is still reported as missing, so the answer above comes from the link
    // itself.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\none.ini"), INVALID_FILE_ATTRIBUTES);
}
