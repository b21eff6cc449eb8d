// Whole-buffer inflation whatever the size estimate: the result is exact, and
// the cap holds when the output spills past the first buffer.
#include <gtest/gtest.h>

#include "data/Deflate.h"

using namespace vz;

TEST(Inflate, ExactResultForAnyEstimate) {
    // 5 MB that compress about 20:1, so a small estimate spills into several
    // growing chunks.
    Bytes data(5 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i % 1000 < 950) ? i / 4096 : i * 131);
    Bytes packed = CompressBuffer(data.data(), data.size(), CompressionLevel::Default);
    ASSERT_LT(packed.size() * 10, data.size());
    for (size_t estimate : {size_t(0), size_t(1), size_t(1000), data.size() - 1, data.size(),
                            data.size() + 1, data.size() * 3})
        EXPECT_EQ(DecompressBuffer(packed.data(), packed.size(), estimate), data) << estimate;
}

TEST(Inflate, CapHoldsAcrossChunksAndTruncationIsDetected) {
    Bytes data(3 << 20, 'a');
    Bytes packed = CompressBuffer(data.data(), data.size(), CompressionLevel::Maximum);
    EXPECT_THROW(DecompressBuffer(packed.data(), packed.size(), 1000, data.size() - 1),
                 EDeflateError);
    EXPECT_EQ(DecompressBuffer(packed.data(), packed.size(), 1000, data.size()).size(),
              data.size());
    Bytes cut(packed.begin(), packed.end() - 5);
    EXPECT_THROW(DecompressBuffer(cut.data(), cut.size(), 1000), EDeflateError);
    EXPECT_THROW(DecompressBuffer(cut.data(), cut.size(), data.size() * 2), EDeflateError);
}
