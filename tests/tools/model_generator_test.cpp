// The generator of model descriptions of the benchmarks: descriptions of the sizes asked for
// that the reader takes whole, that compile, and that are the same on every run.
#include "machine_fixture.h"

#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/image_internal.h"
#include "model_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModelGenerator, DescriptionsOfEverySizeParseWithoutAWarningAndCompile) {
    gryn::test::TempMachine machine;
    for (std::size_t bytes : {60000u, 170000u, 420000u, 1000000u}) {
        std::string text = gryn::modelgen::GenerateModelDescription(bytes);
        EXPECT_GE(text.size(), bytes);
        EXPECT_LT(text.size(), bytes + bytes / 10) << bytes;
        EXPECT_EQ(gryn::modelgen::GenerateModelDescription(bytes), text) << bytes;
        std::vector<DescWarning> warnings;
        DescParseOptions options{&warnings};
        DescParseContext* parse = DescParseBuffer(text.data(), text.size(), &options);
        ASSERT_NE(parse, nullptr) << bytes;
        EXPECT_TRUE(warnings.empty()) << bytes << ": line " << warnings.front().line << " "
                                      << warnings.front().keyword << " " << warnings.front().reason;
        ModelDescription* block = DescBuildModel(parse);
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_TRUE(DescRelocate(block, block->header.totalSize)) << bytes;
        FreeGlobal(block);
    }
}

} // namespace
