// The cache file beside the data file and the loaded-model list: a model is parsed once and read
// back by other processes; stale, damaged and foreign cache files are rebuilt; the list keys by
// the whole data-file path; loads without the global mutex share one model.
#include "context_fixture.h"
#include "child_process.h"
#include "image_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using gryn::test::ContextShell;
using gryn::test::ReadBinaryFile;

// A small description of the driver's version.
const char kSmallModel[] = "*FileVersion: 6.62\n"
                           "*OpenUI *VPD_vdmBiDirect: Boolean\n"
                           "*VPD_vdmBiDirect True: \"on\"\n"
                           "*CloseUI: *VPD_vdmBiDirect\n"
                           "*Judge 1=J: VPD_vdmBiDirect == 1\n"
                           "*Exclusive: {VPD_vdmBiDirect J NULL NULL NULL NULL NULL NULL}\n"
                           "*DeviceFonts: IDList { {\"F\" 1} }\n";

int EntryCount(const ModelDescription* model) {
    int n = 0;
    for (const UiEntry* e = model ? model->header.entries : nullptr; e; e = e->next) {
        ++n;
    }
    return n;
}

std::uint64_t FileTimeOf(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{};
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void SetFileTimeOf(LPCWSTR path, std::uint64_t value) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

constexpr std::uint64_t kOneDay = 24ull * 3600 * 10000000;

// The bytes of a cache file with its checksum made to match them again, so that a change of
// them meets the checks behind the checksum.
std::string Resealed(std::string bytes) {
    gryn::test::SetWordAt(bytes.data(), static_cast<std::uint32_t>(bytes.size() - 8),
                          ImageChecksum(bytes.data(), bytes.size()));
    return bytes;
}

class ModelCache : public ::testing::Test {
  public:
    void SetUp() override {
        FreeModelList();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        dataPath = machine.DriverFolder() + u"PRNDV171.GRD";
        cachePath = machine.DriverFolder() + u"PRNDV171.BCS";
    }
    void TearDown() override {
        FreeModelList();
        ClosePrinter(printer);
    }

    std::string HostData() const { return machine.Host(dataPath); }
    std::string HostCache() const { return machine.Host(cachePath); }
    std::string CacheBytes() const { return ReadBinaryFile(HostCache()); }
    bool CacheExists() const { return fs::exists(HostCache()); }
    void WriteCache(const std::string& bytes) { ASSERT_TRUE(machine.WriteHostFile(HostCache(), bytes)); }

    // Loads as a new process would: nothing listed yet. Answers the parses it took.
    std::uint32_t LoadAfresh(ModelDescription** model = nullptr, SettingsContext* context = nullptr) {
        FreeModelList();
        ContextShell shell(printer);
        std::uint32_t before = ModelParseCountForTests();
        ModelDescription* loaded = LoadModel(context ? context : shell.get());
        EXPECT_NE(loaded, nullptr);
        if (model) {
            *model = loaded;
        }
        return ModelParseCountForTests() - before;
    }

    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
    std::u16string dataPath;
    std::u16string cachePath;
};

TEST_F(ModelCache, FirstLoadWritesTheCacheThatAnotherProcessReadsWithoutParsing) {
    ContextShell shell(printer);
    std::uint32_t before = ModelParseCountForTests();
    ModelDescription* model = LoadModel(shell.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(ModelParseCountForTests(), before + 1);
    ASSERT_TRUE(CacheExists());
    std::string cache = CacheBytes();
    EXPECT_EQ(cache.size(), model->header.totalSize);
    // The same process asks the list, not the files.
    EXPECT_EQ(LoadModel(shell.get()), model);
    EXPECT_EQ(ModelParseCountForTests(), before + 1);

    int entries = EntryCount(model);
    ASSERT_GT(entries, 50);
    int answer = gryn::test::RunInChild([&] {
        FreeModelList();
        HANDLE own = machine.Open();
        ContextShell childShell(own);
        std::uint32_t parses = ModelParseCountForTests();
        ModelDescription* read = LoadModel(childShell.get());
        bool ok = read && read != model && ModelParseCountForTests() == parses &&
                  EntryCount(read) == entries && std::u16string(read->header.fileVersion) == u"6.62";
        ClosePrinter(own);
        return ok;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(CacheBytes(), cache);
}

TEST_F(ModelCache, ListedModelIgnoresLaterChangesToTheFiles) {
    ModelDescription* model = nullptr;
    ASSERT_EQ(LoadAfresh(&model), 1u);
    ASSERT_TRUE(fs::remove(HostData()));
    ASSERT_TRUE(fs::remove(HostCache()));
    ContextShell shell(printer);
    EXPECT_EQ(LoadModel(shell.get()), model);
}

// Each way a cache file can fail its checks: the next load parses again and writes a cache
// that the load after it accepts.
TEST_F(ModelCache, RejectedCacheIsRebuilt) {
    using Change = std::function<void(ModelCache&)>;
    const struct {
        const char* name;
        Change change;
        bool sameBytesAfter; // the rebuilt cache equals the first one
    } kCases[] = {
        {"older than the data file",
         [](ModelCache& t) { SetFileTimeOf(t.cachePath.c_str(), FileTimeOf(t.dataPath.c_str()) - kOneDay); },
         true},
        {"data file stamped with another time",
         [](ModelCache& t) { SetFileTimeOf(t.dataPath.c_str(), FileTimeOf(t.dataPath.c_str()) - kOneDay); },
         false},
        {"data file replaced by one of the same size and time",
         [](ModelCache& t) {
             std::uint64_t time = FileTimeOf(t.dataPath.c_str());
             std::string data = ReadBinaryFile(t.HostData());
             data[3] = data[3] == 'x' ? 'y' : 'x'; // inside the first comment
             ASSERT_TRUE(t.machine.WriteHostFile(t.HostData(), data));
             SetFileTimeOf(t.dataPath.c_str(), time);
         },
         false},
        {"entry list outside the block",
         [](ModelCache& t) {
             std::string bytes = t.CacheBytes();
             gryn::test::SetWordAt(bytes.data(), offsetof(ModelDescHeader, entries), bytes.size() + 8);
             t.WriteCache(Resealed(bytes));
         },
         true},
        {"an option list pointing into another record",
         [](ModelCache& t) {
             std::string bytes = t.CacheBytes();
             std::uint64_t entry = gryn::test::WordAt(bytes.data(), offsetof(ModelDescHeader, entries));
             gryn::test::SetWordAt(bytes.data(),
                                   static_cast<std::uint32_t>(entry + offsetof(UiEntry, options)), entry + 8);
             t.WriteCache(Resealed(bytes));
         },
         true},
        {"total one byte more than the file",
         [](ModelCache& t) {
             std::string bytes = t.CacheBytes();
             std::uint32_t total = static_cast<std::uint32_t>(bytes.size() + 1);
             std::memcpy(bytes.data() + offsetof(ModelDescHeader, totalSize), &total, 4);
             t.WriteCache(Resealed(bytes));
         },
         true},
        {"exactly a header", [](ModelCache& t) { t.WriteCache(t.CacheBytes().substr(0, kModelHeaderSize)); },
         true},
        {"empty", [](ModelCache& t) { t.WriteCache(""); }, true},
        {"stamp of another format",
         [](ModelCache& t) {
             std::string bytes = t.CacheBytes();
             bytes[bytes.size() - sizeof(ModelImageStamp) + offsetof(ModelImageStamp, format)] ^= 1;
             t.WriteCache(Resealed(bytes));
         },
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(LoadAfresh(), 1u);
        std::string first = CacheBytes();
        ASSERT_GT(first.size(), kModelHeaderSize);
        c.change(*this);
        EXPECT_EQ(LoadAfresh(), 1u);
        ASSERT_TRUE(CacheExists());
        EXPECT_EQ(CacheBytes() == first, c.sameBytesAfter);
        EXPECT_GE(FileTimeOf(cachePath.c_str()), FileTimeOf(dataPath.c_str()));
        EXPECT_EQ(LoadAfresh(), 0u);
    }
}

// A small model's cache cut at every length never loads; a load over a cut cache rebuilds it.
TEST_F(ModelCache, TruncatedCacheNeverLoads) {
    ASSERT_TRUE(machine.WriteHostFile(HostData(), kSmallModel));
    ASSERT_EQ(LoadAfresh(), 1u);
    std::string full = CacheBytes();
    ASSERT_GT(full.size(), kModelHeaderSize + sizeof(ModelImageStamp));
    // From the longest cut to none, shortening the one file.
    for (std::size_t length = full.size(); length-- > 0;) {
        fs::resize_file(HostCache(), length);
        ModelDescription* block = LoadCacheFile(dataPath.c_str());
        ASSERT_EQ(block, nullptr) << "length " << length;
    }
    for (std::size_t length : {std::size_t{0}, std::size_t{kModelHeaderSize}, full.size() - 1}) {
        WriteCache(full.substr(0, length));
        EXPECT_EQ(LoadAfresh(), 1u) << "length " << length;
        EXPECT_EQ(CacheBytes(), full);
    }
    EXPECT_EQ(LoadAfresh(), 0u);
}

// Each byte of a small model's cache file changed in turn (all its bits flipped): the cache
// reader refuses the file, its checksum checked before any of its offsets is followed. What a
// load does with a refused cache does not depend on the byte: for one byte in every 256 and for
// each byte of the stamp, a whole load shows it, parsing the description again and writing the
// cache back as a fresh compile makes it.
TEST_F(ModelCache, EveryChangedByteOfTheCacheIsRefusedAndRebuilt) {
    ASSERT_TRUE(machine.WriteHostFile(HostData(), kSmallModel));
    ASSERT_EQ(LoadAfresh(), 1u);
    const std::string fresh = CacheBytes();
    ASSERT_GT(fresh.size(), kModelHeaderSize + sizeof(ModelImageStamp));
    const std::string host = HostCache();
    ContextShell shell(printer);
    std::vector<std::size_t> taken;    // the cache reader gave a block
    std::vector<std::size_t> notFresh; // a whole load took the file or left another cache
    for (std::size_t at = 0; at < fresh.size(); ++at) {
        std::string damaged = fresh;
        damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
        ASSERT_TRUE(machine.WriteHostFile(host, damaged));
        gryn::test::BlockPtr block(LoadCacheFile(dataPath.c_str()));
        if (block) {
            taken.push_back(at);
        }
        if (at % 256 != 0 && at < fresh.size() - sizeof(ModelImageStamp)) {
            continue;
        }
        FreeModelList();
        std::uint32_t before = ModelParseCountForTests();
        ModelDescription* model = LoadModel(shell.get());
        if (!model || ModelParseCountForTests() != before + 1 || EntryCount(model) != 1 ||
            ReadBinaryFile(host) != fresh) {
            notFresh.push_back(at);
        }
    }
    auto show = [](const std::vector<std::size_t>& offsets) {
        std::string text = std::to_string(offsets.size()) + " bytes:";
        for (std::size_t i = 0; i < offsets.size() && i < 20; ++i) {
            text += " " + std::to_string(offsets[i]);
        }
        return text;
    };
    EXPECT_TRUE(taken.empty()) << "of " << fresh.size() << ", taken by the reader: " << show(taken);
    EXPECT_TRUE(notFresh.empty()) << "of " << fresh.size() << ", not rebuilt: " << show(notFresh);
}

// A named pipe in place of the cache file or of the data file, with nobody at its other end, is
// refused at once: the load never waits on it holding the machine's mutex. A pipe cache is
// replaced by a rebuilt file that the next process reads; a pipe data file gives no model. Each
// load runs in a child that an alarm ends, as a load waiting on the pipe would never return.
TEST_F(ModelCache, NamedPipeInPlaceOfAFileIsRefusedWithoutWaiting) {
    ASSERT_TRUE(machine.WriteHostFile(HostData(), kSmallModel));
    constexpr int kNoModel = 10, kFromCache = 11, kParsed = 12;
    auto load = [&] {
        gryn::test::Child child([&](gryn::test::Child&) {
            ::alarm(60);
            FreeModelList();
            HANDLE own = machine.Open();
            ContextShell shell(own);
            std::uint32_t before = ModelParseCountForTests();
            ModelDescription* model = LoadModel(shell.get());
            std::uint32_t parses = ModelParseCountForTests() - before;
            ClosePrinter(own);
            return !model ? kNoModel : parses == 0 ? kFromCache : kParsed;
        });
        return child.Join();
    };
    ASSERT_EQ(::mkfifo(HostCache().c_str(), 0666), 0);
    EXPECT_EQ(load(), kParsed);
    EXPECT_TRUE(fs::is_regular_file(HostCache()));
    EXPECT_EQ(load(), kFromCache);

    ASSERT_TRUE(fs::remove(HostData()));
    ASSERT_EQ(::mkfifo(HostData().c_str(), 0666), 0);
    EXPECT_EQ(load(), kNoModel);
    EXPECT_TRUE(fs::is_fifo(HostData()));
}

TEST_F(ModelCache, ForeignFileVersionDeletesTheCacheAndWritesNone) {
    ASSERT_EQ(LoadAfresh(), 1u);
    ASSERT_TRUE(CacheExists());
    ContextShell other(printer);
    other.record.slot[kDrvVersionText] = reinterpret_cast<std::uint64_t>(u"7.00");
    EXPECT_EQ(LoadAfresh(nullptr, other.get()), 1u);
    EXPECT_FALSE(CacheExists());
    // Such a description is parsed by every load.
    EXPECT_EQ(LoadAfresh(nullptr, other.get()), 1u);
    EXPECT_FALSE(CacheExists());
    // The driver's own version writes it again.
    EXPECT_EQ(LoadAfresh(), 1u);
    EXPECT_TRUE(CacheExists());
}

TEST_F(ModelCache, FileVersionMatchesWithoutRegardToCase) {
    std::string text = kSmallModel;
    text.replace(text.find("6.62"), 4, "6.62b");
    ASSERT_TRUE(machine.WriteHostFile(HostData(), text));
    ContextShell shell(printer);
    shell.record.slot[kDrvVersionText] = reinterpret_cast<std::uint64_t>(u"6.62B");
    EXPECT_EQ(LoadAfresh(nullptr, shell.get()), 1u);
    EXPECT_TRUE(CacheExists());
    EXPECT_EQ(LoadAfresh(nullptr, shell.get()), 0u);
}

// The cached load takes the data file's version from the block, so a cache is written only when
// the file's version (its first FileVersion statement) is the block's (its last): a description
// whose statements disagree is parsed by every load, whichever of them is the driver's version.
TEST_F(ModelCache, DescriptionWhoseFileVersionsDisagreeIsNeverCached) {
    std::string body = kSmallModel;
    body.erase(0, body.find('\n') + 1); // its own FileVersion statement
    for (const char* versions :
         {"*FileVersion: 1.00\n*FileVersion: 6.62\n", "*FileVersion: 6.62\n*FileVersion: 1.00\n"}) {
        ASSERT_TRUE(machine.WriteHostFile(HostData(), versions + body));
        fs::remove(HostCache());
        EXPECT_EQ(LoadAfresh(), 1u) << versions;
        EXPECT_FALSE(CacheExists()) << versions;
        EXPECT_EQ(LoadAfresh(), 1u) << versions;
    }
    // Statements that agree are cached.
    ASSERT_TRUE(machine.WriteHostFile(HostData(), "*FileVersion: 6.62\n*FileVersion: 6.62\n" + body));
    EXPECT_EQ(LoadAfresh(), 1u);
    EXPECT_TRUE(CacheExists());
    EXPECT_EQ(LoadAfresh(), 0u);
}

TEST_F(ModelCache, NoDataFileGivesNoModel) {
    ContextShell shell(nullptr);
    EXPECT_EQ(LoadModel(shell.get()), nullptr);
    EXPECT_EQ(LoadModel(nullptr), nullptr);
    fs::remove(HostData());
    ContextShell missing(printer);
    EXPECT_EQ(LoadModel(missing.get()), nullptr);
    EXPECT_EQ(FindLoadedModel(dataPath.c_str()), nullptr);
}

// Printers whose data files share a name in different folders get their own models; a path
// differing in case only is the same file; a short path is listed like any other.
TEST_F(ModelCache, ListKeysByTheWholePath) {
    const struct {
        const char16_t* printer;
        const char16_t* dataFile;
        std::string text;
    } kPrinters[] = {
        {u"A", u"C:\\Models\\A\\PRNDV171.GRD", gryn::test::BundledModelText()},
        {u"B", u"C:\\Models\\B\\PRNDV171.GRD", kSmallModel},
        {u"C", u"c:\\MODELS\\a\\prndv171.grd", ""},
        {u"D", u"C:\\m.grd", kSmallModel},
    };
    std::vector<HANDLE> handles;
    for (const auto& p : kPrinters) {
        if (!p.text.empty()) {
            ASSERT_TRUE(machine.WriteHostFile(machine.Host(p.dataFile), p.text));
        }
        gryn::machine::PrinterSetup setup;
        setup.printerName = p.printer;
        setup.driverName = std::u16string(u"Driver ") + p.printer;
        setup.dataFile = p.dataFile;
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(p.printer, &h, nullptr));
        handles.push_back(h);
    }
    std::vector<ModelDescription*> models;
    std::vector<std::uint32_t> parses;
    for (HANDLE h : handles) {
        ContextShell shell(h);
        std::uint32_t before = ModelParseCountForTests();
        models.push_back(LoadModel(shell.get()));
        parses.push_back(ModelParseCountForTests() - before);
        ASSERT_NE(models.back(), nullptr);
    }
    EXPECT_NE(models[0], models[1]);
    EXPECT_GT(EntryCount(models[0]), 50);
    EXPECT_EQ(EntryCount(models[1]), 1);
    EXPECT_EQ(models[2], models[0]);
    EXPECT_EQ(parses, (std::vector<std::uint32_t>{1, 1, 0, 1}));
    ContextShell again(handles[3]);
    std::uint32_t before = ModelParseCountForTests();
    EXPECT_EQ(LoadModel(again.get()), models[3]);
    EXPECT_EQ(ModelParseCountForTests(), before);
    EXPECT_TRUE(fs::exists(machine.Host(u"C:\\m.BCS")));
    EXPECT_EQ(FindLoadedModel(u"C:\\MODELS\\B\\prndv171.GRD"), models[1]);
    for (HANDLE h : handles) {
        ClosePrinter(h);
    }
}

TEST_F(ModelCache, LoadsWithoutTheGlobalMutexShareOneModel) {
    constexpr int kThreads = 8;
    std::vector<ModelDescription*> models(kThreads);
    std::uint32_t before = ModelParseCountForTests();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ContextShell shell(printer);
            shell.work->useGlobalMutex = 0;
            ++ready;
            while (ready.load() < kThreads) {
            }
            models[i] = LoadModel(shell.get());
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(ModelParseCountForTests(), before + 1);
    for (ModelDescription* m : models) {
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(m, models[0]);
    }
}

// Two processes compiling the same description at once, while a third reads the cache file:
// the reader sees the whole file or none, never a part, and no temporary file stays behind.
TEST_F(ModelCache, ConcurrentWritersNeverLeaveATornCache) {
    ASSERT_EQ(LoadAfresh(), 1u);
    std::size_t fullSize = CacheBytes().size();
    auto writer = [&](gryn::test::Child& self) {
        self.Receive();
        HANDLE own = machine.Open();
        ContextShell shell(own);
        shell.work->useGlobalMutex = 0;
        for (int i = 0; i < 25; ++i) {
            ModelDescription* model = BuildModelFromFile(shell.get(), dataPath.c_str(), 1);
            if (!model) {
                return 2;
            }
            FreeGlobal(model);
        }
        ClosePrinter(own);
        return 0;
    };
    gryn::test::Child first(writer);
    gryn::test::Child second(writer);
    first.Send('g');
    second.Send('g');
    std::atomic<bool> done{false};
    int torn = 0;
    std::thread reader([&] {
        while (!done.load()) {
            std::error_code ec;
            std::uintmax_t size = fs::file_size(HostCache(), ec);
            torn += !ec && size != fullSize ? 1 : 0;
        }
    });
    EXPECT_EQ(first.Join(), 0);
    EXPECT_EQ(second.Join(), 0);
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    gryn::test::BlockPtr block(LoadCacheFile(dataPath.c_str()));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(DescCheckImage(block.get(), block->header.totalSize));
    for (const auto& file : fs::directory_iterator(fs::path(HostCache()).parent_path())) {
        EXPECT_NE(file.path().extension(), ".tmp") << file.path();
    }
}

TEST_F(ModelCache, FailedWriteLeavesNoTemporaryFile) {
    ASSERT_EQ(LoadAfresh(), 1u);
    SetFileTimeOf(cachePath.c_str(), FileTimeOf(dataPath.c_str()) - kOneDay);
    ASSERT_TRUE(SetFileAttributesW(cachePath.c_str(), FILE_ATTRIBUTE_READONLY));
    // The stale cache cannot be replaced: the model is built all the same.
    EXPECT_EQ(LoadAfresh(), 1u);
    for (const auto& file : fs::directory_iterator(fs::path(HostCache()).parent_path())) {
        EXPECT_NE(file.path().extension(), ".tmp") << file.path();
    }
    ASSERT_TRUE(SetFileAttributesW(cachePath.c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST_F(ModelCache, TemporaryFilesOfEndedWritersGoAtTheFirstLoad) {
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // What a writer killed half-way leaves beside the cache, and names that are not its own.
    const std::string folder = fs::path(HostCache()).parent_path().string() + "/";
    const std::string gone = std::to_string(ended);
    const struct {
        std::string name;
        bool stays;
    } kFiles[] = {
        {"PRNDV171.BCS." + gone + "-" + gone + ".tmp", false},
        {"prndv171.bcs." + gone + "-7.TMP", false},
        {"PRNDV171.BCS." + std::to_string(::getpid()) + "-7.tmp", true},
        {"PRNDV171.BCS." + std::to_string(::getppid()) + "-7.tmp", true},
        {"PRNDV171.BCS." + gone + ".tmp", true},
        {"PRNDV171.BCS.x" + gone + "-7.tmp", true},
        {"PRNDV172.BCS." + gone + "-7.tmp", true},
    };
    for (const auto& file : kFiles) {
        ASSERT_TRUE(machine.WriteHostFile(folder + file.name, "x"));
    }
    EXPECT_EQ(LoadAfresh(), 1u);
    for (const auto& file : kFiles) {
        EXPECT_EQ(fs::exists(folder + file.name), file.stays) << file.name;
    }
    EXPECT_TRUE(CacheExists());
}

TEST(ModelCachePath, LastDotOfTheWholePathTakesTheExtension) {
    const struct {
        std::u16string data;
        std::u16string cache; // empty: refused
    } kCases[] = {
        {u"C:\\d\\PRNDV171.GRD", u"C:\\d\\PRNDV171.BCS"},
        {u"C:\\d\\model", u"C:\\d\\model.BCS"},
        {u"C:\\a.b\\model", u"C:\\a.BCS"},
        {u"x.", u"x.BCS"},
        {std::u16string(259, u'a'), std::u16string(259, u'a') + u".BCS"},
        {std::u16string(260, u'a'), u""},
        {std::u16string(300, u'a') + u".GRD", u""},
    };
    for (const auto& c : kCases) {
        WCHAR buffer[kCachePathChars];
        int ok = CacheFilePath(c.data.c_str(), buffer);
        EXPECT_EQ(ok, c.cache.empty() ? 0 : 1) << c.data.size();
        EXPECT_EQ(std::u16string(buffer), c.cache);
    }
    EXPECT_EQ(CacheFilePath(nullptr, nullptr), 0);
}

} // namespace
