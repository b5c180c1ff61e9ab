// TEMPORARY stand-ins for the rule and command handlers and the rule-name lists, so that the
// description reader builds and runs on its own; each answers 0 or does nothing.
#include "settings/model/rule_compiler.h"
#include "settings/model/statement_handlers.h"

int OnJudge(DescParseContext*, DescStatement*) {
    return 0;
}
int OnItem(DescParseContext*, DescStatement*) {
    return 0;
}
int OnAction(DescParseContext*, DescStatement*) {
    return 0;
}
int OnTransact(DescParseContext*, DescStatement*) {
    return 0;
}
int OnAlertAction(DescParseContext*, DescStatement*) {
    return 0;
}
int OnAlert(DescParseContext*, DescStatement*) {
    return 0;
}
int OnExclusive(DescParseContext*, DescStatement*) {
    return 0;
}
int OnOptionCommand(DescParseContext*, DescStatement*) {
    return 0;
}
int OnCommandGroup(DescParseContext*, DescStatement*) {
    return 0;
}
int OnCommandString(DescParseContext*, DescStatement*) {
    return 0;
}
void RuleNamesReset() {}
void RuleNamesFree() {}
void FreeCommandBlock(CommandBlock*) {}
