// The one check of paths from outside the library, through both of its faces: AcceptPath (a file
// inside folders the caller names) and CheckDataPath (a path inside the printer's data folders),
// with the reason each refusal is recorded under and the last error each face answers.
#include "printer_data/safe_paths.h"

#include "data_folder_fixture.h"

#include <string>

using namespace gryn::ui;

namespace {

using gryn::test::DataFolderTest;

// Adds nothing to its base, which supplies the machine, the outside folder and PlantLink. Both
// tests call a check and then read back what it left behind: the answer, the record of refusals
// and the last error. The record grows from call to call, so a test clears it before counting
// entries.
class SafePathsTest : public DataFolderTest {};

TEST_F(SafePathsTest, OneRuleForBothFaces) {
    // Sub is made but New is not, so the accepted rows cover a parent folder that exists and one
    // that doesn't.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\Sub", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Elsewhere", nullptr));
    // By its text a path through Jump lies inside the data folder and has the right extension, so
    // only following the link shows that it leads out.
    PlantLink(u"C:\\_gryn\\Jump", machine.Host(u"C:\\Elsewhere"));
    // Here the link is the file itself, the last part of the path rather than a folder on the way.
    PlantLink(u"C:\\_gryn\\victim.vsd", outside / "victim.vsd");
    // The reason also gives the expected answer: kNone means 1, anything else 0. Rows with two
    // faults fix the order of the checks. "C:\_gryn\..\Elsewhere\file.vsd" would end outside yet
    // counts as bad form, and "C:\_gryn" has no extension yet counts as outside. The long name
    // makes 9 + 260 + 4 = 273 characters, past MAX_PATH (260).
    struct Case {
        std::u16string path;
        PathRefusalReason reason;
    } const cases[] = {
        {u"C:\\_gryn\\file.vsd", PathRefusalReason::kNone},
        {u"c:\\_GRYN\\Sub\\file.VSD", PathRefusalReason::kNone},
        {u"C:\\_gryn\\New\\file.vsd", PathRefusalReason::kNone},
        {u"C:\\_gryn", PathRefusalReason::kOutside},
        {u"C:\\_grynX\\file.vsd", PathRefusalReason::kOutside},
        {u"C:\\Elsewhere\\file.vsd", PathRefusalReason::kOutside},
        {u"D:\\_gryn\\file.vsd", PathRefusalReason::kOutside},
        {u"C:\\_gryn\\file.txt", PathRefusalReason::kExtension},
        {u"C:\\_gryn\\file", PathRefusalReason::kExtension},
        {u"C:\\_gryn\\.vsd", PathRefusalReason::kExtension},
        {u"C:\\_gryn\\Jump\\file.vsd", PathRefusalReason::kLink},
        {u"C:\\_gryn\\victim.vsd", PathRefusalReason::kLink},
        {u"C:\\_gryn\\.\\file.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\Sub\\..\\..\\Windows\\file.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\..\\Elsewhere\\file.vsd", PathRefusalReason::kBadForm},
        {u"C:/_gryn/file.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn/file.vsd", PathRefusalReason::kBadForm},
        {u"_gryn\\file.vsd", PathRefusalReason::kBadForm},
        {u"\\\\server\\share\\_gryn\\file.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\LPT1.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\CON", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\nul .vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\file.vsd.", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\f*.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\file.vsd:stream", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\\\file.vsd", PathRefusalReason::kBadForm},
        {u"C:\\_gryn\\" + std::u16string(260, u'a') + u".vsd", PathRefusalReason::kBadForm},
        {u"", PathRefusalReason::kBadForm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gryn::test::Utf8(c.path));
        const int accepted = c.reason == PathRefusalReason::kNone ? 1 : 0;

        // Cleared before each face, so that a size of 1 proves this one call recorded its refusal
        // exactly once.
        ClearRefusedPaths();
        EXPECT_EQ(AcceptPath(c.path.c_str(), {u"C:\\_gryn\\"}, {u"vsd"}, "accept"), accepted);
        EXPECT_EQ(LastPathRefusal().reason, c.reason);
        if (!accepted) {
            EXPECT_EQ(RefusedPaths().size(), 1u);
            // The record keeps the caller's spelling, so "C:/_gryn/file.vsd" comes back with its
            // forward slashes.
            EXPECT_EQ(LastPathRefusal().path, c.path);
            EXPECT_EQ(LastPathRefusal().what, "accept");
            // AcceptPath tells a malformed name from a forbidden one; CheckDataPath below answers
            // ERROR_ACCESS_DENIED for both. Reading the record in between must leave the last
            // error alone.
            EXPECT_EQ(GetLastError(),
                      c.reason == PathRefusalReason::kBadForm ? ERROR_INVALID_NAME : ERROR_ACCESS_DENIED);
        }

        ClearRefusedPaths();
        EXPECT_EQ(CheckDataPath(nullptr, c.path, PathUse::kWrite, {u"vsd"}, false, "check"), accepted);
        EXPECT_EQ(LastPathRefusal().reason, c.reason);
        if (!accepted) {
            EXPECT_EQ(RefusedPaths().size(), 1u);
            EXPECT_EQ(LastPathRefusal().path, c.path);
            EXPECT_EQ(LastPathRefusal().what, "check");
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
}

TEST_F(SafePathsTest, FacesDifferOnlyWhereTheirCallersDo) {
    ClearRefusedPaths();
    EXPECT_EQ(AcceptPath(nullptr, {u"C:\\_gryn"}, {}, "accept"), 0);
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kBadForm);
    // An empty extension list lifts the extension check, while an empty folder list, two lines
    // down, refuses everything.
    EXPECT_EQ(AcceptPath(u"C:\\_gryn\\x.any", {u"C:\\_gryn"}, {}, "accept"), 1) << "no list: any file";
    EXPECT_EQ(AcceptPath(u"C:\\_gryn\\sub\\", {u"C:\\_gryn"}, {}, "accept"), 0) << "a file is meant";
    EXPECT_EQ(AcceptPath(u"C:\\_gryn\\x.vsd", {}, {}, "accept"), 0) << "no folder: nothing inside";
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kOutside);

    // A folder value: the data folder itself only when asked, a trailing backslash ignored.
    EXPECT_EQ(CheckDataPath(nullptr, u"C:\\_gryn", PathUse::kWrite, {}, true, "check"), 1);
    // The same trailing backslash that AcceptPath refuses is fine here, as the value may name a
    // folder.
    EXPECT_EQ(CheckDataPath(nullptr, u"C:\\_gryn\\bundle\\", PathUse::kWrite, {}, false, "check"), 1);
    EXPECT_EQ(CheckDataPath(nullptr, u"C:\\_gryn\\bundle\\..", PathUse::kWrite, {}, false, "check"), 0);

    // A folder that is itself a link is refused as a link, whichever face.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Elsewhere", nullptr));
    PlantLink(u"C:\\_gryn\\Jump", machine.Host(u"C:\\Elsewhere"));
    ClearRefusedPaths();
    // Jump is itself the folder the caller names, and being listed does not excuse it from the
    // link check.
    EXPECT_EQ(AcceptPath(u"C:\\_gryn\\Jump\\x.vsd", {u"C:\\_gryn\\Jump"}, {u"vsd"}, "accept"), 0);
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
    EXPECT_EQ(IsAcceptedFolderValue(u"C:\\_gryn\\Jump"), 0);
    EXPECT_EQ(IsAcceptedFolderValue(u"C:\\_gryn\\Sub\\"), 1);
    EXPECT_EQ(IsAcceptedDataFolder(u"C:\\Windows"), 0) << "not named as a data folder";
    // The last part of the path decides, ignoring case and the trailing backslash; the parent
    // folder doesn't matter.
    EXPECT_EQ(IsAcceptedDataFolder(u"C:\\Elsewhere\\_GRYN\\"), 1);

    // ReportRefusedPath keeps what other checks refuse in the same record.
    ClearRefusedPaths();
    // Without a third argument the reason defaults to kOutside, as entry 0 shows below.
    ReportRefusedPath(u"C:\\x", "other");
    ReportRefusedPath(u"C:\\y", "other", PathRefusalReason::kLink);
    ASSERT_EQ(RefusedPaths().size(), 2u);
    EXPECT_EQ(RefusedPaths()[0].reason, PathRefusalReason::kOutside);
    EXPECT_EQ(LastPathRefusal().path, u"C:\\y");
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // With the two above this makes 72 reports, so 8 must be dropped to stay at 64.
    for (int i = 0; i < 70; ++i) {
        ReportRefusedPath(u"C:\\z", "other");
    }
    EXPECT_EQ(RefusedPaths().size(), 64u) << "only the recent ones are kept";
    ClearRefusedPaths();
    // An empty record answers kNone, which the table test relies on for its accepted rows.
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kNone);
}

} // namespace
