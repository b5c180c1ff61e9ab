// The driver's constant record: file names, versions and model constants, and the lookups of its
// model list.
#include "settings/core/context.h"
#include "settings/core/context_api.h"

#include <iterator>
#include <string_view>

namespace {

// The models the driver serves: the default model, capability word 0.
constexpr ModelRow kModelRows[] = {
    {u"KESMO tallix Pro Q710 GRYN", 0, 0},
};
// The count is taken from the array, so a row added to kModelRows is counted without a change
// here; with the one row above it is 1.
constexpr ModelList kModelList{static_cast<std::uint16_t>(std::size(kModelRows)), kModelRows};

// The slot holds the list's address as an integer. A missing context, record, list or row array
// all give null, so the lookups below test one pointer only.
const ModelList* ModelListOf(const SettingsContext* context) {
    if (!context || !context->driverRecord) {
        return nullptr;
    }
    const auto* list = reinterpret_cast<const ModelList*>(context->driverRecord->slot[kDrvModelList]);
    return list && list->rows ? list : nullptr;
}

// Compares whole texts, case included. Neither pointer may be null, because the views measure
// their length.
bool SameText(LPCWSTR a, LPCWSTR b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

// The record is built on the first call, once even when threads race, and each later call returns
// the same address. Its text slots point to literals, so nothing in it is ever freed.
const DriverRecord* BuildTemplate() {
    static DriverRecord record = [] {
        DriverRecord r{};
        auto text = [](const char16_t* s) { return reinterpret_cast<std::uint64_t>(s); };
        // Pairs of slot index and value: {9, 600} puts 600 in slot 9. A slot that is neither
        // listed here nor set below stays 0.
        const std::uint64_t numbers[][2] = {
            {0, 0x401}, {1, 0x400}, {4, 0x7F03},      {5, 999},  {6, 1},     {7, 4},      {8, 90},
            {9, 600},   {10, 0},    {11, 1},          {12, 9},   {13, 0},    {14, 0},     {15, 100},
            {16, 1},    {17, 7},    {18, 600},        {19, 1},   {20, 1},    {21, 600},   {22, 3},
            {23, 0},    {25, 1},    {26, 1},          {27, 1},   {28, 1},    {29, 1},     {30, 1000},
            {31, 1},    {32, 999},  {33, 0x76697270}, {34, 0},   {35, 322},  {36, 150},   {37, 0},
            {38, 600},  {39, 600},  {40, 0},          {41, 0},   {42, 0},    {43, 9},     {44, 0},
            {45, 16},   {46, 32},   {54, 0},          {58, 322}, {59, 4724}, {60, 20408}, {61, 4724},
            {62, 28062}};
        for (const auto& n : numbers) {
            r.slot[n[0]] = n[1];
        }
        r.slot[2] = text(u"PRNDV170.ini");
        r.slot[3] = text(u"PRNSL124.DLL");
        r.slot[24] = text(u"A4");
        r.slot[47] = text(u"01.00");
        r.slot[48] = text(u"01.00");
        r.slot[49] = text(u"JP");
        r.slot[50] = reinterpret_cast<std::uint64_t>("");
        // Points to narrow text, unlike the char16_t slots around it, so it is not one to read
        // through DriverRecordText, which casts to wide text.
        r.slot[51] = text(u"PRNDV172.ini");
        r.slot[52] = text(u"PRNCM140.dll");
        r.slot[53] = text(u"PRNDV140.DLL");
        r.slot[55] = text(u"LX50d64.dll");
        r.slot[56] = reinterpret_cast<std::uint64_t>("");
        r.slot[57] = text(u"6.62");
        r.slot[63] = text(u"QCINST.INI");
        r.slot[kDrvModelList] = reinterpret_cast<std::uint64_t>(&kModelList);
        return r;
    }();
    return &record;
}

} // namespace

const DriverRecord* GetTemplateDriverRecord() {
    return BuildTemplate();
}

// The slot's kind is not checked: the caller must name a text slot, as a number such as the 600 in
// slot 9 would come back as an address.
LPCWSTR DriverRecordText(const DriverRecord* record, int slot) {
    if (!record || slot < 0 || slot >= kDriverRecordSlots || record->slot[slot] == 0) {
        return u"";
    }
    return reinterpret_cast<LPCWSTR>(record->slot[slot]);
}

// The first row whose name matches wins. The row returned belongs to the model list and must not
// be freed.
const ModelRow* FindModelByName(const SettingsContext* context, LPCWSTR driverName) {
    const ModelList* list = ModelListOf(context);
    for (int i = 0; list && driverName && i < list->count; ++i) {
        if (list->rows[i].driverName && SameText(list->rows[i].driverName, driverName)) {
            return &list->rows[i];
        }
    }
    return nullptr;
}

int ModelRowCount(const SettingsContext* context) {
    const ModelList* list = ModelListOf(context);
    return list ? list->count : 0;
}

// The index counts from 0: with one row, 0 gives that row while -1 and 1 give null.
const ModelRow* ModelRowAt(const SettingsContext* context, int index) {
    const ModelList* list = ModelListOf(context);
    return list && index >= 0 && index < list->count ? &list->rows[index] : nullptr;
}
