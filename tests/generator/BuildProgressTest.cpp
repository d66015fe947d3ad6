// The build tells a progress sink how far the package is written, and when the embedding is over.
#include "BuilderFixture.h"

#include "pe/ProgressSink.h"

using namespace generator;
using pe::ProgressSink;
using pe::ResourceKey;

using namespace buildertest;

namespace {

struct RecordingSink final : ProgressSink {
    void Advance(std::uint64_t done, std::uint64_t total) override { steps.push_back({done, total, finished}); }
    void Finish() override { ++finished; }
    struct Step {
        std::uint64_t done, total;
        int finishedBefore;
    };
    std::vector<Step> steps;
    int finished = 0;
};

} // namespace

TEST_F(BuilderTest, PackageBytesAreReportedInStepsFromNothingToAll)
{
    // Big enough for several steps, and not a multiple of any step size.
    packageBytes = RandomBytes(3u * 1024 * 1024 + 12345, 11);
    WriteBytes(package, packageBytes);
    RecordingSink sink;
    builder.progress = &sink;
    BuildWarnings warnings;
    ASSERT_EQ(Run(Record(), "full", warnings).code, BuildOk);

    ASSERT_GE(sink.steps.size(), 4u);
    EXPECT_EQ(sink.steps.front().done, 0u);
    EXPECT_EQ(sink.steps.back().done, packageBytes.size());
    for (std::size_t i = 0; i < sink.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink.steps[i].total, packageBytes.size());
        EXPECT_EQ(sink.steps[i].finishedBefore, 0);
        if (i > 0) {
            EXPECT_GT(sink.steps[i].done, sink.steps[i - 1].done);
        }
    }
    EXPECT_EQ(sink.finished, 1);
    EXPECT_EQ(ResourceBytes(installer, ResourceKey::Name(u"BIN"), 300, 1033), packageBytes);
}

TEST_F(BuilderTest, ProgressEndsWhenTheEmbeddingFails)
{
    // No block 33 in German: the build stops at the display names, before the package.
    RecordingSink sink;
    builder.progress = &sink;
    BuildWarnings warnings;
    EXPECT_EQ(Run(Record(), "no1031", warnings).code, EmbedDisplayNameFailed);
    EXPECT_TRUE(sink.steps.empty());
    EXPECT_EQ(sink.finished, 1);
}
