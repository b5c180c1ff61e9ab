// The 8-bit texts of the library's own field keys and names: only the static dictionary's own
// texts are answered, and each answer is what the conversion gives under the current code page.
#include "settings/core/field_key_text.h"

#include "machine_fixture.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using gryn::test::TempMachine;

const StaticFieldDescriptor& StaticRow(std::uint16_t id) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (GetStaticFieldTable()[i].id == id) {
            return GetStaticFieldTable()[i];
        }
    }
    ADD_FAILURE() << "no row " << id;
    return GetStaticFieldTable()[0];
}

// The key as WideToAnsi converts it now.
std::string Converted(LPCWSTR key) {
    char text[256];
    return WideToAnsi(text, key, sizeof text) < 0 ? std::string("<none>") : std::string(text);
}

// The answer of LibraryFieldKeyAnsi; LibraryFieldKeyRef must give the same text with its length,
// hash and whether it holds none of '=', CR and LF.
std::string Answer(std::uint16_t id, LPCWSTR key) {
    const LibraryKeyRef found = LibraryFieldKeyRef(id, key);
    const bool known = found.text != nullptr;
    const char* text = LibraryFieldKeyAnsi(id, key);
    EXPECT_EQ(known, text != nullptr);
    // The key-line form is the same text, whenever it can stand as a key (every library key can).
    EXPECT_EQ(std::string(LibraryFieldKeyLine(id, key)), text ? std::string(text) : std::string());
    if (!text) {
        return "<none>";
    }
    const std::string answer(text);
    if (known) {
        EXPECT_EQ(std::string(found.text, found.facts->length), answer);
        EXPECT_EQ(found.text[found.facts->length], 0);
        EXPECT_EQ(found.facts->hash, HashAsciiNoCase(answer));
        EXPECT_EQ(found.facts->plain, answer.find_first_of("=\r\n") == std::string::npos);
    }
    return answer;
}

TEST(LibraryFieldKeyAnsi, OnlyTheStaticTextsOfTheFieldAreAnswered) {
    TempMachine machine;
    const StaticFieldDescriptor& method = StaticRow(FieldNumber(FieldId::vdmPrnMethod));
    const StaticFieldDescriptor& high = StaticRow(10434);
    const std::u16string copy = method.name;
    struct Case {
        const char* what;
        std::uint16_t id;
        LPCWSTR key;
        std::string want;
    } const kCases[] = {
        {"name", FieldNumber(FieldId::vdmPrnMethod), method.name, "vdmPrnMethod"},
        {"INI key", FieldNumber(FieldId::vdmPrnMethod), method.key, "PrnMethod"},
        {"name above 10000", 10434, high.name, Converted(high.name)},
        // Texts that are not the library's own may change under the same address.
        {"copy of the name", FieldNumber(FieldId::vdmPrnMethod), copy.c_str(), "<none>"},
        {"name of another field", FieldNumber(FieldId::vdmPrnMethod), high.name, "<none>"},
        {"no field", 1600, method.name, "<none>"},
        {"id 0", 0, method.name, "<none>"},
        {"no key", FieldNumber(FieldId::vdmPrnMethod), nullptr, "<none>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Answer(c.id, c.key), c.want);
        // A second ask answers the same from what the thread kept.
        EXPECT_EQ(Answer(c.id, c.key), c.want);
    }
}

TEST(LibraryFieldKeyAnsi, EveryLibraryKeyStandsAsAKeyLineWithItsLength) {
    TempMachine machine;
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& row = GetStaticFieldTable()[i];
        for (LPCWSTR key : {row.name, row.key}) {
            if (key && key[0]) {
                SCOPED_TRACE(row.id);
                EXPECT_EQ(std::string(LibraryFieldKeyLine(row.id, key)), Converted(key));
            }
        }
    }
}

TEST(LibraryFieldKeyAnsi, TextsAreConvertedAgainUnderAnotherCodePage) {
    TempMachine machine;
    const StaticFieldDescriptor& path = StaticRow(FieldNumber(FieldId::wdmOvlPath));
    for (const char* codePage : {"1252", "932", "65001", "1252"}) {
        SCOPED_TRACE(codePage);
        machine.Set("System", "AnsiCodePage", codePage);
        EXPECT_EQ(Answer(FieldNumber(FieldId::wdmOvlPath), path.key), Converted(path.key));
        EXPECT_EQ(Answer(FieldNumber(FieldId::wdmOvlPath), path.name), Converted(path.name));
    }
}

} // namespace
