// The boundary between the engine's faces and its layers, read from the source tree: every
// function of a face is declared once (no face re-declares what a layer header or another face
// declares), and the libraries and the host include no layer header but the layers' public ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = GRYN_SOURCE_DIR;

// The faces of the engine, as settings/engine/<name>.
const std::vector<std::string> kFaces = {"engine.h", "render.h", "ui.h", "api.h"};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text without comments, string literals and preprocessor lines (each replaced by a blank, so
// that the statements around them stay apart).
std::string StripNoise(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0 || (lineStart && text[i] == '#')) {
            while (i < text.size() && text[i] != '\n') {
                // A preprocessor line continued with a backslash goes on.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                }
                ++i;
            }
            out += ' ';
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
            continue;
        }
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i++];
            while (i < text.size() && text[i] != quote) {
                i += text[i] == '\\' ? 2 : 1;
            }
            ++i;
            out += " \"\" ";
            continue;
        }
        if (text[i] == '\n') {
            lineStart = true;
        } else if (!std::isspace(static_cast<unsigned char>(text[i]))) {
            lineStart = false;
        }
        out += text[i++];
    }
    return out;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// One parameter's type: the parameter without its default, its array bounds and its name.
std::string ParameterType(std::string parameter) {
    const auto equals = parameter.find('=');
    if (equals != std::string::npos) {
        parameter.resize(equals);
    }
    const auto bracket = parameter.find('[');
    if (bracket != std::string::npos) {
        parameter.resize(bracket);
    }
    parameter = Trim(parameter);
    // The name is the last identifier when something that is a type stands before it.
    static const std::regex named(R"(^(.*[\w>*&:])\s*\b([A-Za-z_]\w*)$)");
    static const std::regex onlyQualifiers(R"(^(\s*(const|volatile|unsigned|signed)\s*)*$)");
    std::smatch match;
    if (std::regex_match(parameter, match, named) && !std::regex_match(match[1].str(), onlyQualifiers) &&
        match[1].str().back() != ':') {
        parameter = match[1].str();
    }
    std::string type;
    for (char c : parameter) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!type.empty() && type.back() != ' ') {
                type += ' ';
            }
            continue;
        }
        if ((c == '*' || c == '&') && !type.empty() && type.back() == ' ') {
            type.pop_back();
        }
        type += c;
    }
    return Trim(type);
}

// The parameter types of a parameter list, split at its top-level commas.
std::string ParameterTypes(const std::string& list) {
    std::vector<std::string> types;
    std::string current;
    int depth = 0;
    for (char c : list) {
        if (c == '(' || c == '<' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '>' || c == ']') {
            --depth;
        }
        if (c == ',' && depth == 0) {
            types.push_back(ParameterType(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!Trim(current).empty()) {
        types.push_back(ParameterType(current));
    }
    std::string joined;
    for (const auto& type : types) {
        joined += (joined.empty() ? "" : ",") + (type == "void" && types.size() == 1 ? "" : type);
    }
    return joined;
}

// The functions a header declares at namespace scope, as "name(types)" (qualified by their
// namespace), from declarations and from the heads of inline definitions alike.
std::set<std::string> DeclaredFunctions(const std::string& text) {
    static const std::regex function(
        R"(^(?:[\w:<>,*&\s]+[\s*&])?([A-Za-z_]\w*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)\s*(?:const\s*)?(?:noexcept\s*)?$)");
    static const std::regex notFunction(
        R"(^\s*(struct|class|union|enum|using|typedef|return|template|static_assert|friend|namespace|extern)\b)");
    static const std::regex namespaceHead(R"(^\s*(?:inline\s+)?namespace\s*(\w*)\s*$)");
    const std::string code = StripNoise(text);
    std::set<std::string> found;
    // Scopes open at this point: a namespace's name, or "" for any other brace.
    std::vector<std::pair<bool, std::string>> scopes;
    std::string statement;
    auto atNamespaceScope = [&scopes] {
        return std::all_of(scopes.begin(), scopes.end(), [](const auto& scope) { return scope.first; });
    };
    auto qualifier = [&scopes] {
        std::string prefix;
        for (const auto& scope : scopes) {
            if (!scope.second.empty()) {
                prefix += scope.second + "::";
            }
        }
        return prefix;
    };
    auto take = [&](const std::string& text) {
        std::smatch match;
        const std::string head = Trim(text);
        // An initialised variable has its '=' before any parenthesis; a default argument after one.
        if (!atNamespaceScope() || head.find('=') < head.find('(') || std::regex_search(head, notFunction)) {
            return;
        }
        if (std::regex_match(head, match, function)) {
            found.insert(qualifier() + match[1].str() + "(" + ParameterTypes(match[2].str()) + ")");
        }
    };
    for (char c : code) {
        if (c == ';') {
            take(statement);
            statement.clear();
        } else if (c == '{') {
            std::smatch match;
            const std::string head = Trim(statement);
            if (std::regex_match(head, match, namespaceHead) || head == "extern \"\"") {
                scopes.emplace_back(true, head.rfind("extern", 0) == 0 ? "" : match[1].str());
            } else {
                take(statement);
                scopes.emplace_back(false, "");
            }
            statement.clear();
        } else if (c == '}') {
            if (!scopes.empty()) {
                scopes.pop_back();
            }
            statement.clear();
        } else {
            statement += c;
        }
    }
    return found;
}

// The header files under the folder (relative to the source tree), recursively.
std::vector<fs::path> HeadersUnder(const fs::path& folder) {
    std::vector<fs::path> headers;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            headers.push_back(entry.path());
        }
    }
    std::sort(headers.begin(), headers.end());
    return headers;
}

bool IsFace(const fs::path& header) {
    return header.parent_path() == kSourceDir / "settings/engine" &&
           std::find(kFaces.begin(), kFaces.end(), header.filename().string()) != kFaces.end();
}

// The faces' functions that another face or a layer header also declares, as
// "face: function also in other".
std::vector<std::string> RepeatedDeclarations(const std::map<std::string, std::string>& faces,
                                              const std::map<std::string, std::string>& layers) {
    std::vector<std::string> repeated;
    std::map<std::string, std::string> declaredBy;
    for (const auto& [layer, text] : layers) {
        for (const auto& function : DeclaredFunctions(text)) {
            declaredBy.emplace(function, layer);
        }
    }
    for (const auto& [face, text] : faces) {
        for (const auto& function : DeclaredFunctions(text)) {
            const auto [place, inserted] = declaredBy.emplace(function, face);
            if (!inserted) {
                repeated.push_back(face + ": " + function + " also in " + place->second);
            }
        }
    }
    return repeated;
}

// The include lines of a library or host source that reach past the face root: a core, model or
// store header outside the layer's public folder, or an engine header that is no face.
std::vector<std::string> PrivateIncludes(const std::string& text) {
    static const std::regex include(R"#(^\s*#\s*include\s*"(settings/[^"]*)")#");
    static const std::regex allowed(
        R"(^settings/((core|model|store)/public/[\w.]+\.h|engine/(engine|render|ui|api)\.h)$)");
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, include) && !std::regex_match(match[1].str(), allowed)) {
            found.push_back(match[1].str());
        }
    }
    return found;
}

// The scanner on small texts: what it takes for a declaration, and what it leaves.
TEST(FaceBoundary, ScannerReadsDeclarations) {
    const std::string header = R"(
#pragma once
#include "platform/wintypes.h"
#define GRYN_MACRO(x) Call(x)
struct SettingsContext;
// FindNothing(int) in a comment is no declaration.
/* Hidden(int value); */
std::uint64_t GetItemValue(const SettingsContext* context, std::uint16_t id,
                           FieldDescriptor** out = nullptr);
int Unnamed(const char*, int);
void NoParameters(void);
inline const UiEntry* EntryOf(const EngineItem* item) {
    return reinterpret_cast<const UiEntry*>(Cast(item));
}
inline constexpr int kValue = Compute(3);
struct Record {
    int Member(int value);
};
enum class Kind { A, B };
namespace pubdm {
int Sync(SettingsImage* image, int mode);
}
int Rows(std::uint16_t row[3], const char* text = "a;b");
)";
    const std::set<std::string> expected = {
        "EntryOf(const EngineItem*)",
        "GetItemValue(const SettingsContext*,std::uint16_t,FieldDescriptor**)",
        "NoParameters()",
        "Rows(std::uint16_t,const char*)",
        "Unnamed(const char*,int)",
        "pubdm::Sync(SettingsImage*,int)",
    };
    EXPECT_EQ(DeclaredFunctions(header), expected);
}

// A face that declares a layer's function again, or one another face declares, is caught; an
// overload of the same name with other parameters is not a repetition.
TEST(FaceBoundary, RepetitionsAreCaught) {
    const std::map<std::string, std::string> layers = {
        {"core/field_dictionary.h",
         "FieldDescriptor* FindField(const SettingsContext* context, std::uint16_t id);\n"
         "LPCWSTR DriverRecordText(const DriverRecord* record, int slot);\n"}};
    const std::map<std::string, std::string> faces = {
        {"render.h", "FieldDescriptor* FindField(const SettingsContext* c, std::uint16_t fieldId);\n"
                     "int RenderOnly(int a);\n"},
        {"ui.h", "LPCWSTR DriverRecordText(const SettingsContext* context, int slot);\n"
                 "int RenderOnly(int b);\n"}};
    const std::vector<std::string> expected = {
        "render.h: FindField(const SettingsContext*,std::uint16_t) also in core/field_dictionary.h",
        "ui.h: RenderOnly(int) also in render.h",
    };
    EXPECT_EQ(RepeatedDeclarations(faces, layers), expected);
}

TEST(FaceBoundary, PrivateIncludesAreCaught) {
    const std::string source = "#include \"settings/engine/render.h\"\n"
                               "#include \"settings/core/public/fields.h\"\n"
                               "#include \"settings/core/field_dictionary.h\"\n"
                               "#  include \"settings/store/device/device_info.h\"\n"
                               "#include \"settings/engine/engine_start.h\"\n"
                               "#include \"platform/wintypes.h\"\n"
                               "// #include \"settings/model/rule_eval.h\" in a comment\n";
    const std::vector<std::string> expected = {"settings/core/field_dictionary.h",
                                               "settings/store/device/device_info.h",
                                               "settings/engine/engine_start.h"};
    EXPECT_EQ(PrivateIncludes(source), expected);
}

// Every function of the faces is declared once: no face declares one that a header of the core,
// model or store layer (public or private) or of the engine's own internals declares, nor one that
// another face declares.
TEST(FaceBoundary, FacesDeclareEachFunctionOnce) {
    std::map<std::string, std::string> faces;
    std::map<std::string, std::string> layers;
    for (const char* layer : {"settings/core", "settings/model", "settings/store", "settings/engine"}) {
        for (const auto& header : HeadersUnder(layer)) {
            const std::string name = fs::relative(header, kSourceDir).generic_string();
            (IsFace(header) ? faces : layers)[name] = ReadText(header);
        }
    }
    ASSERT_EQ(faces.size(), kFaces.size());
    ASSERT_GT(layers.size(), 0u);
    for (const auto& repeated : RepeatedDeclarations(faces, layers)) {
        ADD_FAILURE() << repeated;
    }
}

// The libraries and the host reach the engine through its faces and the layers' public headers,
// and those reach no further themselves.
TEST(FaceBoundary, LibrariesAndHostIncludeOnlyPublicHeaders) {
    for (const auto& face : kFaces) {
        for (const auto& include : PrivateIncludes(ReadText(kSourceDir / "settings/engine" / face))) {
            ADD_FAILURE() << "settings/engine/" << face << " includes " << include;
        }
    }
    for (const char* folder : {"src", "tools/grynhost", "settings/core/public", "settings/model/public",
                               "settings/store/public"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
                continue;
            }
            for (const auto& include : PrivateIncludes(ReadText(entry.path()))) {
                ADD_FAILURE() << fs::relative(entry.path(), kSourceDir).generic_string() << " includes "
                              << include;
            }
        }
    }
}

} // namespace
