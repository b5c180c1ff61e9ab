// Generated model descriptions: a fixed part (fonts, papers, trays) and feature groups of items,
// rules and commands named from the static tables, until the description has the size asked for.
#include "model_generator.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::modelgen {
namespace {

// Model entries the fixed part opens or names; feature groups take none of them.
const char* const kFixedEntries[] = {"VPD_IDC_PRESET_CHOICE_PAPERSIZE",
                                     "VPD_IDC_PRESET_CHOICE_SOURCETRAY",
                                     "VPD_RADIOLIST_8",
                                     "VPD_OptionDuplex",
                                     "VPD_IDC_INIT_CHOICE_PRINTAREA",
                                     "VPD_IDD_EDIT",
                                     "VPD_IDC_EDIT_CHOICE_NUP",
                                     "VPD_NupOnMessage"};

// Paper options of the fixed paper item: symbol, PageMMValue, and the printable area at 600 dpi.
struct Paper {
    const char* symbol;
    int width;  // 0.1 mm
    int length; // 0.1 mm
};
// Each symbol must start with IDS_PAPERSIZE_, because WriteFixedPart cuts that prefix off to make
// the option's name. The order matters too: WriteItems picks a group's paper by its index.
const Paper kPapers[] = {{"IDS_PAPERSIZE_A3", 2970, 4200},          {"IDS_PAPERSIZE_A4", 2100, 2970},
                         {"IDS_PAPERSIZE_A5", 1480, 2100},          {"IDS_PAPERSIZE_A6", 1050, 1480},
                         {"IDS_PAPERSIZE_B4", 2570, 3640},          {"IDS_PAPERSIZE_B5", 1820, 2570},
                         {"IDS_PAPERSIZE_B6", 1280, 1820},          {"IDS_PAPERSIZE_LETTER", 2159, 2794},
                         {"IDS_PAPERSIZE_LEGAL", 2159, 3556},       {"IDS_PAPERSIZE_HLT", 1397, 2159},
                         {"IDS_PAPERSIZE_DLT", 2794, 4318},         {"IDS_PAPERSIZE_POSTCARD", 1000, 1480},
                         {"IDS_PAPERSIZE_DBL_POSTCARD", 1480, 2000}};

// WriteRules names options by positions 0 to 14, so with fewer than 15 options its positions would
// wrap and two of them would mean the same option.
constexpr std::size_t kOptionsPerItem = 16;

// Dots at 600 dpi of a length in 0.1 mm.
int Dots600(int tenthsOfMillimetre) {
    // 254 tenths of a millimetre are one inch. The division drops the fraction: A4 is 2100 by
    // 2970, which gives 4960 by 7015 dots.
    return tenthsOfMillimetre * 600 / 254;
}

// Names go into the description without quotes, next to blanks, colons, braces and operators, so a
// name with anything but ASCII letters, digits and underscores would break the line it stands in.
// Null and empty names are refused as well.
bool IsPlainName(const char* name) {
    if (!name || !*name) {
        return false;
    }
    for (const char* c = name; *c; ++c) {
        bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z');
        if (!letter && !(*c >= '0' && *c <= '9') && *c != '_') {
            return false;
        }
    }
    return true;
}

// The type code of a field id of the static dictionary, 0 for none.
std::uint32_t FieldType(std::uint16_t id) {
    int row = -1;
    // Ids form two ranges that lie one behind the other in the table: id 1 is row 0, and the first
    // high id takes the row right after the last low id. An id in neither range keeps row -1.
    if (id >= 1 && id <= kLastLowFieldId) {
        row = id - 1;
    } else if (id >= kFirstHighFieldId && id <= kLastHighFieldId) {
        row = kLastLowFieldId + (id - kFirstHighFieldId);
    }
    if (row < 0 || row >= kFieldCount) {
        return 0;
    }
    const StaticFieldDescriptor& d = GetStaticFieldTable()[row];
    // The row counts only when it carries the id it was computed for. The type code is the six
    // bits 24 to 29 of the type word.
    return d.id == id ? static_cast<std::uint32_t>((d.typeWord >> 24) & 0x3F) : 0;
}

// The names a generated description takes from the tables.
struct Pools {
    std::vector<const ModelEntry*> lists;    // number fields, for option lists and Numeric items
    std::vector<const ModelEntry*> booleans; // bit and byte fields
    std::vector<const ModelEntry*> texts;    // 8-bit and UTF-16 text fields
    std::vector<const SymbolRow*> symbols;   // every plain symbol that its name finds, by table order
};

void AddSymbols(const SymbolTable* table, std::vector<const SymbolRow*>* out) {
    for (int i = 0; i < table->count; ++i) {
        const SymbolRow* row = &table->rows[i];
        // When several rows share a name, only the one the lookup returns is kept, so a symbol
        // written by name leads back to the row whose value OptionsFor compared.
        if (IsPlainName(row->name) && FindSymbolByName(nullptr, row->name) == row) {
            out->push_back(row);
        }
    }
}

// Sorts the usable model entries by the type of their field and collects the symbols. The pools
// hold pointers into the static tables, in table order except for the bytes added to the Booleans.
Pools MakePools() {
    Pools pools;
    std::set<std::string_view> fixed(std::begin(kFixedEntries), std::end(kFixedEntries));
    std::set<std::uint16_t> fields;
    std::vector<const ModelEntry*> bytes;
    const ModelEntryTable* entries = GetModelEntryTable();
    for (int i = 0; i < entries->count; ++i) {
        const ModelEntry* entry = &entries->rows[i];
        // The insert into fields stands last on purpose: an entry refused by an earlier test does
        // not use up its field, and a later entry of the same field can still be taken. Of several
        // entries that pass, the first one gets the field.
        if (entry->fieldId == kNoField || !IsPlainName(entry->name) || fixed.count(entry->name.Text()) ||
            ModelEntryByName(nullptr, entry->name) != entry ||
            !fields.insert(FieldNumber(entry->fieldId)).second) {
            continue;
        }
        std::uint32_t type = FieldType(FieldNumber(entry->fieldId));
        if (type >= kTypeFirstBit && type <= kTypeLastBit) {
            pools.booleans.push_back(entry);
        } else if (type == kTypeUnsigned8) {
            // Bytes serve option lists and, when the bits are used up, Booleans.
            pools.lists.push_back(entry);
            bytes.push_back(entry);
        } else if (type >= kTypeSigned8 && type <= kTypeUnsigned32B) {
            pools.lists.push_back(entry);
        } else if (IsTextType(type)) {
            pools.texts.push_back(entry);
        }
    }
    // The bytes are added from last to first, while the list pool offers them from first to last.
    // With bytes A, B and C, lists start at A and Booleans, once the bits are gone, at C, so the
    // two pools meet as late as possible.
    pools.booleans.insert(pools.booleans.end(), bytes.rbegin(), bytes.rend());
    AddSymbols(GetSymbolTable1(), &pools.symbols);
    AddSymbols(GetSymbolTable2(), &pools.symbols);
    return pools;
}

// Takes the next entry of a pool that no group has taken yet; null when the pool is used up.
const ModelEntry* Take(const std::vector<const ModelEntry*>& pool, std::size_t* next,
                       std::set<const ModelEntry*>* taken) {
    // The position only moves forward, past entries another pool has already given out as well.
    // The shared taken set is what keeps a byte field, which stands in two pools, from being used
    // for both a list and a Boolean.
    while (*next < pool.size()) {
        const ModelEntry* entry = pool[(*next)++];
        if (taken->insert(entry).second) {
            return entry;
        }
    }
    return nullptr;
}

// Options of an item: its field's own symbols first, then others, with distinct values.
std::vector<const SymbolRow*> OptionsFor(const Pools& pools, const ModelEntry* entry, std::size_t* cursor) {
    std::vector<const SymbolRow*> options;
    std::set<std::uint32_t> values;
    for (const SymbolRow* row : pools.symbols) {
        // The size test comes first, so that once the list is full no further values are recorded.
        // Values are compared by their low 16 bits: 0x10001 and 0x0001 count as the same.
        if (options.size() < kOptionsPerItem && row->fieldId == entry->fieldId &&
            values.insert(row->value & 0xFFFF).second) {
            options.push_back(row);
        }
    }
    // The cursor belongs to the caller and runs on from group to group, so the next item is filled
    // with the symbols that follow, wrapping at the end of the pool. A non-empty pool must hold at
    // least kOptionsPerItem distinct low 16-bit values, since only a full list ends this loop.
    while (options.size() < kOptionsPerItem && !pools.symbols.empty()) {
        const SymbolRow* row = pools.symbols[(*cursor)++ % pools.symbols.size()];
        if (values.insert(row->value & 0xFFFF).second) {
            options.push_back(row);
        }
    }
    return options;
}

// Collects the description in memory. Size counts the two bytes of each line end, which the size
// loop in GenerateModelDescription relies on. Take moves the text out, so it must be the last
// call.
class Writer {
  public:
    void Line(const std::string& text) {
        out_ += text;
        out_ += "\r\n";
    }
    std::size_t Size() const { return out_.size(); }
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

std::string N(long long value) {
    return std::to_string(value);
}

// Written whole whatever size is asked for. The entries it opens must stand in kFixedEntries, or a
// feature group could open the same entry as its own item.
void WriteFixedPart(Writer& w) {
    w.Line("*% Generated model description: a fixed part, feature groups, command groups.");
    w.Line(std::string("*FileVersion: ") + kGeneratedFileVersion);
    w.Line("*UIResDLLName: \"PRNUI1us.DLL\"");
    // Strings 1 to 3 are referred to by number in WriteCommandGroups. The feature groups number
    // theirs from 1000, clear of these.
    w.Line("*CommandString 1: \"<1B>%%-12345X\"");
    w.Line("*CommandString 2: \"@PJL<0D0A>\"");
    w.Line("*CommandString 3: \"@PJL ENTER LANGUAGE=VPDL<0D0A>\"");

    w.Line("*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage");
    w.Line("*OptionCommand: {\"@PJL SET PAPER=\" \"<0D0A>\"}");
    for (const Paper& p : kPapers) {
        std::string name = std::string(p.symbol).substr(std::string("IDS_PAPERSIZE_").size());
        int width = Dots600(p.width);
        int length = Dots600(p.length);
        w.Line("*VPD_IDC_PRESET_CHOICE_PAPERSIZE " + std::string(p.symbol) + ": \"" + name + "\"");
        w.Line("*PageMMValue Size " + std::string(p.symbol) + ": \"" + N(p.width) + " " + N(p.length) + "\"");
        // The quoted numbers are the left and top margin, the printable width and length, and the
        // full width and length in dots. A margin of 100 on each side takes 200 off: A4 gives "100
        // 100 4760 6815 4960 7015".
        w.Line("*PageValue 600 " + std::string(p.symbol) +
               ": IDS_RESOLUTION_600 IDC_PRESET_RADIO_PORTRAIT \"100 100 " + N(width - 200) + " " +
               N(length - 200) + " " + N(width) + " " + N(length) + "\"");
        // Landscape swaps width and length in both pairs: A4 gives "100 100 6815 4760 7015 4960".
        w.Line("*PageValue 600 " + std::string(p.symbol) +
               ": IDS_RESOLUTION_600 IDC_PRESET_RADIO_LANDSCAPE \"100 100 " + N(length - 200) + " " +
               N(width - 200) + " " + N(length) + " " + N(width) + "\"");
    }
    w.Line("*DefaultVPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_A4");
    w.Line("*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE");

    w.Line("*OpenUI *VPD_IDC_INIT_CHOICE_PRINTAREA: PickOne");
    // IDS_PRINTAREA_MAX is the condition that WriteItems puts on its page values with margins
    // other than 100.
    w.Line("*VPD_IDC_INIT_CHOICE_PRINTAREA: IDList {IDS_PRINTAREA_STANDARD IDS_PRINTAREA_MAX}");
    w.Line("*DefaultVPD_IDC_INIT_CHOICE_PRINTAREA: IDS_PRINTAREA_STANDARD");
    w.Line("*CloseUI: *VPD_IDC_INIT_CHOICE_PRINTAREA");

    w.Line("*OpenUI *VPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot");
    w.Line("*OptionCommand: {\"@PJL SET TRAY=\" \"<0D0A>\"}");
    for (const char* tray :
         {"IDS_SOURCE_AUTO", "IDS_SOURCE_TRAY1", "IDS_SOURCE_TRAY2", "IDS_SOURCE_MANUAL"}) {
        w.Line("*VPD_IDC_PRESET_CHOICE_SOURCETRAY " + std::string(tray) + ": \"" +
               std::string(tray).substr(std::string("IDS_SOURCE_").size()) + "\"");
        // The trays all get the same nine papers. A6, B6 and the two postcards are in kPapers but
        // in no tray's list.
        w.Line("*SlotPaper Papers " + std::string(tray) + ": {");
        w.Line("    IDS_PAPERSIZE_A3 IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A5 IDS_PAPERSIZE_B4 IDS_PAPERSIZE_B5");
        w.Line("    IDS_PAPERSIZE_LETTER IDS_PAPERSIZE_LEGAL IDS_PAPERSIZE_HLT IDS_PAPERSIZE_DLT");
        w.Line("}");
    }
    w.Line("*DefaultVPD_IDC_PRESET_CHOICE_SOURCETRAY: IDS_SOURCE_AUTO");
    w.Line("*CloseUI: *VPD_IDC_PRESET_CHOICE_SOURCETRAY");

    w.Line("*OpenUI *VPD_OptionDuplex: Boolean");
    w.Line("*DefaultVPD_OptionDuplex: True");
    w.Line("*CloseUI: *VPD_OptionDuplex");

    w.Line("*DeviceFonts: IDList {");
    // The substitution table below maps its TrueType faces to Sans, Roman and Courier from this
    // list. Renaming a face here means changing it there too.
    w.Line("    {\"Courier\" 1} {\"Courier Bold\" 2} {\"Roman\" 3} {\"Roman Bold\" 4} {\"Sans\" 5}");
    w.Line("}");
    w.Line("*FontCartridge: IDList {{\"Barcode Cartridge\" 101}}");
    w.Line("*OpenUI *VPD_RADIOLIST_8: FontTbl");
    w.Line("*OptionCommand: {\"@PJL SET TRUETYPE=\" \"<0D0A>\"}");
    w.Line("*VPD_RADIOLIST_8 IDC_USER_TTF_RADIO_BEST: \"AUTO\"");
    w.Line("*VPD_RADIOLIST_8 IDC_USER_TTF_RADIO_TABLE: \"SUBSTITUTE\"");
    w.Line("*TTFS Table IDC_USER_TTF_RADIO_TABLE: IDList {");
    w.Line("    {\"Arial\" \"Sans\"} {\"Times New Roman\" \"Roman\"} {\"Courier New\" \"Courier\"}");
    w.Line("}");
    w.Line("*DefaultVPD_RADIOLIST_8: IDC_USER_TTF_RADIO_TABLE");
    w.Line("*CloseUI: *VPD_RADIOLIST_8");
}

// What one feature group declared, for the command groups at the end.
struct Group {
    // Position in the groups vector. The numbers and names of the group's strings, rules and page
    // entries are computed from it, here and again in WriteCommandGroups, so the formulas must
    // stay the same in both.
    int index;
    const ModelEntry* list;
    const ModelEntry* boolean;
};

// Writes the items of one group: the list and its second entry, the Boolean, the optional Numeric
// and String items, and a further entry of the paper item. The options must not be empty, as the
// first one becomes the default.
void WriteItems(Writer& w, const Group& g, const std::vector<const SymbolRow*>& options,
                const ModelEntry* numeric, const ModelEntry* text) {
    std::string list = g.list->name.Text();
    std::string boolean = g.boolean->name.Text();
    std::string n = N(g.index);
    w.Line("*% Feature group " + n);
    // Each group owns two string numbers, even for on and odd for off: group 3 has 1006 and 1007.
    w.Line("*CommandString " + N(1000 + 2 * g.index) + ": \"@PJL SET FEATURE" + n + "=ON<0D0A>\"");
    w.Line("*CommandString " + N(1001 + 2 * g.index) + ": \"@PJL SET FEATURE" + n + "=OFF<0D0A>\"");
    w.Line("*OpenUI *" + list + ": PickOne");
    w.Line("*OptionCommand: {\"@PJL SET OPTION" + n + "=\" \"<0D0A>\"}");
    for (std::size_t i = 0; i < options.size(); ++i) {
        w.Line("*" + list + " " + options[i]->name.Text() + ": \"VALUE" + N(static_cast<long long>(i)) +
               "\"");
    }
    w.Line("*Default" + list + ": " + options[0]->name.Text());
    w.Line("*CloseUI: *" + list);
    // A second entry of the same list with another command form. It has no options of its own
    // here, and the PageStart command group refers to it by the number 2.
    w.Line("*OpenUI *" + list + " 2: PickOne");
    w.Line("*OptionCommand: {\" OPTION" + n + "=\"}");
    w.Line("*CloseUI: *" + list);
    w.Line("*OpenUI *" + boolean + ": Boolean");
    w.Line("*OptionCommand: {\"@PJL SET SWITCH" + n + "=\" \"<0D0A>\"}");
    w.Line("*" + boolean + " True: \"ON\"");
    w.Line("*" + boolean + " False: \"OFF\"");
    w.Line("*Default" + boolean + ": False");
    w.Line("*CloseUI: *" + boolean);
    // Null in five groups out of six, and also when the pool has run out; the group is then
    // written without this item.
    if (numeric) {
        w.Line("*OpenUI *" + std::string(numeric->name) + ": Numeric");
        w.Line("*OptionCommand: {\"@PJL SET LEVEL" + n + "=\" \"<0D0A>\"}");
        w.Line("*NumericValue: 1 \"1 10 1 999\"");
        w.Line("*CloseUI: *" + std::string(numeric->name));
    }
    if (text) {
        w.Line("*OpenUI *" + std::string(text->name) + ": String");
        w.Line("*OptionCommand: {\"@PJL SET NAME" + n + "=%\"\" \"%\"<0D0A>\"}");
        w.Line("*StringValue: 8 ASCII");
        w.Line("*CloseUI: *" + std::string(text->name));
    }
    // More page values of a paper, through an alternative entry of the paper item.
    const Paper& p = kPapers[static_cast<std::size_t>(g.index) % (sizeof kPapers / sizeof kPapers[0])];
    int width = Dots600(p.width);
    int length = Dots600(p.length);
    // The entry number differs for each group, so the page values of two groups with the same
    // paper stay in separate entries. PageStart names the entry by the same index + 3.
    w.Line("*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE " + N(g.index + 3) + ": PickPage");
    w.Line("*OptionCommand: {\" PAPER" + n + "=\"}");
    // Margins are dots at 600 dpi and are doubled with the rest for 1200 dpi. A4 in portrait with
    // margin 48 gives "96 96 9728 13838 9920 14030". Doubling the rounded size keeps the page at
    // exactly twice its 600 dpi values, 9920 wide and not 9921.
    for (int margin : {48, 60, 80, 100, 120, 150}) {
        // Only margin 100, the one the fixed part uses at 600 dpi, applies without a condition;
        // the other five need the maximum print area.
        std::string area = margin != 100 ? " VPD_IDC_INIT_CHOICE_PRINTAREA IDS_PRINTAREA_MAX" : "";
        w.Line("*PageValue 1200 " + std::string(p.symbol) +
               ": IDS_RESOLUTION_1200 IDC_PRESET_RADIO_PORTRAIT" + area + " \"" + N(2 * margin) + " " +
               N(2 * margin) + " " + N(2 * (width - 2 * margin)) + " " + N(2 * (length - 2 * margin)) + " " +
               N(2 * width) + " " + N(2 * length) + "\"");
        w.Line("*PageValue 1200 " + std::string(p.symbol) +
               ": IDS_RESOLUTION_1200 IDC_PRESET_RADIO_LANDSCAPE" + area + " \"" + N(2 * margin) + " " +
               N(2 * margin) + " " + N(2 * (length - 2 * margin)) + " " + N(2 * (width - 2 * margin)) + " " +
               N(2 * length) + " " + N(2 * width) + "\"");
    }
    w.Line("*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE");
}

// Writes the rules of one group, from conditions through actions to the two lines that attach them
// to the items. Names start with G and the index, so they do not clash between groups, and each
// rule refers only to rules written before it.
void WriteRules(Writer& w, const Group& g, const std::vector<const SymbolRow*>& options) {
    std::string list = g.list->name.Text();
    std::string boolean = g.boolean->name.Text();
    std::string n = N(g.index);
    std::string p = "G" + n;
    // Links a group to the one before it: group 5 tests G4On. Group 0 has none before it and uses
    // its own G0On, which is already written when the first rule needs it.
    std::string before = "G" + N(g.index > 0 ? g.index - 1 : 0) + "On";
    // The remainder keeps a position inside a short option list. With 16 options the positions
    // used below are all different symbols.
    auto sym = [&](std::size_t i) { return std::string(options[i % options.size()]->name); };
    // Ten numbers for each group: group 2 uses 21 to 30. An eleventh condition would run into the
    // next group's numbers, so the factor would have to grow with it.
    int judge = 10 * g.index + 1;
    w.Line("*Judge " + N(judge) + "=" + p + "On: " + boolean + " == 1");
    w.Line("*Judge " + N(judge + 1) + "=" + p + "First: (" + list + " == " + sym(0) + ") || (" + list +
           " == " + sym(1) + ")");
    w.Line("*Judge " + N(judge + 2) + "=" + p + "Both: " + p + "On && " + p + "First");
    w.Line("*Judge " + N(judge + 3) + "=" + p + "Other: (" + list + " != " + sym(2) + ") && (" + before +
           " || (VPD_OptionDuplex == 0))");
    w.Line("*Judge " + N(judge + 4) + "=" + p + "Range: (" + list + " >= " + sym(3) + ") && (" + list +
           " <= " + sym(5) + ") && (!" + p + "On)");
    // Builds on Range and Other, which are themselves built from comparisons and the previous
    // group's condition, so the conditions nest several levels deep.
    w.Line("*Judge " + N(judge + 5) + "=" + p + "Late: " + p + "Range || (" + p + "Other && (" + list +
           " != " + sym(4) + "))");
    w.Line("*Judge " + N(judge + 6) + "=" + p + "Second: (" + list + " == " + sym(7) + ") || (" + list +
           " == " + sym(8) + ") || (" + list + " == " + sym(9) + ")");
    w.Line("*Judge " + N(judge + 7) + "=" + p + "Blocked: (" + p + "Second && " + before + ") || (" + p +
           "Both && (VPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_A5))");
    w.Line("*Judge " + N(judge + 8) + "=" + p +
           "Small: (VPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_A6) || "
           "(VPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_B6) || (VPD_IDC_PRESET_CHOICE_PAPERSIZE == "
           "IDS_PAPERSIZE_POSTCARD)");
    w.Line("*Judge " + N(judge + 9) + "=" + p + "Manual: " + p +
           "Small && (VPD_IDC_PRESET_CHOICE_SOURCETRAY != "
           "IDS_SOURCE_MANUAL) && (" +
           boolean + " == 0)");
    // Two actions for each group, Off and Reset: group 2 has numbers 5 and 6.
    w.Line("*Action " + N(2 * g.index + 1) + "=" + p + "Off: {" + boolean + " 0}");
    w.Line("*Action " + N(2 * g.index + 2) + "=" + p + "Reset: {");
    w.Line("    {" + list + " Default}");
    w.Line("    {" + boolean + " 0}");
    w.Line("}");
    // Each line pairs a condition with the action for it, and all of them come from the lines
    // above. Both and Manual lead to Off, Late leads to Reset.
    w.Line("*Transact " + N(g.index + 1) + "=" + p + "Fix: {");
    w.Line("    {" + p + "Both " + p + "Off}");
    w.Line("    {" + p + "Late " + p + "Reset}");
    w.Line("    {" + p + "Manual " + p + "Off}");
    w.Line("}");
    // VPD_IDD_EDIT and VPD_IDC_EDIT_CHOICE_NUP are named here although no item opens them, as is
    // VPD_NupOnMessage in the alert below. That is why kFixedEntries lists them too.
    w.Line("*AlertAction " + N(g.index + 1) + "=" + p + "Focus: {" + list + " " + p +
           "Fix VPD_IDD_EDIT VPD_IDC_EDIT_CHOICE_NUP}");
    w.Line("*Alert " + N(g.index + 1) + "=" + p + "Warn: {" + p +
           "Both VPD_NupOnMessage MB_ICONQUESTION MB_OKCANCEL AlertAtOnce " + p + "Focus}");
    // The rows put conditions in the second column, the third or both, with NULL for an empty one.
    // Options 0, 4, 5, 9 and 15 have no row, so the list's default, option 0, carries no
    // condition.
    w.Line("*Item " + N(g.index + 1) + "=" + p + "Choices: {");
    w.Line("    {" + sym(1) + " " + p + "On NULL NULL}");
    w.Line("    {" + sym(2) + " NULL " + p + "Other NULL}");
    w.Line("    {" + sym(3) + " " + p + "Both NULL NULL}");
    w.Line("    {" + sym(6) + " " + p + "Range " + p + "Late NULL}");
    w.Line("    {" + sym(7) + " " + p + "Blocked NULL NULL}");
    w.Line("    {" + sym(8) + " " + p + "Manual " + p + "Small NULL}");
    w.Line("    {" + sym(10) + " NULL " + p + "Second NULL}");
    w.Line("    {" + sym(11) + " " + p + "Small NULL NULL}");
    w.Line("    {" + sym(12) + " " + p + "Small " + p + "Manual NULL}");
    w.Line("    {" + sym(13) + " NULL " + p + "Blocked NULL}");
    w.Line("    {" + sym(14) + " " + p + "Late NULL NULL}");
    w.Line("}");
    // Both lines have eight fields, and NULL holds the place of an unused one. The list gets the
    // choices, the alert and the transaction; the Boolean gets only the condition Other.
    w.Line("*Exclusive: {" + list + " NULL NULL " + p + "Choices " + p + "Warn " + p + "Fix NULL NULL}");
    w.Line("*Exclusive: {" + boolean + " " + p + "Other NULL NULL NULL NULL NULL NULL}");
}

// Must run after all groups are written, since it names their items, strings and conditions. The
// lines for each group here are what GenerateModelDescription estimates in pending.
void WriteCommandGroups(Writer& w, const std::vector<Group>& groups) {
    w.Line("*CommandGroup: JobStart {");
    w.Line("    Type: StringType 1");
    w.Line("    Type: StringType 2");
    w.Line("    Type: GroupType *VPD_IDC_PRESET_CHOICE_PAPERSIZE");
    w.Line("    Type: GroupType *VPD_IDC_PRESET_CHOICE_SOURCETRAY");
    for (const Group& g : groups) {
        std::string p = "G" + N(g.index);
        w.Line("    Type: GroupType *" + std::string(g.list->name));
        // Sends the switch and the group's ON string when the condition holds, else only its OFF
        // string.
        w.Line("    Command: " + p + "On {");
        w.Line("        Type: GroupType *" + std::string(g.boolean->name));
        w.Line("        Type: StringType " + N(1000 + 2 * g.index));
        w.Line("    } Else {");
        w.Line("        Type: StringType " + N(1001 + 2 * g.index));
        w.Line("    }");
    }
    w.Line("    Type: GroupType *VPD_RADIOLIST_8");
    w.Line("    Type: FontType");
    // String 3 leaves PJL for the page language, so it has to come after the PJL settings of the
    // items above.
    w.Line("    Type: StringType 3");
    w.Line("}");
    w.Line("*CommandGroup: JobEnd {");
    w.Line("    Type: StringType 1");
    w.Line("    Type: StringType 2");
    w.Line("}");
    w.Line("*CommandGroup: PageStart {");
    for (const Group& g : groups) {
        w.Line("    Type: GroupType *" + std::string(g.list->name) + " 2");
        w.Line("    Type: GroupType *VPD_IDC_PRESET_CHOICE_PAPERSIZE " + N(g.index + 3));
    }
    w.Line("}");
}

} // namespace

// Adds whole groups until the size is reached, so the text is usually somewhat longer than asked.
// It is shorter only when the pools run out of entries first. The same size gives the same text,
// as nothing varies between calls but the size.
std::string GenerateModelDescription(std::size_t bytes) {
    // Built on the first call and shared by later ones. The positions and the taken set below are
    // local, so each call starts from the beginning of the pools.
    static const Pools pools = MakePools();
    Writer w;
    WriteFixedPart(w);
    std::set<const ModelEntry*> taken;
    std::size_t nextList = 0;
    std::size_t nextBoolean = 0;
    std::size_t nextText = 0;
    std::size_t symbolCursor = 0;
    std::vector<Group> groups;
    // Each group's command-group lines are written at the end: they are counted in as it goes.
    std::size_t pending = 0;
    // At least one group is tried even when the fixed part alone is long enough.
    while (w.Size() + pending < bytes || groups.empty()) {
        Group g{static_cast<int>(groups.size()), nullptr, nullptr};
        g.list = Take(pools.lists, &nextList, &taken);
        g.boolean = Take(pools.booleans, &nextBoolean, &taken);
        // A group needs both a list and a Boolean. When either pool is used up, the description
        // ends with the groups it has.
        if (!g.list || !g.boolean) {
            break;
        }
        // Every sixth group has a Numeric item and a String item, while they last.
        const ModelEntry* numeric = g.index % 6 == 0 ? Take(pools.lists, &nextList, &taken) : nullptr;
        const ModelEntry* text = g.index % 6 == 0 ? Take(pools.texts, &nextText, &taken) : nullptr;
        std::vector<const SymbolRow*> options = OptionsFor(pools, g.list, &symbolCursor);
        WriteItems(w, g, options, numeric, text);
        WriteRules(w, g, options);
        groups.push_back(g);
        // Estimates the group's nine lines in WriteCommandGroups, where the list is named twice
        // and the Boolean once. The rest of those lines takes at least 235 bytes, so 220 stays
        // below the real length and the loop does not stop short of the size. Longer or fewer
        // lines there call for a new number here.
        pending += 220 + 2 * std::string(g.list->name).size() + std::string(g.boolean->name).size();
    }
    WriteCommandGroups(w, groups);
    w.Line("*% End of file");
    return w.Take();
}

} // namespace gryn::modelgen
