// Stand-in of the help companion library: a library of resources only, whose string table holds
// the three localized texts that the user-interface library hands the rendering library at the
// start of each document (strings 15000 to 15002), in the resource table format of
// platform/resource_table.h. It has no entry point and no other code.
#include "platform/resource_table.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

constexpr char16_t kFirst[] = u"Left, Centre, Right";
constexpr char16_t kSecond[] = u"Left., Centre., Right.";
constexpr char16_t kThird[] = u"Page 1 of the help";

constexpr std::uint32_t Bytes(std::size_t charsWithTerminator) {
    return static_cast<std::uint32_t>((charsWithTerminator - 1) * 2);
}

constexpr GrynResourceEntry kEntries[] = {
    {kResourceKindString, 15000, Bytes(std::size(kFirst)), 0, kFirst},
    {kResourceKindString, 15001, Bytes(std::size(kSecond)), 0, kSecond},
    {kResourceKindString, 15002, Bytes(std::size(kThird)), 0, kThird},
};

constexpr GrynResourceTable kTable = {kResourceTableSignature, kResourceTableVersion,
                                      sizeof(GrynResourceEntry),
                                      static_cast<std::uint32_t>(std::size(kEntries)), kEntries};

} // namespace

extern "C" __attribute__((visibility("default"))) const GrynResourceTable* GrynGetResourceTable() {
    return &kTable;
}
