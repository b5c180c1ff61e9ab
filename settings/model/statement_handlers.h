// The handlers of the model description's statements. Each takes the parse context and the
// statement, and answers 1 when it accepts the statement (else 0).
#pragma once

#include "settings/model/desc_reader.h"

// Statements of the reader itself.
int OnFileVersion(DescParseContext* parse, DescStatement* statement);
int OnUIResDLLName(DescParseContext* parse, DescStatement* statement);
int OnDuzDepDLLName(DescParseContext* parse, DescStatement* statement);

// UI items, options, values and font lists.
int OnOpenUI(DescParseContext* parse, DescStatement* statement);
int OnCloseUI(DescParseContext* parse, DescStatement* statement);
int OnDefaultLine(DescParseContext* parse, DescStatement* statement);
int OnOptionLine(DescParseContext* parse, DescStatement* statement);
int OnNumericValue(DescParseContext* parse, DescStatement* statement);
int OnStringValue(DescParseContext* parse, DescStatement* statement);
int OnPageValue(DescParseContext* parse, DescStatement* statement);
int OnPageMMValue(DescParseContext* parse, DescStatement* statement);
int OnSlotPaper(DescParseContext* parse, DescStatement* statement);
int OnTTFS(DescParseContext* parse, DescStatement* statement);
int OnDeviceFonts(DescParseContext* parse, DescStatement* statement);
int OnFontCartridge(DescParseContext* parse, DescStatement* statement);

// Commands.
int OnOptionCommand(DescParseContext* parse, DescStatement* statement);
int OnCommandGroup(DescParseContext* parse, DescStatement* statement);
int OnCommandString(DescParseContext* parse, DescStatement* statement);

// Rules.
int OnJudge(DescParseContext* parse, DescStatement* statement);
int OnItem(DescParseContext* parse, DescStatement* statement);
int OnAction(DescParseContext* parse, DescStatement* statement);
int OnTransact(DescParseContext* parse, DescStatement* statement);
int OnAlertAction(DescParseContext* parse, DescStatement* statement);
int OnAlert(DescParseContext* parse, DescStatement* statement);
int OnExclusive(DescParseContext* parse, DescStatement* statement);

// The default value of an item as the parse has it so far: for a single-choice entry the value
// of its default option (the default value itself while its block is open), for Boolean the
// True/False default, for Numeric its default number, for String its default symbol. 0 when the
// item has no entry.
std::int32_t GetParsedItemDefault(DescParseContext* parse, std::uint16_t itemId);
